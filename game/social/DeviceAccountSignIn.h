#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/Event.h"
#include "engine/net/HttpClient.h"
#include "game/social/GameServicesPlugin.h"

namespace velmora {

// The desktop's stand-in for a platform game service: an account of its own on our
// game server. The first sign-in with the server reachable asks the server for an
// account, sending a random secret made here; the server answers the account id and
// the token that proves it. Both are kept in the persistent folder (readable by the
// user only) together with the server's address, and the device is signed in from
// then on. Without a server it stays signed out and the game plays offline.
//
// The request: POST <server>DeviceAccount.php?t=0 {"device_secret": 64 hex digits}
// The answer:  {"result": 0, "account_id": "<digits>", "token": "<64 hex digits>"}
class DeviceAccountSignIn final : public IGameServicesPlugin {
  public:
    static constexpr const char* kFileName = "device_account.json";
    static constexpr const char* kScript = "DeviceAccount.php?t=0";

    // `serverUrl` gives the server's base address ("http://127.0.0.1:8765/") when asked.
    DeviceAccountSignIn(std::filesystem::path folder, std::function<std::string()> serverUrl);
    ~DeviceAccountSignIn() override;

    bool IsAuthenticated() const override;
    void Authenticate(std::function<void(SignInStatus)> callback) override;
    std::string UserName() const override;
    std::string UserId() const override { return IsAuthenticated() ? accountId_ : std::string(); }
    std::string IdentityToken() const override {
        return IsAuthenticated() ? token_ : std::string();
    }
    // Kept in memory and written to the file in place of the old token. A file that
    // no longer reads is set aside and written anew from what this run holds; a file
    // that now holds another account is left as it is.
    void TokenRenewed(const std::string& token) override;

    // Tests: the name the system would give.
    void SetUserName(std::string name) { userName_ = std::move(name); }
    std::filesystem::path File() const { return folder_ / kFileName; }
    // Blocks until a transfer moves (tests that step frames by hand).
    void WaitForNetwork(double seconds) { client_.Wait(seconds); }

  private:
    void LoadFile();
    void Answer(const HttpResult& result, const std::string& secret);
    void Finish(SignInStatus status);
    void SetAside(const std::string& why);

    std::filesystem::path folder_;
    std::function<std::string()> serverUrl_;
    std::string server_;  // the server the file belongs to
    std::string accountId_;
    std::string token_;
    std::string secret_;
    std::string userName_;
    bool loaded_ = false;

    HttpClient client_;
    Subscription pump_;
    HttpRequestToken request_;
    std::function<void(SignInStatus)> pending_;
};

}  // namespace velmora
