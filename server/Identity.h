#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace velmora::server {

// The protocol names a player only by the account id in the body. Who may act for an
// id is decided here, so a public deployment is never open to anyone who guesses one.
class IdentityCheck {
  public:
    virtual ~IdentityCheck() = default;
    // `token` is the value of the identity header, empty when absent.
    virtual bool Verify(const std::string& accountId, std::string_view token) const = 0;
};

// The header in which the client's platform layer sends its token beside the body.
inline constexpr const char* kIdentityHeader = "X-Velmora-Token";

// Development: the id in the body is taken as it comes.
class TrustingIdentity : public IdentityCheck {
  public:
    bool Verify(const std::string&, std::string_view) const override { return true; }
};

// Production: the token must be HMAC-SHA256 over the account id, keyed by a secret
// that only the platform's sign-in back-end and this server hold.
class TokenIdentity : public IdentityCheck {
  public:
    explicit TokenIdentity(std::string secret) : secret_(std::move(secret)) {}
    bool Verify(const std::string& accountId, std::string_view token) const override;

    // What a signed-in client is given for its id.
    static std::string TokenFor(std::string_view secret, std::string_view accountId);

  private:
    std::string secret_;
};

}  // namespace velmora::server
