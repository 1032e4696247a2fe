/*
 * Downloads users' profile photos over HTTP and registers the bytes as runtime pictures.
 * DownloadPhotoForUser starts a transfer and keeps its token in transfers_, the pump set up in
 * Awake polls the client in the input phase, and a finished request lands in OnDone, which stores
 * the picture's name in the user and runs the callback. The user is held by raw pointer
 * throughout, so it must stay in place until then.
 */
#include "game/social/FacebookPhotosDownloader.h"

#include "engine/core/Log.h"
#include "engine/scene/Bind.h"
#include "engine/scene/World.h"
#include "engine/ui/RuntimePictures.h"

namespace velmora {

FacebookPhotosDownloader* FacebookPhotosDownloader::Instance() {
    World* world = World::Current();
    if (!world || world->quitting())
        return nullptr;
    if (auto* found = world->FindComponent<FacebookPhotosDownloader>())
        return found;
    Node* host = world->persistentRoot().AddChild(kNodeName);
    return host->AddComponent<FacebookPhotosDownloader>();
}

void FacebookPhotosDownloader::Awake() {
    if (World* world = node()->world())
        pump_ = world->AddSystem(FramePhase::Input, [this] { client_.Poll(); });
}

void FacebookPhotosDownloader::OnDestroy() {
    pump_.Reset();
    CancelAll();
}

void FacebookPhotosDownloader::CancelAll() {
    transfers_.clear();
}

// A null user or an empty address ends the call with no callback, so a caller that counts answers
// has to settle those users itself.
void FacebookPhotosDownloader::DownloadPhotoForUser(
    FacebookUser* user, std::function<void(bool ok, FacebookUser* user)> callback) {
    if (!user || user->userPhotoUrl.empty()) {
        Log::Debug("Received User is Null or have no photo url");
        return;
    }
    // Only web addresses: a photo address from the network never names a local file.
    if (!user->userPhotoUrl.starts_with("http://") && !user->userPhotoUrl.starts_with("https://")) {
        Log::Warning("Photo of " + user->userId + " has no web address");
        // The refusal is scheduled with zero delay instead of being reported from inside this
        // call; the serial keeps the names of several refusals distinct.
        Invoke("PhotoRefused" + std::to_string(nextId_++), 0, Bind(this, [user, callback] {
                   if (callback)
                       callback(false, user);
               }));
        return;
    }
    const int id = nextId_++;
    transfers_[id] = client_.Get(
        user->userPhotoUrl, {}, timeouts,
        Bind(this, [this, id, user,
                    callback](const HttpResult& result) { OnDone(id, user, result, callback); }),
        maxPhotoBytes);
}

void FacebookPhotosDownloader::OnDone(int id, FacebookUser* user, const HttpResult& result,
                                      const std::function<void(bool, FacebookUser*)>& callback) {
    // Keep the token alive until this returns: dropping it here would cancel nothing
    // (the transfer is over) but keeps the map small.
    auto token = std::move(transfers_[id]);
    transfers_.erase(id);
    bool ok = false;
    if (result.outcome == HttpOutcome::Ok) {
        // The serial gives each download a new name, for example social_photo/42/0 and then
        // social_photo/42/1, so the old picture stays registered until the new one has been
        // accepted.
        const std::string name =
            "social_photo/" + user->userId + "/" + std::to_string(pictureSerial_++);
        if (RuntimePictures::Add(name, result.body)) {
            if (!user->userPhoto.empty())
                RuntimePictures::Remove(user->userPhoto);
            user->userPhoto = name;
            user->photoDownloaded = true;
            ok = true;
        } else {
            Log::Warning("Photo of " + user->userId + " is not a picture");
        }
    } else {
        Log::Warning(
            "Photo of " + user->userId + " failed: " +
            (result.error.empty() ? "HTTP " + std::to_string(result.status) : result.error));
    }
    // Runs last, when the user is updated and the transfer is out of the map, so the callback may
    // start another download.
    if (callback)
        callback(ok, user);
}

}  // namespace velmora
