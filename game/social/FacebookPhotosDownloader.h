#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/Node.h"
#include "game/common/FacebookUser.h"

namespace velmora {

// Fetches profile photos, several at once, each finished between frames. A photo
// that does not arrive in time, is refused or is not a picture is reported as a
// failure; the user is left as it was.
class FacebookPhotosDownloader : public Component {
  public:
    static constexpr const char* kNodeName = "FacebookPhotosDownloader";
    // The one in the scene, else a new one kept across scenes; null without a world.
    static FacebookPhotosDownloader* Instance();

    HttpTimeouts timeouts{5.0, 10.0};
    std::size_t maxPhotoBytes = std::size_t{2} << 20;

    // `user` must outlive the call back or be dropped with CancelAll(); the callback
    // runs at most once.
    void DownloadPhotoForUser(FacebookUser* user,
                              std::function<void(bool ok, FacebookUser* user)> callback);
    void CancelAll();
    int InFlight() const { return static_cast<int>(transfers_.size()); }
    // Tests that wait outside a frame.
    void WaitForNetwork(double maxSeconds) { client_.Wait(maxSeconds); }

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    void OnDone(int id, FacebookUser* user, const HttpResult& result,
                const std::function<void(bool, FacebookUser*)>& callback);

    HttpClient client_;
    Subscription pump_;
    std::map<int, HttpRequestToken> transfers_;
    int nextId_ = 0;
    int pictureSerial_ = 0;
};

}  // namespace velmora
