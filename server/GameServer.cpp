#include "server/GameServer.h"

#include <httplib.h>

#include <atomic>
#include <charconv>
#include <memory>
#include <chrono>

#include "engine/core/Log.h"
#include "server/Identity.h"

namespace velmora::server {

namespace {

// Language prefixes look like "pl", "pt-BR" or "zh_TW".
const char* const kRoute = R"(^(?:/[A-Za-z]{2,3}(?:[-_][A-Za-z0-9]{2,4})?)?/([A-Za-z]+)\.php$)";

bool ParseOperation(const std::string& text, int& out) {
    if (text.empty() || text.size() > 4) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && out >= 0;
}

}  // namespace

GameServer::GameServer(HttpOptions options)
    : options_(std::move(options)), http_(std::make_unique<httplib::Server>()) {}

GameServer::~GameServer() { Stop(); }

void GameServer::AddScript(std::string name, ScriptHandler handler) {
    scripts_[std::move(name)] = std::move(handler);
}

void GameServer::Route(std::string_view script, const std::string& t, const std::string& body,
                       const std::string& token, int& status, std::string& reply) const {
    int operation = 0;
    auto it = scripts_.find(script);
    if (it == scripts_.end() || !ParseOperation(t, operation)) {
        status = 400;
        reply = Refusal(RefusalCode::kUnknownOperation);
        return;
    }
    ServiceReply r = it->second(operation, body, token);
    status = r.status;
    reply = std::move(r.body);
}

bool GameServer::Start() {
    auto& http = *http_;
    int threads = std::max(1, options_.threads);
    http.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    // Without it Nagle's delay holds every small reply back for the client's ack.
    http.set_tcp_nodelay(true);
    http.set_keep_alive_max_count(static_cast<size_t>(std::max(1, options_.keepAliveRequests)));
    http.set_keep_alive_timeout(std::max(1, options_.keepAliveSeconds));
    http.set_read_timeout(5);
    http.set_write_timeout(5);
    http.set_payload_max_length(options_.maxBodyBytes);

    http.Post(kRoute, [this](const httplib::Request& req, httplib::Response& res) {
        std::string script = req.matches[1];
        std::string reply;
        int status = 200;
        Route(script, req.get_param_value("t"), req.body, req.get_header_value(kIdentityHeader),
              status, reply);
        res.status = status;
        res.set_content(reply, "application/json");
    });

    // Refusals the library makes itself (oversized body, bad request line, no route)
    // get the same JSON envelope; an oversized body is a bad request like any other.
    http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.status == 413) res.status = 400;
        if (res.body.empty())
            res.set_content(Refusal(res.status == 404 ? RefusalCode::kUnknownOperation
                                                      : RefusalCode::kMalformed),
                            "application/json");
    });
    http.set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
            try {
                if (ep) std::rethrow_exception(ep);
            } catch (const std::exception& e) {
                Log::Error(std::string("request failed: ") + e.what());
            } catch (...) {
                Log::Error("request failed");
            }
            res.status = 500;
            res.set_content(Refusal(RefusalCode::kServerError), "application/json");
        });

    if (options_.port == 0) {
        port_ = http.bind_to_any_port(options_.listen);
        if (port_ <= 0) return false;
    } else {
        if (!http.bind_to_port(options_.listen, options_.port)) return false;
        port_ = options_.port;
    }
    auto ended = std::make_shared<std::atomic<bool>>(false);
    thread_ = std::thread([&http, ended] {
        http.listen_after_bind();
        *ended = true;
    });
    // stop() before the accept loop runs would be lost, so wait for it.
    while (!http.is_running() && !*ended)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (*ended) {
        thread_.join();
        return false;
    }
    return true;
}

void GameServer::Stop() {
    if (!thread_.joinable()) return;
    http_->stop();
    thread_.join();
}

}  // namespace velmora::server
