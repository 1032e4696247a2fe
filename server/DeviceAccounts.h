#pragma once

#include <string>
#include <string_view>

#include "server/UserServices.h"

namespace velmora::server {

// Accounts for desktops, which have no platform game service to vouch for them. A
// device sends a random secret it made; the account id is derived from that secret
// with the server's identity key, so asking again with the same secret gives the same
// account, and nobody can pick an id they do not hold the secret of. The answer
// carries the identity token of that id, as the platform's sign-in back-end would.
//
//   POST /DeviceAccount.php?t=0 {"device_secret": "<64 lower-case hex digits>"}
//   200 {"result": 0, "err_code": 0, "account_id": "8...", "token": "<64 hex>"}
//
// Nothing is stored: the account itself is made when the player registers a nick.
class DeviceAccounts {
  public:
    static constexpr const char* kScript = "DeviceAccount";

    // `identitySecret`: the key identity tokens are made with (empty in development,
    // where tokens are not checked).
    explicit DeviceAccounts(std::string identitySecret) : secret_(std::move(identitySecret)) {}

    ServiceReply Handle(int operation, std::string_view body) const;

    // The account id of a device secret: "8" and 19 digits.
    std::string AccountIdFor(std::string_view deviceSecret) const;

  private:
    std::string secret_;
};

}  // namespace velmora::server
