/*
 * Sends the house ads' requests through one HttpClient and turns each raw result into the form a
 * receiver gets. Awake hooks Pump into the world's input phase; Pump polls the client, then lets
 * go of receiverless posts that have ended. Requests with a receiver hand their token to the
 * caller, while those without one park it in unanswered_.
 */
#include "game/house_ads/HttpRequester.h"

#include "engine/core/Services.h"
#include "engine/scene/World.h"

namespace velmora::QuilloryAdsManager {
namespace {

HttpTimeouts Timeouts(double seconds) {
    // The first limit is capped at 5 s and the second keeps the full time: 30 gives {5, 30}, 3
    // gives {3, 3}.
    return {std::min(seconds, 5.0), seconds};
}

HttpCallback Deliver(HttpRequesterReceiver receiver, std::string url) {
    // The closure owns receiver and address, so the caller's strings may go before the answer
    // comes.
    return [receiver = std::move(receiver), url = std::move(url)](const HttpResult& r) {
        if (!receiver)
            return;
        const bool ok = r.outcome == HttpOutcome::Ok;
        // A failure carries no data: a 404 gives "HTTP 404", other failures the client's own error
        // text.
        receiver(HttpRequesterResult{url, ok, ok ? r.body : std::string(),
                                     ok ? std::string()
                                     : r.outcome == HttpOutcome::HttpError
                                         ? "HTTP " + std::to_string(r.status)
                                         : r.error});
    };
}

const HttpHeaders& JsonHeaders() {
    static const HttpHeaders headers = {{"Content-Type", "application/json"}};
    return headers;
}

// An empty body goes as one zero byte, as the servers of this protocol expect.
std::string BodyOrZero(const std::string& body) {
    return body.empty() ? std::string(1, '\0') : body;
}

}  // namespace

HttpRequester* HttpRequester::Instance() {
    return HostedService<HttpRequester>::Instance(kHostName);
}

void HttpRequester::Awake() {
    if (World* world = node()->world())
        pump_ = world->AddSystem(FramePhase::Input, [this] { Pump(); });
}

void HttpRequester::OnDestroy() {
    pump_.Reset();
    unanswered_.clear();
}

void HttpRequester::Pump() {
    client_.Poll();
    // After the poll, so a post that ended in it is dropped in the same frame.
    std::erase_if(unanswered_, [](const HttpRequestToken& t) { return !t.Pending(); });
}

HttpRequestToken HttpRequester::SendPostGetJsonRequest(HttpRequesterReceiver receiver,
                                                       const std::string& url,
                                                       const std::string& body, double timeout) {
    return client_.Post(url, BodyOrZero(body), JsonHeaders(), Timeouts(timeout),
                        Deliver(std::move(receiver), url), kMaxJsonAnswerBytes);
}

void HttpRequester::SendPostWithoutReceiver(const std::string& url, const std::string& body,
                                            double timeout) {
    // The token must outlive this call, so it stays here until Pump finds it no longer pending.
    unanswered_.push_back(client_.Post(url, BodyOrZero(body), JsonHeaders(), Timeouts(timeout),
                                       nullptr, kMaxJsonAnswerBytes));
}

HttpRequestToken HttpRequester::SendGetRawBytesRequest(HttpRequesterReceiver receiver,
                                                       const std::string& url, double timeout,
                                                       std::size_t maxBytes) {
    return client_.Get(url, {}, Timeouts(timeout), Deliver(std::move(receiver), url), maxBytes);
}

}  // namespace velmora::QuilloryAdsManager
