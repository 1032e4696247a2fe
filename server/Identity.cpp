#include "server/Identity.h"

#include "server/Crypto.h"

namespace velmora::server {

std::string TokenIdentity::TokenFor(std::string_view secret, std::string_view accountId) {
    return HmacSha256Hex(secret, accountId);
}

bool TokenIdentity::Verify(const std::string& accountId, std::string_view token) const {
    return !token.empty() && ConstantTimeEquals(TokenFor(secret_, accountId), token);
}

}  // namespace velmora::server
