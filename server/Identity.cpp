/*
 * Makes and checks the signed tokens that tie a client to an account id. TokenFor builds a token;
 * IssuedAt rebuilds it from the time the token claims and accepts only an exact match, so issued
 * tokens need not be stored. Verify then applies the limits of time and revocation. Renewal checks
 * the mac and the age alone, so it must follow a successful Verify.
 */
#include "server/Identity.h"

#include <charconv>
#include <chrono>

#include "server/Crypto.h"
#include "server/Store.h"

namespace velmora::server {

namespace {

// Clocks of the sign-in back-end and of this server may differ a little.
constexpr int64_t kClockSkew = 300;
// A token is renewed once it is this old, so an active player never meets the expiry.
constexpr int64_t kRenewAfter = 24 * 3600;

int64_t SystemNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

TokenIdentity::TokenIdentity(std::string secret, AccountStore* store, int64_t lifetimeSeconds,
                             Clock now)
    : secret_(std::move(secret)),
      store_(store),
      lifetime_(lifetimeSeconds),
      now_(now ? std::move(now) : Clock(SystemNow)) {}

std::string TokenIdentity::TokenFor(std::string_view secret, std::string_view accountId,
                                    int64_t issued) {
    std::string stamp = std::to_string(issued);
    std::string message(accountId);
    message += '.';
    message += stamp;
    return stamp + "." + HmacSha256Hex(secret, message);
}

int64_t TokenIdentity::IssuedAt(const std::string& accountId, std::string_view token) const {
    size_t dot = token.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot > 12)
        return -1;
    int64_t issued = 0;
    auto [end, ec] = std::from_chars(token.data(), token.data() + dot, issued);
    if (ec != std::errc() || end != token.data() + dot || issued <= 0)
        return -1;
    // Compares the whole token, not the mac alone, so another spelling of the same time fails:
    // "0100.<mac>" parses as 100 but is rebuilt starting with "100.".
    if (!ConstantTimeEquals(TokenFor(secret_, accountId, issued), token))
        return -1;
    return issued;
}

bool TokenIdentity::Verify(const std::string& accountId, std::string_view token) const {
    int64_t issued = IssuedAt(accountId, token);
    if (issued < 0)
        return false;
    int64_t now = now_();
    if (issued > now + kClockSkew || now >= issued + lifetime_)
        return false;
    // Strictly later, so a token whose issue time equals the revocation time is refused too.
    return !store_ || issued > store_->TokensRevokedAt(accountId);
}

std::string TokenIdentity::Renewal(const std::string& accountId, std::string_view token) const {
    int64_t issued = IssuedAt(accountId, token);
    int64_t now = now_();
    // A token 86399 seconds old gets no replacement, one of 86400 does.
    if (issued < 0 || now - issued < kRenewAfter)
        return {};
    return TokenFor(secret_, accountId, now);
}

}  // namespace velmora::server
