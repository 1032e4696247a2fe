#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/core/Event.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/SocialSdk.h"

namespace velmora {

// Why velmora-server refused a friend request (its err_code).
namespace FriendsRefusalCodes {
constexpr int kNoSuchNick = -20;
constexpr int kOneself = -21;
constexpr int kAlreadyAsked = -22;
constexpr int kAlreadyFriends = -23;
constexpr int kNoRequest = -24;
}  // namespace FriendsRefusalCodes

// The desktop's social network: velmora-server's friends graph. Logging in asks the
// server for the social id and access token of the player's own game account, so
// there is nothing to sign in to beyond the game server's account itself; Graph
// requests are GETs of the server's "graph/" paths with that token. Lives on the
// main loop: Poll() once a frame.
class ServerSocialSdk : public SocialSdk {
  public:
    // Where the server is ("http://127.0.0.1:8080/"), the account to act for and the
    // identity token the platform sign-in gave (empty on a development server); each
    // is read when a request is made.
    struct Account {
        std::function<std::string()> serverBaseUrl;
        std::function<std::string()> accountId;
        std::function<std::string()> identityToken;
    };
    explicit ServerSocialSdk(Account account);

    // The err_code given to a friend request that got no answer from the server.
    static constexpr int kNoAnswer = -1000;

    HttpTimeouts timeouts{3.0, 6.0};

    void Initialize(std::function<void()> done) override;
    bool IsInitialized() const override { return initialized_; }
    void ActivateApp() override {}
    bool IsLoggedIn() const override { return !accessToken_.empty(); }
    void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                  std::function<void()> done) override;
    void RefreshCurrentAccessToken(std::function<void()> done) override;
    std::string AccessTokenUserId() const override { return IsLoggedIn() ? socialId_ : ""; }
    void GraphGet(const std::string& path, std::function<void(const GraphResult&)> done) override;

    void Pump() override;
    void Wait(double maxSeconds) { client_.Wait(maxSeconds); }

    // The last login's refusal or failure, for the log and the screens.
    const std::string& LastError() const { return lastError_; }

    // The friend requests of the friends lobby: answers are the server's error envelope
    // (err_code 0 or a refusal code) and, for the list, the nicks that wait.
    void RequestFriend(const std::string& nick, std::function<void(int errCode)> done);
    void AcceptFriend(const std::string& nick, std::function<void(int errCode)> done);
    void FriendRequests(std::function<void(int errCode, std::vector<std::string> nicks)> done);

  private:
    int Start(HttpRequestToken token);
    void Later(std::function<void()> fn);
    void PostFriends(int operation, nlohmann::json body,
                     std::function<void(int errCode, const nlohmann::json& answer)> done);
    std::string Base() const;

    Account account_;
    HttpClient client_;
    std::map<int, HttpRequestToken> transfers_;
    std::vector<std::function<void()>> later_;
    int nextId_ = 0;
    bool initialized_ = false;
    std::string socialId_;
    std::string accessToken_;
    std::string lastError_;
};

}  // namespace velmora
