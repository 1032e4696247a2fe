/*
 * Implements the social SDK over the game server: friends operations are POSTs to one script,
 * graph reads are GETs under graph/. LogInWithReadPermissions must succeed first, since it fills
 * the access token that IsLoggedIn and GraphGet depend on. Each request's token sits in transfers_
 * until its answer arrives. Pump drives the object: it polls the client, then runs the callbacks
 * queued by Later, which wait until it is called.
 */
#include "game/social/ServerSocialSdk.h"

#include "engine/core/Log.h"

namespace velmora {
namespace {

using nlohmann::json;

constexpr const char* kFriendsScript = "VelmoraFriends";
constexpr const char* kIdentityHeader = "X-Velmora-Token";
constexpr std::size_t kMaxGraphAnswer = std::size_t{1} << 20;

enum FriendsOperation { SocialLogin = 0, RequestFriendOp = 1, AcceptFriendOp = 2, RequestsOp = 3 };

// Turns the server's envelope into one number: a result of -1 with err_code -21 gives -21, a
// negative result without an integer err_code gives -1, and an object with no negative integer
// result gives 0.
int ErrCodeOf(const json& answer) {
    if (!answer.is_object())
        return ServerSocialSdk::kNoAnswer;
    auto result = answer.find("result");
    if (result != answer.end() && result->is_number_integer() && result->get<int>() < 0) {
        auto code = answer.find("err_code");
        return code != answer.end() && code->is_number_integer() ? code->get<int>() : -1;
    }
    return 0;
}

}  // namespace

ServerSocialSdk::ServerSocialSdk(Account account) : account_(std::move(account)) {}

std::string ServerSocialSdk::Base() const {
    // Supplies the slash that the script name and graph/ are appended to; an empty base stays
    // empty.
    std::string base = account_.serverBaseUrl ? account_.serverBaseUrl() : "";
    if (!base.empty() && base.back() != '/')
        base += '/';
    return base;
}

void ServerSocialSdk::Later(std::function<void()> fn) {
    later_.push_back(std::move(fn));
}

void ServerSocialSdk::Pump() {
    client_.Poll();
    // The queue is moved out first because a callback may call Later; what it adds waits for the
    // next Pump instead of growing the vector being walked.
    auto due = std::move(later_);
    later_.clear();
    for (auto& fn : due)
        fn();
}

// Callers read nextId_ just before this call to capture the id in their callback, so nothing may
// take an id in between, or the callback would erase the wrong transfer.
int ServerSocialSdk::Start(HttpRequestToken token) {
    const int id = nextId_++;
    transfers_[id] = std::move(token);
    return id;
}

void ServerSocialSdk::Initialize(std::function<void()> done) {
    // Nothing to load on a desktop: the server is asked only when the player logs in.
    initialized_ = true;
    if (done)
        Later(std::move(done));
}

void ServerSocialSdk::PostFriends(int operation, json body,
                                  std::function<void(int errCode, const json& answer)> done) {
    // The account, identity token and base address are read for each request, so a changed account
    // takes effect without rebuilding this object.
    body["google_id"] = account_.accountId ? account_.accountId() : "";
    body["ios"] = 0;
    HttpHeaders headers;
    if (account_.identityToken) {
        std::string token = account_.identityToken();
        if (!token.empty())
            headers.emplace_back(kIdentityHeader, token);
    }
    const std::string url = Base() + kFriendsScript + ".php?t=" + std::to_string(operation);
    const int id = nextId_;
    Start(client_.Post(url, body.dump(), headers, timeouts,
                       [this, id, done](const HttpResult& result) {
                           transfers_.erase(id);
                           // Refusals come with an HTTP error status and the envelope.
                           json answer = json::parse(result.body, nullptr, false);
                           // parse is told not to throw, so a broken body becomes a discarded
                           // value that fails is_object(). An HTTP error whose body is an object
                           // still goes on to yield its err_code.
                           if (result.outcome == HttpOutcome::NetworkError || !answer.is_object()) {
                               done(kNoAnswer, json::object());
                               return;
                           }
                           done(ErrCodeOf(answer), answer);
                       }));
}

void ServerSocialSdk::LogInWithReadPermissions(const std::vector<std::string>&,
                                               std::function<void()> done) {
    PostFriends(SocialLogin, json::object(), [this, done](int errCode, const json& answer) {
        auto id = answer.find("social_id");
        auto token = answer.find("access_token");
        // Login needs no error, a string token and a non-empty string id. A failed one changes
        // only lastError_ and leaves an earlier id and token in force.
        if (errCode == 0 && id != answer.end() && id->is_string() && token != answer.end() &&
            token->is_string() && !id->get_ref<const std::string&>().empty()) {
            socialId_ = id->get<std::string>();
            accessToken_ = token->get<std::string>();
            lastError_.clear();
        } else {
            lastError_ = errCode == kNoAnswer ? "no answer from the server"
                                              : "refused (" + std::to_string(errCode) + ")";
        }
        if (done)
            done();
    });
}

void ServerSocialSdk::RefreshCurrentAccessToken(std::function<void()> done) {
    // The server's tokens do not expire (a login replaces the oldest of an account's
    // few), so there is nothing to refresh.
    if (done)
        Later(std::move(done));
}

void ServerSocialSdk::GraphGet(const std::string& path,
                               std::function<void(const GraphResult&)> done) {
    if (!IsLoggedIn()) {
        Later([done] { done({"Not logged in", json::object()}); });
        return;
    }
    std::string url = Base() + "graph/" + path;
    // A path with its own query, such as me?fields=id, is continued with &, while a bare me gets ?
    // before access_token.
    url += path.find('?') == std::string::npos ? '?' : '&';
    url += "access_token=" + accessToken_;
    const int id = nextId_;
    Start(client_.Get(
        url, {}, timeouts,
        [this, id, done](const HttpResult& result) {
            transfers_.erase(id);
            GraphResult graph;
            json answer = json::parse(result.body, nullptr, false);
            // The order matters: a network failure keeps its own error text instead of being
            // reported as a malformed answer, and an object holding "error" fails even under a
            // successful HTTP status.
            if (result.outcome == HttpOutcome::NetworkError) {
                graph.error = result.error.empty() ? "No answer" : result.error;
            } else if (!answer.is_object()) {
                graph.error = "The answer is not a JSON object";
            } else if (result.outcome == HttpOutcome::HttpError || answer.contains("error")) {
                const json& error = answer.contains("error") ? answer["error"] : json::object();
                graph.error =
                    error.is_object() && error.contains("message") && error["message"].is_string()
                        ? error["message"].get<std::string>()
                        : "HTTP " + std::to_string(result.status);
            } else {
                graph.result = std::move(answer);
            }
            done(graph);
        },
        kMaxGraphAnswer));
}

void ServerSocialSdk::RequestFriend(const std::string& nick, std::function<void(int)> done) {
    PostFriends(RequestFriendOp, {{"name", nick}},
                [done](int errCode, const json&) { done(errCode); });
}

void ServerSocialSdk::AcceptFriend(const std::string& nick, std::function<void(int)> done) {
    PostFriends(AcceptFriendOp, {{"name", nick}},
                [done](int errCode, const json&) { done(errCode); });
}

void ServerSocialSdk::FriendRequests(std::function<void(int, std::vector<std::string>)> done) {
    // With no answer PostFriends passes an empty object, so the list comes back empty along with
    // kNoAnswer. Entries without a string name are skipped.
    PostFriends(RequestsOp, json::object(), [done](int errCode, const json& answer) {
        std::vector<std::string> nicks;
        auto list = answer.find("requests");
        if (list != answer.end() && list->is_array())
            for (const auto& entry : *list)
                if (entry.is_object() && entry.contains("name") && entry["name"].is_string())
                    nicks.push_back(entry["name"].get<std::string>());
        done(errCode, std::move(nicks));
    });
}

}  // namespace velmora
