#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace velmora::server {

class AccountStore;

// The protocol names a player only by the account id in the body. Who may act for an
// id is decided here, so a public deployment is never open to anyone who guesses one.
class IdentityCheck {
  public:
    virtual ~IdentityCheck() = default;
    // `token` is the value of the identity header, empty when absent.
    virtual bool Verify(const std::string& accountId, std::string_view token) const = 0;
    // A fresh token to send back beside the answer (in the identity header) when the
    // valid `token` should be replaced; empty when it is fine as it is.
    virtual std::string Renewal(const std::string& /*accountId*/,
                                std::string_view /*token*/) const {
        return {};
    }
};

// The header in which the client's platform layer sends its token beside the body,
// and in which an answer carries a renewed one.
inline constexpr const char* kIdentityHeader = "X-Velmora-Token";

// Development: the id in the body is taken as it comes.
class TrustingIdentity : public IdentityCheck {
  public:
    bool Verify(const std::string&, std::string_view) const override { return true; }
};

// Production: a token is "<issued>.<mac>", issued the time it was made (seconds since
// 1970) and mac HMAC-SHA256 over "<account id>.<issued>" keyed by a secret that only
// the platform's sign-in back-end and this server hold. It is good for `lifetime`
// after it was issued, unless the account's tokens were revoked since; one used when
// a day or more old is answered with a renewed one.
class TokenIdentity : public IdentityCheck {
  public:
    using Clock = std::function<int64_t()>;  // seconds since 1970
    static constexpr int64_t kDefaultLifetime = 30 * 24 * 3600;

    // `store` (may be null: nothing is revoked) answers for revocations; `now` is the
    // system clock unless a test gives its own.
    TokenIdentity(std::string secret, AccountStore* store = nullptr,
                  int64_t lifetimeSeconds = kDefaultLifetime, Clock now = {});
    bool Verify(const std::string& accountId, std::string_view token) const override;
    std::string Renewal(const std::string& accountId, std::string_view token) const override;

    // What a signed-in client is given for its id at `issued`.
    static std::string TokenFor(std::string_view secret, std::string_view accountId,
                                int64_t issued);

  private:
    // The issue time of a token whose mac is right, or -1.
    int64_t IssuedAt(const std::string& accountId, std::string_view token) const;

    std::string secret_;
    AccountStore* store_;
    int64_t lifetime_;
    Clock now_;
};

}  // namespace velmora::server
