#include "server/GameServer.h"

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <memory>

#include "engine/core/Numbers.h"
#include "server/HttpServer.h"
#include "server/Identity.h"
#include "server/ServerLog.h"

namespace velmora::server {

namespace {

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsLanguagePrefix(std::string_view p) {
    size_t i = 0;
    while (i < p.size() && IsAsciiLetter(p[i]))
        ++i;
    if (i < 2 || i > 3)
        return false;
    if (i == p.size())
        return true;
    if (p[i] != '-' && p[i] != '_')
        return false;
    std::string_view region = p.substr(i + 1);
    if (region.size() < 2 || region.size() > 4)
        return false;
    for (char c : region)
        if (!IsAsciiLetter(c) && !IsAsciiDigit(c))
            return false;
    return true;
}

bool ParseOperation(std::string_view text, int& out) {
    if (text.empty() || text.size() > 4)
        return false;
    std::optional<int> n = ParseInt<int>(std::string(text));
    if (!n || *n < 0)
        return false;
    out = *n;
    return true;
}

// The first value of `name` in a query of name=value pairs.
std::string_view QueryValue(std::string_view query, std::string_view name) {
    while (!query.empty()) {
        size_t amp = query.find('&');
        std::string_view pair = query.substr(0, amp);
        if (pair.size() > name.size() && pair.starts_with(name) && pair[name.size()] == '=')
            return pair.substr(name.size() + 1);
        if (amp == std::string_view::npos)
            break;
        query.remove_prefix(amp + 1);
    }
    return {};
}

// The library's refusals and ours get the same JSON envelope; an oversized body is a
// bad request like any other.
void FillRefusal(int& status, std::string& body, std::string& contentType) {
    if (status == 413)
        status = 400;
    if (body.empty()) {
        body = Refusal(status == 404 || status == 405 ? RefusalCode::kUnknownOperation
                                                      : RefusalCode::kMalformed);
        contentType = "application/json";
    }
}

void LogFailure(std::exception_ptr ep) {
    try {
        if (ep)
            std::rethrow_exception(ep);
    } catch (const std::exception& e) {
        ServerLog::Error(std::string("request failed: ") + e.what());
    } catch (...) {
        ServerLog::Error("request failed");
    }
}

// Hands each accepted connection over on the accept thread itself: giving it to the
// connection loop is all there is to do.
class HandOver : public httplib::TaskQueue {
  public:
    void enqueue(std::function<void()> fn) override { fn(); }
    void shutdown() override {}
};

}  // namespace

bool ParseScriptPath(std::string_view path, std::string& script) {
    if (path.empty() || path[0] != '/')
        return false;
    path.remove_prefix(1);
    if (auto slash = path.find('/'); slash != std::string_view::npos) {
        if (!IsLanguagePrefix(path.substr(0, slash)))
            return false;
        path.remove_prefix(slash + 1);
    }
    constexpr std::string_view kSuffix = ".php";
    if (!path.ends_with(kSuffix))
        return false;
    path.remove_suffix(kSuffix.size());
    if (path.empty() || path.size() > 64)
        return false;
    for (char c : path)
        if (!IsAsciiLetter(c))
            return false;
    script.assign(path);
    return true;
}

GameServer::GameServer(HttpOptions options)
    : options_(std::move(options)), http_(std::make_unique<HttpServer>()) {}

GameServer::~GameServer() {
    Stop();
}

void GameServer::AddScript(std::string name, ScriptHandler handler) {
    scripts_[std::move(name)] = std::move(handler);
}

void GameServer::AddPathHandler(PathHandler handler) {
    pathHandlers_.push_back(std::move(handler));
}

void GameServer::AddGet(std::string prefix, GetHandler handler) {
    gets_[std::move(prefix)] = std::move(handler);
}

ServiceReply GameServer::Route(std::string_view path, std::string_view t, std::string_view body,
                               std::string_view token) const {
    std::string script;
    int operation = 0;
    if (!ParseScriptPath(path, script))
        return {404, Refusal(RefusalCode::kUnknownOperation)};
    auto it = scripts_.find(script);
    if (it == scripts_.end())
        return {404, Refusal(RefusalCode::kUnknownOperation)};
    if (!ParseOperation(t, operation))
        return {400, Refusal(RefusalCode::kUnknownOperation)};
    return it->second(operation, body, token);
}

PlainReply GameServer::AnswerPost(std::string_view path, std::string_view t, std::string_view body,
                                  std::string_view token, std::string_view host) const {
    PlainReply out;
    for (const auto& handler : pathHandlers_)
        if (auto reply = handler("POST", path, body, host)) {
            out.status = reply->status;
            out.body = std::move(reply->body);
            out.contentType = std::move(reply->contentType);
            return out;
        }
    ServiceReply reply = Route(path, t, body, token);
    out.status = reply.status;
    out.body = std::move(reply.body);
    out.token = std::move(reply.identityToken);
    return out;
}

bool GameServer::Start() {
    if (thread_.joinable())
        return true;
    auto& http = *http_;
    http.new_task_queue = [] { return new HandOver(); };
    // Without it Nagle's delay holds every small reply back for the client's ack.
    http.set_tcp_nodelay(true);
    // Only for the Keep-Alive header the library writes; the loop keeps the rules.
    http.set_keep_alive_max_count(static_cast<size_t>(std::max(1, options_.keepAliveRequests)));
    http.set_keep_alive_timeout(std::max(1, options_.keepAliveSeconds));
    http.set_payload_max_length(options_.maxBodyBytes);

    // One catch-all route: the script and language prefix are split by hand, which is
    // cheaper than a regular expression per request.
    // Handlers of their own paths first (the house-ad service), GET and POST alike.
    auto servePath = [this](const httplib::Request& req, httplib::Response& res) {
        for (const auto& handler : pathHandlers_)
            if (auto reply =
                    handler(req.method, req.path, req.body, req.get_header_value("Host"))) {
                res.status = reply->status;
                res.set_content(std::move(reply->body), reply->contentType);
                return true;
            }
        return false;
    };
    // GETs: the path handlers, then the prefixed routes (pictures, the friends graph).
    http.Get(".*", [this, servePath](const httplib::Request& req, httplib::Response& res) {
        if (servePath(req, res))
            return;
        for (const auto& [prefix, handler] : gets_) {
            if (!req.path.starts_with(prefix))
                continue;
            GetRequest get{req.path, {}, req.get_header_value("Host")};
            for (const auto& [key, value] : req.params)
                get.params.emplace(key, value);
            GetReply reply = handler(get);
            res.status = reply.status;
            res.set_content(std::move(reply.body), reply.contentType);
            return;
        }
        res.status = 404;
    });
    http.Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
        PlainReply reply =
            AnswerPost(req.path, req.get_param_value("t"), req.body,
                       req.get_header_value(kIdentityHeader), req.get_header_value("Host"));
        res.status = reply.status;
        if (!reply.token.empty())
            res.set_header(kIdentityHeader, reply.token);
        res.set_content(std::move(reply.body), reply.contentType);
    });
    // Nearly every request: answered the same way without the library's parser.
    http_->SetPlainPost(kIdentityHeader, [this](const PlainPost& post) {
        PlainReply reply;
        try {
            reply = AnswerPost(post.path, QueryValue(post.query, "t"), post.body, post.token,
                               post.host);
        } catch (...) {
            LogFailure(std::current_exception());
            reply = PlainReply{500, Refusal(RefusalCode::kServerError), "application/json", {}};
        }
        if (reply.status >= 400)
            FillRefusal(reply.status, reply.body, reply.contentType);
        return reply;
    });

    // Refusals the library makes itself (oversized body, bad request line, no route).
    http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        std::string type = res.get_header_value("Content-Type");
        std::string body = res.body;
        FillRefusal(res.status, body, type);
        if (res.body.empty())
            res.set_content(std::move(body), type);
    });
    http.set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
            LogFailure(ep);
            res.status = 500;
            res.set_content(Refusal(RefusalCode::kServerError), "application/json");
        });

    // The library's defaults share the port with any other process that asks
    // (SO_REUSEPORT) and queue only 5 connections not yet accepted, so a burst of
    // clients gets its connections dropped. Plain address reuse, and a full queue.
    int listenSocket = -1;
    http.set_socket_options([&listenSocket](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listenSocket = sock;
    });
    if (options_.port == 0) {
        port_ = http.bind_to_any_port(options_.listen);
        if (port_ <= 0)
            return false;
    } else {
        if (!http.bind_to_port(options_.listen, options_.port))
            return false;
        port_ = options_.port;
    }
    // Listening again on a listening socket only changes the length of its queue.
    if (listenSocket >= 0)
        ::listen(listenSocket, SOMAXCONN);
    size_t minThreads = static_cast<size_t>(std::max(1, options_.minThreads));
    size_t maxThreads = static_cast<size_t>(std::max(options_.minThreads, options_.maxThreads));
    ConnectionLimits limits;
    limits.requestDeadlineMs = std::max(1, options_.requestDeadlineSeconds) * 1000;
    limits.maxHeaderBytes = std::max<size_t>(256, options_.maxHeaderBytes);
    limits.maxHeaderLines = std::max<size_t>(1, options_.maxHeaderLines);
    limits.maxBodyBytes = options_.maxBodyBytes;
    limits.keepAliveMs = std::max(1, options_.keepAliveSeconds) * 1000;
    limits.keepAliveRequests = static_cast<size_t>(std::max(1, options_.keepAliveRequests));
    limits.maxWaitingConnections = std::max<size_t>(1, options_.maxWaitingConnections);
    limits.writeTimeoutMs = std::max(1, options_.ioTimeoutSeconds) * 1000;
    // The loop's own refusals get the same envelope as the library's; an oversized
    // body is a bad request like any other.
    auto refusal = [](int& status) {
        ServerLog::Refused("request refused before it was read whole: HTTP " +
                           std::to_string(status));
        if (status == 413)
            status = 400;
        return Refusal(RefusalCode::kMalformed);
    };
    if (!http_->StartLoop(limits, minThreads, maxThreads, refusal))
        return false;
    auto ended = std::make_shared<std::atomic<bool>>(false);
    thread_ = std::thread([&http, ended] {
        http.listen_after_bind();
        *ended = true;
    });
    // A stop() before the accept loop runs would be lost, so wait for it.
    while (!http.is_running() && !*ended)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (*ended) {
        thread_.join();
        http_->StopLoop();
        return false;
    }
    return true;
}

void GameServer::Stop() {
    if (!thread_.joinable())
        return;
    http_->stop();
    thread_.join();
    http_->StopLoop();
}

}  // namespace velmora::server
