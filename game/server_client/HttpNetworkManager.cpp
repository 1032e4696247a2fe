/*
 * Sends requests to the game server from a queue, one transfer at a time. HttpRequest queues, and
 * ServeNext takes the front request, fixes its URL and starts an attempt. Pump, run in the input
 * phase, polls the client, and the result reaches OnAttemptDone, which either starts another
 * attempt or calls Finish to deliver the answer and serve the next request. isRequestServed_ marks
 * the slot as taken from ServeNext until Finish; current_, currentUrl_ and attempt_ belong to the
 * request in it.
 */
#include "game/server_client/HttpNetworkManager.h"

#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/scene/World.h"
#include "game/localization/LanguageController.h"
#include "game/server_client/ServerClientSettings.h"

namespace velmora {
namespace {

// script fills {0} and t fills {1} in formatPrefix.
struct Route {
    const char* script;
    int t;
};

std::optional<Route> RouteOf(HttpRequestType type) {
    const char* user = HttpNetworkManager::USER_SERVICES;
    const char* game = HttpNetworkManager::GAME_SERVICES;
    switch (type) {
        case HttpRequestType::Register:
            return Route{user, 0};
        case HttpRequestType::Login:
            return Route{user, 1};
        case HttpRequestType::SetUserScore:
            return Route{user, 2};
        case HttpRequestType::GetRanking:
            return Route{user, 4};
        case HttpRequestType::SaveProgress:
            return Route{user, 5};
        case HttpRequestType::SetAvatar:
            return Route{user, 6};
        case HttpRequestType::GetRankingPosition:
            return Route{user, 7};
        case HttpRequestType::SetFacebookId:
            return Route{user, 8};
        case HttpRequestType::RegisterDevice:
            return Route{user, 9};
        case HttpRequestType::FindGame:
            return Route{game, 0};
        case HttpRequestType::NewMove:
            return Route{game, 1};
        case HttpRequestType::GetRoomState:
            return Route{game, 2};
        case HttpRequestType::CreateFacebookGame:
            return Route{game, 4};
        case HttpRequestType::GetWithFriendsGames:
            return Route{game, 5};
        case HttpRequestType::UnmarkFriendsGame:
            return Route{game, 6};
        default:
            return std::nullopt;  // Error, CancelRoom and anything unknown
    }
}

void ReplaceFirst(std::string& text, std::string_view what, std::string_view with) {
    if (auto at = text.find(what); at != std::string::npos)
        text.replace(at, what.size(), with);
}

}  // namespace

HttpNetworkManager* HttpNetworkManager::Instance() {
    return Singleton<HttpNetworkManager>::Instance();
}

void HttpNetworkManager::Awake() {
    if (World* world = node()->world())
        pump_ = world->AddSystem(FramePhase::Input, [this] { Pump(); });
}

void HttpNetworkManager::OnDestroy() {
    // Nothing is called back once the manager is gone.
    pump_.Reset();
    transfer_.Cancel();
    requests_.clear();
    isRequestServed_ = false;
}

std::string HttpNetworkManager::ServerBaseUrl() const {
    if (auto url = ServerClientSettings::ServerUrlOverride())
        return *url;
    return LanguageController::Instance().GetString(serverURL);
}

// With the default formatPrefix, Login adds velmora.php?t=1 to the base address and FindGame adds
// VelmoraGameController.php?t=0.
std::string HttpNetworkManager::GetUrlFromHttpRequestType(HttpRequestType type) const {
    auto route = RouteOf(type);
    if (!route)
        return {};
    std::string path = formatPrefix;
    ReplaceFirst(path, "{0}", route->script);
    ReplaceFirst(path, "{1}", std::to_string(route->t));
    return ServerBaseUrl() + path;
}

bool HttpNetworkManager::HttpRequest(velmora::HttpRequest request) {
    if (destroyed())
        return false;
    // Awake adds no pump when the node has no world, so it is tried again here; without a pump the
    // queue would not move.
    if (!pump_.Active())
        Awake();
    requests_.push_back(std::move(request));
    if (!isRequestServed_)
        ServeNext();
    return true;
}

// The request in flight has already left the queue, so it is added separately.
int HttpNetworkManager::GetRequestsNumber() const {
    return static_cast<int>(requests_.size()) + (isRequestServed_ ? 1 : 0);
}

void HttpNetworkManager::ServeNext() {
    if (isRequestServed_ || requests_.empty())
        return;
    current_ = std::move(requests_.front());
    requests_.pop_front();
    isRequestServed_ = true;
    // Looked up once per request, so a retry goes to the same address even if the language changes
    // in between.
    currentUrl_ = GetUrlFromHttpRequestType(current_.requestType);
    attempt_ = 0;
    if (currentUrl_.empty()) {
        // Nothing to send it to. It fails at the next pump rather than here, so the
        // caller hears of it after HttpRequest() has returned, like any other answer,
        // and the queue moves on.
        Log::Warning("HttpNetworkManager: request kind " +
                     std::to_string(static_cast<int>(current_.requestType)) +
                     " has no address; answered as a network error");
        finishWithoutUrl_ = true;
        return;
    }
    StartAttempt();
}

// Copies the body rather than moving it, because a retry and the log line in Finish still need
// current_.data. Headers are built anew each time, so a retry carries a token that the failed
// answer renewed.
void HttpNetworkManager::StartAttempt() {
    // A request without body text still carries one byte, a zero.
    std::string body = current_.data.empty() ? std::string(1, '\0') : current_.data;
    HttpHeaders headers{{"Content-Type", "application/json"}};
    if (!identityToken.empty())
        headers.emplace_back(kIdentityHeader, identityToken);
    HttpTimeouts limits{timeout, timeout};
    transfer_ = client_.Post(currentUrl_, std::move(body), headers, limits,
                             Bind(this, &HttpNetworkManager::OnAttemptDone));
}

void HttpNetworkManager::OnAttemptDone(const HttpResult& result) {
    // The server renews a token that has been in use for a while; the old one expires.
    if (std::string renewed = result.Header(kIdentityHeader);
        !renewed.empty() && renewed != identityToken) {
        identityToken = renewed;
        onTokenRenewed.Invoke(renewed);
    }
    // Only failures count. With maxAttempts 2, the first failure makes attempt_ 1 and tries again;
    // the second makes it 2 and goes on to Finish. HTTP errors are retried just like network
    // errors.
    if (result.outcome != HttpOutcome::Ok && ++attempt_ < maxAttempts) {
        StartAttempt();
        return;
    }
    switch (result.outcome) {
        case HttpOutcome::HttpError:
            Finish(HttpResponseResult::HttpError, {});
            break;
        case HttpOutcome::NetworkError:
            Finish(HttpResponseResult::NetworkError, {});
            break;
        case HttpOutcome::Ok:
            Finish(HttpResponseResult::Ok, result.body);
            break;
    }
}

void HttpNetworkManager::Pump() {
    client_.Poll();
    if (finishWithoutUrl_) {
        // Cleared before Finish, because Finish serves the next request and that one may set the
        // flag again.
        finishWithoutUrl_ = false;
        Finish(HttpResponseResult::NetworkError, {});
    }
}

// The request is moved out and the slot freed before the receiver is called, so the receiver can
// queue a new request from inside its callback. That one goes behind those already waiting, and
// the ServeNext at the end does nothing if a request is being served by then.
void HttpNetworkManager::Finish(HttpResponseResult result, std::string body) {
    velmora::HttpRequest request = std::move(current_);
    current_ = {};
    isRequestServed_ = false;

    HttpResponse response;
    response.requestType = request.requestType;
    response.result = result;
    response.data = std::move(body);

    Log::Debug("URL: " + currentUrl_ + " Request: " + request.data +
               "  Response: " + response.data);

    // The receiver may have gone while its request waited; its answer goes nowhere.
    if (INetworkReciver* receiver = request.sender.Get())
        receiver->OnMessageReceived(response);
    // The receiver may have destroyed the manager, in which case no event is raised and nothing
    // more is served.
    if (destroyed())
        return;
    onServed.Invoke(request, response);
    ServeNext();
}

}  // namespace velmora
