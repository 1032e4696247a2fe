/*
 * Drives the social SDK: signs the player in, requests the player and the friends, has their
 * photos downloaded and announces the stages through Events::Base. Awake creates the SDK and hooks
 * its pump to the input phase; the answers come back through bound callbacks. Friends go from
 * RequestFriends to OnFriends, which fills facebookFriendsList and starts the downloads, then to
 * OnFriendPhoto, which retries or gives up. CheckFriendsComplete raises the completion event once
 * no friend is left waiting, and the name and photo lookups give nothing before that.
 */
#include "game/social/FacebookController.h"

#include "engine/core/Log.h"
#include "engine/scene/Bind.h"
#include "engine/scene/World.h"
#include "game/common/Events.h"
#include "game/player_state/UserPreferences.h"
#include "game/server_client/HttpNetworkManager.h"
#include "game/server_client/NetworkJson.h"
#include "game/social/FacebookPhotosDownloader.h"
#include "game/social/ServerSocialSdk.h"

namespace velmora {
namespace {

// The lambdas read address, account id and token when they are called, not when the SDK is built,
// so they see later changes; a missing manager or preferences object gives an empty string.
std::unique_ptr<SocialSdk> DesktopSdk() {
    ServerSocialSdk::Account account;
    account.serverBaseUrl = [] {
        auto* net = HttpNetworkManager::Instance();
        return net ? net->ServerBaseUrl() : std::string();
    };
    account.accountId = [] {
        auto* prefs = UserPreferences::Instance();
        return prefs ? prefs->playerData.userId : std::string();
    };
    account.identityToken = [] {
        auto* net = HttpNetworkManager::Instance();
        return net ? net->identityToken : std::string();
    };
    return std::make_unique<ServerSocialSdk>(std::move(account));
}

// Empty until SetSdkFactory is called; Awake then falls back to DesktopSdk().
FacebookController::SdkFactory& Factory() {
    static FacebookController::SdkFactory factory;
    return factory;
}

}  // namespace

// Expects {"id", "name", "picture": {"data": {"url"}}}. A part that is missing or has another
// shape leaves its field empty instead of failing: OnFriends skips an empty id, and Settled()
// takes an empty url as nothing to wait for.
FacebookUser FacebookUserDataParser::Parse(const nlohmann::json& user) {
    FacebookUser out;
    if (!user.is_object())
        return out;
    out.userId = TextOrNumberOf(user, "id");
    out.userName = TextOrNumberOf(user, "name");
    auto picture = user.find("picture");
    if (picture != user.end() && picture->is_object()) {
        auto data = picture->find("data");
        if (data != picture->end() && data->is_object())
            out.userPhotoUrl = TextOrNumberOf(*data, "url");
    }
    if (out.userPhotoUrl.empty())
        Log::Debug("No user photo url for user: " + out.userId);
    return out;
}

// Finds the controller or creates it on first use. The result is null without a world and while it
// is quitting, so a late call during shutdown does not create a new one; callers must check.
FacebookController* FacebookController::Instance() {
    World* world = World::Current();
    if (!world || world->quitting())
        return nullptr;
    if (auto* found = world->FindComponent<FacebookController>())
        return found;
    Node* host = world->persistentRoot().AddChild(kNodeName);
    return host->AddComponent<FacebookController>();
}

// Awake reads the factory, so it has to be set before the controller is created; a later change
// does not replace an SDK already in use.
void FacebookController::SetSdkFactory(SdkFactory factory) {
    Factory() = std::move(factory);
}

void FacebookController::Awake() {
    currentUser = FacebookUser{};
    isFriendsListDownloaded = false;
    permissions = {"public_profile", "user_friends"};
    sdk_ = Factory() ? Factory()() : DesktopSdk();
    if (World* world = node()->world())
        pump_ = world->AddSystem(FramePhase::Input, [this] {
            if (sdk_)
                sdk_->Pump();
        });
    // An SDK that is already initialized needs no Initialize call, so the follow-up is run
    // directly.
    if (sdk_->IsInitialized())
        AfterInitialize();
    else
        sdk_->Initialize(Bind(this, &FacebookController::AfterInitialize));
}

void FacebookController::AfterInitialize() {
    if (!sdk_->IsInitialized()) {
        Log::Debug("Facebook: Failed to Initialize");
        return;
    }
    sdk_->ActivateApp();
    if (sdk_->IsLoggedIn()) {
        // This asks for player and friends again once the token refresh reports back. A friends
        // request still under way by then swallows the second one; the player request has no such
        // guard.
        HandleCompletedLogin();
        RequestFriends();
        RequestPlayer();
    }
}

void FacebookController::Start() {
    // Covers an SDK that is logged in by now. If AfterInitialize already has a friends request
    // running, the one here does nothing.
    if (IsLoggedIn()) {
        RequestFriends();
        RequestPlayer();
    }
}

void FacebookController::OnDestroy() {
    pump_.Reset();
    // Downloads write into this controller's users.
    if (auto* downloader = FacebookPhotosDownloader::Instance())
        downloader->CancelAll();
    // Released last; from here on IsLoggedIn() is false and RequestFriends returns at once.
    sdk_.reset();
}

bool FacebookController::IsLoggedIn() const {
    return sdk_ && sdk_->IsLoggedIn();
}

std::string FacebookController::FacebookUserID() const {
    return IsLoggedIn() ? sdk_->AccessTokenUserId() : std::string();
}

void FacebookController::LogInUser() {
    if (IsLoggedIn())
        return;
    sdk_->LogInWithReadPermissions(permissions, Bind(this, &FacebookController::OnLoginDone));
}

// The callback carries no outcome, so it is read from IsLoggedIn(). A failed attempt raises the
// event with false here; a good one raises it in HandleCompletedLogin.
void FacebookController::OnLoginDone() {
    if (IsLoggedIn())
        HandleCompletedLogin();
    else
        Events::Base::OnFacebookLogin.Invoke(false);
}

// Listeners hear of the login first; the requests made here wait until the refresh reports back,
// so player and friends may still be empty during the event.
void FacebookController::HandleCompletedLogin() {
    Events::Base::OnFacebookLogin.Invoke(IsLoggedIn());
    sdk_->RefreshCurrentAccessToken(Bind(this, [this] {
        RequestPlayer();
        RequestFriends();
    }));
}

void FacebookController::RequestPlayer() {
    sdk_->GraphGet(kMePath, Bind(this, [this](const GraphResult& result) {
                       // On an error currentUser keeps what it had.
                       if (!result.error.empty()) {
                           Log::Error(result.error);
                           return;
                       }
                       currentUser = FacebookUserDataParser::Parse(result.result);
                       if (currentUser.photoDownloaded) {
                           Events::Base::OnFacebookFriendInitialized.Invoke(currentUser);
                           return;
                       }
                       if (auto* downloader = FacebookPhotosDownloader::Instance())
                           downloader->DownloadPhotoForUser(
                               &currentUser, Bind(this, [](bool ok, FacebookUser* user) {
                                   // A failed photo of the player is not retried, unlike a
                                   // friend's, and raises no event.
                                   if (ok)
                                       Events::Base::OnFacebookFriendInitialized.Invoke(*user);
                               }));
                   }));
}

void FacebookController::RequestFriends() {
    // One friends request at a time. OnFriends clears the flag on success and on error alike, so a
    // later call can ask again.
    if (isFriendsListDownloading || !sdk_)
        return;
    isFriendsListDownloading = true;
    sdk_->GraphGet(kFriendsPath, Bind(this, &FacebookController::OnFriends));
}

void FacebookController::OnFriends(const GraphResult& result) {
    isFriendsListDownloading = false;
    if (!result.error.empty()) {
        Log::Error(result.error);
        return;
    }
    auto data = result.result.find("data");
    if (data != result.result.end() && data->is_array()) {
        for (const auto& entry : *data) {
            FacebookUser user = FacebookUserDataParser::Parse(entry);
            // An entry without an id cannot be keyed. A friend already known keeps the existing
            // record, with the photo state it has reached, so a repeated answer adds only
            // newcomers.
            if (user.userId.empty() || facebookFriendsList.count(user.userId))
                continue;
            friends.push_back(user.userId);
            facebookFriendsList.emplace(user.userId, std::move(user));
        }
        // Lists all friends known so far, not just those this answer added.
        std::vector<std::string> ids;
        for (const auto& [id, user] : facebookFriendsList)
            ids.push_back(id);
        Events::Base::OnFacebookFriendsReceived.Invoke(ids);
    }
    // Having no friends is a complete list too, so listeners still get the completion event, with
    // an empty list.
    if (facebookFriendsList.empty()) {
        CheckFriendsComplete();
        return;
    }
    // An entry in photoAttempts_ exists from the first try on. A second friends answer therefore
    // starts no extra download for a friend whose photo is under way, waiting for a retry or given
    // up.
    for (auto& [id, user] : facebookFriendsList)
        if (!user.photoDownloaded && !user.userPhotoUrl.empty() && !photoAttempts_.count(id))
            DownloadFriendPhoto(id);
    // Needed when no download was started, for example when none of the friends has a photo url;
    // no photo callback would come to make this check.
    CheckFriendsComplete();
}

void FacebookController::DownloadFriendPhoto(const std::string& id) {
    // Looked up by id each time, because a retry arrives here after a delay.
    auto it = facebookFriendsList.find(id);
    auto* downloader = FacebookPhotosDownloader::Instance();
    if (it == facebookFriendsList.end() || !downloader)
        return;
    // Counted before the download starts, so OnFriendPhoto finds 1 after the first failure.
    ++photoAttempts_[id];
    downloader->DownloadPhotoForUser(&it->second, Bind(this, &FacebookController::OnFriendPhoto));
}

void FacebookController::OnFriendPhoto(bool ok, FacebookUser* user) {
    if (ok) {
        Events::Base::OnFacebookFriendInitialized.Invoke(*user);
        CheckFriendsComplete();
        return;
    }
    const std::string id = user->userId;
    const int attempts = photoAttempts_[id];
    if (attempts >= maxPhotoAttempts) {
        Log::Warning("Photo of " + id + " given up after " + std::to_string(attempts) +
                     " attempts");
        // Makes the friend count as settled, so one photo that cannot be had does not hold back
        // the completion event.
        photoGaveUp_[id] = true;
        CheckFriendsComplete();
        return;
    }
    // The wait grows with the tries: one retryDelaySeconds after the first failure, two after the
    // second. With a maxPhotoAttempts of 3, the third failure gives up instead.
    Invoke("RetryPhoto", retryDelaySeconds * attempts,
           Bind(this, [this, id] { DownloadFriendPhoto(id); }));
}

// Settled means nothing more is awaited: the photo is there, there is no url to fetch, or the
// tries are used up. photoGaveUp_ is tested for the key, not for its value.
bool FacebookController::Settled(const FacebookUser& user) const {
    return user.photoDownloaded || user.userPhotoUrl.empty() || photoGaveUp_.count(user.userId);
}

void FacebookController::CheckFriendsComplete() {
    if (isFriendsListDownloaded)
        return;
    for (const auto& [id, user] : facebookFriendsList)
        if (!Settled(user))
            return;
    // Set before the event, so a listener can already use the lookups that depend on it. It also
    // keeps friends added by a later answer from raising the event again.
    isFriendsListDownloaded = true;
    Events::Base::OnFacebookFriendsDownloadedCompleted.Invoke(GetFriendsList());
}

const FacebookUser* FacebookController::FindUserWithId(const std::string& id) const {
    // When logged out FacebookUserID() is empty, and without the first test an empty id would
    // match the player.
    if (!id.empty() && id == FacebookUserID())
        return &currentUser;
    auto it = facebookFriendsList.find(id);
    return it == facebookFriendsList.end() ? nullptr : &it->second;
}

std::vector<FacebookUser> FacebookController::GetFriendsList() const {
    std::vector<FacebookUser> out;
    for (const auto& [id, user] : facebookFriendsList)
        out.push_back(user);
    return out;
}

const FacebookUser& FacebookController::GetCurrentUser() {
    // The id comes from the access token, so it is there even before the player request is
    // answered; when logged out it becomes empty.
    currentUser.userId = FacebookUserID();
    return currentUser;
}

std::string FacebookController::GetUserNameFromFacebookId(const std::string& id) const {
    // The result is empty both before the list is complete and for an unknown id.
    if (!isFriendsListDownloaded)
        return {};
    const FacebookUser* user = FindUserWithId(id);
    return user ? user->userName : std::string();
}

std::optional<std::string> FacebookController::GetCurrentUserPhoto() const {
    // The player's own photo is held back until the friends list is complete, even if it arrived
    // earlier.
    if (!isFriendsListDownloaded || !currentUser.photoDownloaded)
        return std::nullopt;
    return currentUser.userPhoto;
}

std::optional<std::string> FacebookController::GetFriendPhoto(const std::string& id) const {
    if (!isFriendsListDownloaded)
        return std::nullopt;
    // This finds the player as well, so the player's own id gives the player's photo.
    const FacebookUser* user = FindUserWithId(id);
    if (!user || !user->photoDownloaded)
        return std::nullopt;
    return user->userPhoto;
}

}  // namespace velmora
