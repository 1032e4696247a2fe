#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Event.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/Node.h"
#include "game/server_client/HttpTypes.h"

namespace velmora {

// The one road to the game server. Requests wait in a queue and are served one at a
// time, so answers come back in the order they were asked for. A request that fails
// is tried again at once, up to maxAttempts; then its receiver hears of the failure.
// Transfers move on between frames (input phase) and never hold a frame up.
class HttpNetworkManager : public Component {
  public:
    static constexpr const char* USER_SERVICES = "velmora";
    static constexpr const char* GAME_SERVICES = "VelmoraGameController";
    // The header in which a signed-in platform's identity token goes with each request.
    static constexpr const char* kIdentityHeader = "X-Velmora-Token";

    // The run's instance, created on first use; null without a world or while quitting.
    static HttpNetworkManager* Instance();

    float timeout = 3;    // seconds per attempt
    int maxAttempts = 2;  // attempts per request
    // The string-table key of the server base address (looked up for every URL, so a
    // language may have a server of its own).
    std::string serverURL = "serverURL";
    std::string formatPrefix = "{0}.php?t={1}";
    // Sent as kIdentityHeader when not empty; the platform sign-in fills it in, and an
    // answer carrying a renewed one replaces it.
    std::string identityToken;

    // Queues the request; it is sent at once when nothing else is in flight. The
    // answer arrives later through the sender's OnMessageReceived.
    bool HttpRequest(velmora::HttpRequest request);
    int GetRequestsNumber() const;
    bool IsRequestServed() const { return isRequestServed_; }

    // The address a kind goes to; empty for kinds that have none.
    std::string GetUrlFromHttpRequestType(HttpRequestType type) const;
    // The base address as it stands: the override, else the string table's entry.
    std::string ServerBaseUrl() const;

    // Raised with the new token when an answer carries a renewed one, for the sign-in
    // that keeps it across runs.
    Event<const std::string&> onTokenRenewed;
    // Raised after each response has been delivered (tools and tests watch traffic).
    Event<const velmora::HttpRequest&, const HttpResponse&> onServed;

    // For tests and tools that wait for the network outside a frame: blocks until a
    // transfer moves or `maxSeconds` pass.
    void WaitForNetwork(double maxSeconds) { client_.Wait(maxSeconds); }

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    void Pump();
    void ServeNext();
    void StartAttempt();
    void OnAttemptDone(const HttpResult& result);
    void Finish(HttpResponseResult result, std::string body);

    HttpClient client_;
    Subscription pump_;
    std::deque<velmora::HttpRequest> requests_;
    bool isRequestServed_ = false;

    // The request in flight.
    velmora::HttpRequest current_;
    std::string currentUrl_;
    int attempt_ = 0;
    bool finishWithoutUrl_ = false;
    HttpRequestToken transfer_;
};

}  // namespace velmora
