#include "server/GameServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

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

bool ParseOperation(const std::string& text, int& out) {
    if (text.empty() || text.size() > 4)
        return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && out >= 0;
}

// Workers are started as connections need them, up to a limit, and kept afterwards:
// a burst of clients is served at once instead of queueing behind idle keep-alives.
class WorkerPool : public httplib::TaskQueue {
  public:
    WorkerPool(size_t minThreads, size_t maxThreads) : max_(std::max<size_t>(1, maxThreads)) {
        std::lock_guard lock(mutex_);
        for (size_t i = 0; i < std::min(minThreads, max_); ++i)
            Spawn();
    }
    ~WorkerPool() override { shutdown(); }

    void enqueue(std::function<void()> fn) override {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(fn));
        if (idle_ < jobs_.size() && threads_.size() < max_)
            Spawn();
        wake_.notify_one();
    }

    void shutdown() override {
        {
            std::lock_guard lock(mutex_);
            if (stopping_ && threads_.empty())
                return;
            stopping_ = true;
        }
        wake_.notify_all();
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(mutex_);
            threads.swap(threads_);
        }
        for (auto& t : threads)
            t.join();
    }

  private:
    void Spawn() {
        threads_.emplace_back([this] {
            std::unique_lock lock(mutex_);
            for (;;) {
                ++idle_;
                wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
                --idle_;
                // Accepted connections are still served after a stop.
                if (jobs_.empty())
                    return;
                auto job = std::move(jobs_.front());
                jobs_.pop_front();
                lock.unlock();
                job();
                lock.lock();
            }
        });
    }

    size_t max_;
    size_t idle_ = 0;
    bool stopping_ = false;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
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
    : options_(std::move(options)), http_(std::make_unique<httplib::Server>()) {}

GameServer::~GameServer() {
    Stop();
}

void GameServer::AddScript(std::string name, ScriptHandler handler) {
    scripts_[std::move(name)] = std::move(handler);
}

ServiceReply GameServer::Route(std::string_view path, const std::string& t, const std::string& body,
                               const std::string& token) const {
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

bool GameServer::Start() {
    if (thread_.joinable())
        return true;
    auto& http = *http_;
    size_t minThreads = static_cast<size_t>(std::max(1, options_.minThreads));
    size_t maxThreads = static_cast<size_t>(std::max(options_.minThreads, options_.maxThreads));
    http.new_task_queue = [minThreads, maxThreads] {
        return new WorkerPool(minThreads, maxThreads);
    };
    // Without it Nagle's delay holds every small reply back for the client's ack.
    http.set_tcp_nodelay(true);
    http.set_keep_alive_max_count(static_cast<size_t>(std::max(1, options_.keepAliveRequests)));
    http.set_keep_alive_timeout(std::max(1, options_.keepAliveSeconds));
    http.set_read_timeout(std::max(1, options_.ioTimeoutSeconds));
    http.set_write_timeout(std::max(1, options_.ioTimeoutSeconds));
    http.set_payload_max_length(options_.maxBodyBytes);

    // One catch-all route: the script and language prefix are split by hand, which is
    // cheaper than a regular expression per request.
    http.Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
        ServiceReply reply = Route(req.path, req.get_param_value("t"), req.body,
                                   req.get_header_value(kIdentityHeader));
        res.status = reply.status;
        res.set_content(std::move(reply.body), "application/json");
    });

    // Refusals the library makes itself (oversized body, bad request line, no route)
    // get the same JSON envelope; an oversized body is a bad request like any other.
    http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.status == 413)
            res.status = 400;
        if (res.body.empty())
            res.set_content(
                Refusal(res.status == 404 || res.status == 405 ? RefusalCode::kUnknownOperation
                                                               : RefusalCode::kMalformed),
                "application/json");
    });
    http.set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
            try {
                if (ep)
                    std::rethrow_exception(ep);
            } catch (const std::exception& e) {
                ServerLog::Error(std::string("request failed: ") + e.what());
            } catch (...) {
                ServerLog::Error("request failed");
            }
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
        return false;
    }
    return true;
}

void GameServer::Stop() {
    if (!thread_.joinable())
        return;
    http_->stop();
    thread_.join();
}

}  // namespace velmora::server
