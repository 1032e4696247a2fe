#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/platform/SocialSdk.h"
#include "engine/scene/Node.h"
#include "game/common/FacebookUser.h"

namespace velmora {

// Reads a Graph user ("id", "name", "picture" → "data" → "url"); a missing picture
// address is logged and left empty.
struct FacebookUserDataParser {
    static FacebookUser Parse(const nlohmann::json& user);
};

// The player's social-network account for the whole run: logs in with read
// permissions, reads the player and up to 100 friends, downloads every photo and
// announces progress through Events::Base. Never logs out; the friends map only grows.
//
// A friend's photo that fails is fetched again after retryDelaySeconds × the number
// of failures so far, at most maxPhotoAttempts times in all; after that, like a friend
// with no photo address, it counts as settled, so one broken photo never keeps the
// list from completing (the avatar then keeps its default face).
class FacebookController : public Behaviour {
  public:
    static constexpr const char* kNodeName = "FacebookController";
    static constexpr const char* kMePath = "me?fields=id,name,picture.width(200).height(200)";
    static constexpr const char* kFriendsPath =
        "me/friends?fields=id,name,picture.width(200).height(200)&limit=100";

    // The run's controller on a persistent node, created on first use; null without
    // a world.
    static FacebookController* Instance();
    // What new controllers talk to; the default is velmora-server's friends graph for
    // the player's game account. Tests and other platforms replace it.
    using SdkFactory = std::function<std::unique_ptr<SocialSdk>()>;
    static void SetSdkFactory(SdkFactory factory);

    int maxPhotoAttempts = 3;
    float retryDelaySeconds = 2.f;

    std::vector<std::string> permissions;
    std::map<std::string, FacebookUser> facebookFriendsList;
    std::vector<std::string> friends;  // ids in the order they were received
    FacebookUser currentUser;
    bool isFriendsListDownloaded = false;
    bool isFriendsListDownloading = false;

    bool IsLoggedIn() const;
    bool IsFacebookLoggedIn() const { return IsLoggedIn(); }
    std::string FacebookUserID() const;
    bool IsFriendsListDownloaded() const { return isFriendsListDownloaded; }
    int FriendsCount() const { return static_cast<int>(facebookFriendsList.size()); }
    const FacebookUser* FindUserWithId(const std::string& id) const;
    std::vector<FacebookUser> GetFriendsList() const;
    const FacebookUser& GetCurrentUser();
    std::string GetUserNameFromFacebookId(const std::string& id) const;
    std::optional<std::string> GetCurrentUserPhoto() const;
    std::optional<std::string> GetFriendPhoto(const std::string& id) const;

    void LogInUser();
    void RefreshFriendsList() { RequestFriends(); }

    SocialSdk& Sdk() { return *sdk_; }

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    void AfterInitialize();
    void OnLoginDone();
    void HandleCompletedLogin();
    void RequestPlayer();
    void RequestFriends();
    void OnFriends(const GraphResult& result);
    void DownloadFriendPhoto(const std::string& id);
    void OnFriendPhoto(bool ok, FacebookUser* user);
    void CheckFriendsComplete();
    bool Settled(const FacebookUser& user) const;

    std::unique_ptr<SocialSdk> sdk_;
    Subscription pump_;
    std::map<std::string, int> photoAttempts_;
    std::map<std::string, bool> photoGaveUp_;
};

}  // namespace velmora
