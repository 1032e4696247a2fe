#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/Node.h"

namespace velmora::QuilloryAdsManager {

// What one exchange hands its receiver: the address, whether it worked (false on a
// network error, an HTTP error status or an answer over the size cap) and, when it
// did, the answer's text (POST) or bytes (GET).
struct HttpRequesterResult {
    std::string url;
    bool success = false;
    std::string data;
    std::string error;  // why it failed, for the log
};
using HttpRequesterReceiver = std::function<void(const HttpRequesterResult&)>;

// The house ads' own HTTP layer, apart from the game server's queue: every exchange
// runs at once on its own, finished between frames on the main loop. HTTPS
// certificates are checked (libcurl's defaults, never turned off).
class HttpRequester : public Component {
  public:
    static constexpr const char* kHostName = "HttpRequester";
    static HttpRequester* Instance();

    // JSON answers are small; anything longer is a broken server.
    static constexpr std::size_t kMaxJsonAnswerBytes = 64 * 1024;

    // The receiver is called once, unless the token is dropped first. Without a
    // receiver the exchange is fire-and-forget: kept here until it ends, answer unread.
    [[nodiscard]] HttpRequestToken SendPostGetJsonRequest(HttpRequesterReceiver receiver,
                                                          const std::string& url,
                                                          const std::string& body, double timeout);
    void SendPostWithoutReceiver(const std::string& url, const std::string& body, double timeout);
    [[nodiscard]] HttpRequestToken SendGetRawBytesRequest(HttpRequesterReceiver receiver,
                                                          const std::string& url, double timeout,
                                                          std::size_t maxBytes);

    int InFlight() const { return client_.InFlight(); }
    // Tests and tools outside a frame: blocks until a transfer moves or the time passes.
    void WaitForNetwork(double maxSeconds) { client_.Wait(maxSeconds); }

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    void Pump();

    HttpClient client_;
    Subscription pump_;
    std::vector<HttpRequestToken> unanswered_;
};

}  // namespace velmora::QuilloryAdsManager
