#include "server/GameServer.h"

#include <httplib.h>
#include <netdb.h>
#include <poll.h>
#include <sched.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/core/Numbers.h"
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
    std::optional<int> n = ParseInt<int>(text);
    if (!n || *n < 0)
        return false;
    out = *n;
    return true;
}

// Hands each accepted connection over on the accept thread itself: taking it into
// the epoll set is all there is to do.
class HandOver : public httplib::TaskQueue {
  public:
    void enqueue(std::function<void()> fn) override { fn(); }
    void shutdown() override {}
};

int Milliseconds(time_t sec, time_t usec) {
    int64_t ms = static_cast<int64_t>(sec) * 1000 + static_cast<int64_t>(usec) / 1000;
    return static_cast<int>(std::clamp<int64_t>(ms, 0, INT_MAX));
}

// Waits up to `timeoutMs` for `events` on `sock`; true when they came.
bool WaitFor(int sock, short events, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    pollfd fd{sock, events, 0};
    for (;;) {
        int n = ::poll(&fd, 1, timeoutMs);
        if (n >= 0)
            return n > 0;
        if (errno != EINTR)
            return false;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        timeoutMs = static_cast<int>(std::max<int64_t>(0, left.count()));
    }
}

// A connection's socket as the library reads and writes it. The library's own stream
// polls before every receive and every send, and sends the status line and headers
// apart from the body: seven system calls and two TCP segments a reply, which is most
// of what a request costs. Here a request is one receive and its reply one send; the
// parsing and every byte sent stay the library's.
class ConnectionStream final : public httplib::Stream {
  public:
    ConnectionStream(socket_t sock, int readTimeoutMs, int writeTimeoutMs)
        : sock_(sock),
          readTimeoutMs_(readTimeoutMs),
          writeTimeoutMs_(writeTimeoutMs),
          in_(new char[kInputBytes]) {
        out_.reserve(4096);
    }

    bool is_readable() const override {
        return begin_ < end_ || WaitFor(sock_, POLLIN, readTimeoutMs_);
    }
    bool is_writable() const override {
        return !failed_ && WaitFor(sock_, POLLOUT, writeTimeoutMs_);
    }

    ssize_t read(char* ptr, size_t size) override {
        if (begin_ == end_) {
            // What was written may be what the client waits for before it sends
            // more ("100 Continue").
            if (!Flush())
                return -1;
            ssize_t got = Fill();
            if (got <= 0)
                return got;
        }
        size_t n = std::min(size, end_ - begin_);
        std::memcpy(ptr, in_.get() + begin_, n);
        begin_ += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (failed_)
            return -1;
        out_.append(ptr, size);
        if (out_.size() >= kFlushBytes && !Flush())
            return -1;
        return static_cast<ssize_t>(size);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        if (!remote_)
            remote_ = AddressOf(::getpeername);
        ip = remote_->first;
        port = remote_->second;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        if (!local_)
            local_ = AddressOf(::getsockname);
        ip = local_->first;
        port = local_->second;
    }
    socket_t socket() const override { return sock_; }

    // Bytes of a next request already received.
    bool HasInput() const { return begin_ < end_; }

    // Sends what was written; false once the client is gone or has stopped reading.
    bool Flush() {
        size_t sent = 0;
        while (!failed_ && sent < out_.size()) {
            ssize_t n =
                ::send(sock_, out_.data() + sent, out_.size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n > 0)
                sent += static_cast<size_t>(n);
            else if (n < 0 && errno == EINTR)
                continue;
            else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
                     WaitFor(sock_, POLLOUT, writeTimeoutMs_))
                continue;
            else
                failed_ = true;
        }
        out_.clear();
        return !failed_;
    }

  private:
    // Room for a whole request of the largest body, so it arrives in one receive.
    static constexpr size_t kInputBytes = 32 * 1024;
    static constexpr size_t kFlushBytes = 64 * 1024;

    // The byte count, 0 when the client closed, -1 on error or time-out.
    ssize_t Fill() {
        begin_ = end_ = 0;
        for (;;) {
            ssize_t n = ::recv(sock_, in_.get(), kInputBytes, MSG_DONTWAIT);
            if (n >= 0) {
                end_ = static_cast<size_t>(n);
                return n;
            }
            if (errno == EINTR)
                continue;
            if ((errno != EAGAIN && errno != EWOULDBLOCK) ||
                !WaitFor(sock_, POLLIN, readTimeoutMs_))
                return -1;
        }
    }

    // Numeric host and port, as the library's own stream gives them.
    using NameFn = int (*)(int, sockaddr*, socklen_t*);
    std::pair<std::string, int> AddressOf(NameFn name) const {
        sockaddr_storage addr{};
        socklen_t length = sizeof addr;
        std::pair<std::string, int> out{"", 0};
        if (name(sock_, reinterpret_cast<sockaddr*>(&addr), &length) != 0)
            return out;
        if (addr.ss_family == AF_INET)
            out.second = ntohs(reinterpret_cast<const sockaddr_in*>(&addr)->sin_port);
        else if (addr.ss_family == AF_INET6)
            out.second = ntohs(reinterpret_cast<const sockaddr_in6*>(&addr)->sin6_port);
        else
            return out;
        std::array<char, NI_MAXHOST> host{};
        if (::getnameinfo(reinterpret_cast<const sockaddr*>(&addr), length, host.data(),
                          static_cast<socklen_t>(host.size()), nullptr, 0, NI_NUMERICHOST) == 0)
            out.first = host.data();
        return out;
    }

    socket_t sock_;
    int readTimeoutMs_;
    int writeTimeoutMs_;
    std::unique_ptr<char[]> in_;
    size_t begin_ = 0;
    size_t end_ = 0;
    std::string out_;
    bool failed_ = false;
    mutable std::optional<std::pair<std::string, int>> remote_;
    mutable std::optional<std::pair<std::string, int>> local_;
};

}  // namespace

// The library's server with its connection loop replaced. The library gives every
// connection a thread of its own that waits for the connection's next request; on a
// busy core those threads preempt each other in the middle of requests and the
// unlucky ones wait several times the average. Here connections waiting for a request
// sit in one epoll set and the workers take them in the order they became readable,
// each request run to its end, often without a thread switch. The keep-alive rules
// stay the same: at most so many requests on a connection, closed after so long
// without one.
class HttpServer final : public httplib::Server {
  public:
    HttpServer() = default;
    ~HttpServer() override { StopWorkers(); }

    // Before the accept loop starts.
    bool StartWorkers(size_t minThreads, size_t maxThreads) {
        StopWorkers();
        epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
        wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (epoll_ < 0 || wake_ < 0) {
            CloseFds();
            return false;
        }
        epoll_event ev{};
        ev.events = EPOLLIN;  // level-triggered: once written, every worker sees it
        ev.data.ptr = nullptr;
        ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &ev);
        stopping_ = false;
        maxThreads_ = std::max<size_t>(1, maxThreads);
        keepAlive_ = std::chrono::seconds(std::max<time_t>(1, keep_alive_timeout_sec_));
        std::lock_guard lock(threadsMutex_);
        for (size_t i = 0; i < std::min(std::max<size_t>(1, minThreads), maxThreads_); ++i)
            threads_.emplace_back([this] { Work(); });
        reaper_ = std::thread([this] { Reap(); });
        return true;
    }

    // After the accept loop ended: idle connections close at once, requests under way
    // are answered, then every worker is joined.
    void StopWorkers() {
        {
            std::lock_guard lock(mutex_);
            if (epoll_ < 0)
                return;
            stopping_ = true;
            for (Connection* c : idle_)
                Expire(*c);
            idle_.clear();
        }
        reaperWake_.notify_all();
        if (open_.load() == 0)
            WakeAll();
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(threadsMutex_);
            threads.swap(threads_);
        }
        for (auto& t : threads)
            t.join();
        if (reaper_.joinable())
            reaper_.join();
        CloseFds();
    }

  private:
    struct Connection {
        Connection(socket_t s, int readMs, int writeMs, size_t requests)
            : stream(s, readMs, writeMs), sock(s), left(requests) {}
        ConnectionStream stream;
        socket_t sock;
        size_t left;  // requests it may still make
        bool armed = false;
        // Under mutex_: waiting in idle_, or timed out / stopped while waiting (whoever
        // takes its next event closes it).
        bool idle = false;
        bool expired = false;
        std::chrono::steady_clock::time_point idleSince;
        std::list<Connection*>::iterator where;
    };

    // Called by the library's task queue for each accepted connection.
    bool process_and_close_socket(socket_t sock) override {
        auto* c = new Connection(sock, Milliseconds(read_timeout_sec_, read_timeout_usec_),
                                 Milliseconds(write_timeout_sec_, write_timeout_usec_),
                                 std::max<size_t>(1, keep_alive_max_count_));
        open_.fetch_add(1);
        Park(*c);
        return true;
    }

    void Work() {
        for (;;) {
            // A worker preempted in the middle of a request holds it until it runs
            // again, while the others drain the queue for a whole time slice: let it
            // finish first, or its client waits out every other worker's slice.
            if (answering_.load(std::memory_order_relaxed) > 0)
                sched_yield();
            epoll_event ev{};
            waiting_.fetch_add(1);
            int n = ::epoll_wait(epoll_, &ev, 1, -1);
            waiting_.fetch_sub(1);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0 || ev.data.ptr == nullptr)
                return;  // stopped, every connection closed
            Serve(*static_cast<Connection*>(ev.data.ptr));
        }
    }

    // Every worker busy and not one request answered since the last look: they are all
    // held up (a slow database, slow clients), so one more takes the queue. Busy
    // workers alone are no reason: more threads than the cores can run only take
    // turns in the middle of requests.
    void GrowIfStuck(uint64_t& lastAnswered) {
        uint64_t answered = answered_.load(std::memory_order_relaxed);
        bool stuck = answered == lastAnswered && waiting_.load() == 0 && open_.load() > 0;
        lastAnswered = answered;
        if (!stuck)
            return;
        std::lock_guard lock(threadsMutex_);
        if (!stopping_ && threads_.size() < maxThreads_)
            threads_.emplace_back([this] { Work(); });
    }

    void Serve(Connection& c) {
        {
            std::lock_guard lock(mutex_);
            if (c.idle) {
                idle_.erase(c.where);
                c.idle = false;
            }
            if (c.expired) {
                Close(c);
                return;
            }
        }
        for (;;) {
            bool closed = false;
            answering_.fetch_add(1, std::memory_order_relaxed);
            bool ok = process_request(c.stream, c.left == 1, closed, nullptr);
            if (!c.stream.Flush())
                ok = false;
            answering_.fetch_sub(1, std::memory_order_relaxed);
            answered_.fetch_add(1, std::memory_order_relaxed);
            --c.left;
            if (!ok || closed || c.left == 0 || svr_sock_ == INVALID_SOCKET) {
                Close(c);
                return;
            }
            if (!c.stream.HasInput())
                break;  // otherwise the next request came with this one
        }
        Park(c);
    }

    // Waits for the connection's next request.
    void Park(Connection& c) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) {
                Close(c);
                return;
            }
            c.idle = true;
            c.idleSince = std::chrono::steady_clock::now();
            c.where = idle_.insert(idle_.end(), &c);
        }
        // Another worker may take and even close it once armed: not touched after.
        epoll_event ev{};
        ev.events = EPOLLIN | EPOLLONESHOT;
        ev.data.ptr = &c;
        bool armed = c.armed;
        c.armed = true;
        socket_t sock = c.sock;
        if (::epoll_ctl(epoll_, armed ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, sock, &ev) != 0) {
            std::lock_guard lock(mutex_);
            if (c.idle) {
                idle_.erase(c.where);
                c.idle = false;
            }
            Close(c);
        }
    }

    // Under mutex_: the connection is waiting, so shutting it down hands it, as an
    // event, to a worker that closes it.
    void Expire(Connection& c) {
        c.idle = false;
        c.expired = true;
        ::shutdown(c.sock, SHUT_RDWR);
    }

    // Closes connections that waited longer than the keep-alive time, and adds a
    // worker when all of them are held up.
    void Reap() {
        uint64_t lastAnswered = 0;
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            auto now = std::chrono::steady_clock::now();
            while (!idle_.empty() && now - idle_.front()->idleSince >= keepAlive_) {
                Expire(*idle_.front());
                idle_.pop_front();
            }
            lock.unlock();
            GrowIfStuck(lastAnswered);
            lock.lock();
            reaperWake_.wait_for(lock, std::chrono::milliseconds(10));
        }
    }

    void Close(Connection& c) {
        ::shutdown(c.sock, SHUT_RDWR);
        ::close(c.sock);
        delete &c;
        if (open_.fetch_sub(1) == 1 && stopping_)
            WakeAll();
    }

    void WakeAll() {
        uint64_t one = 1;
        if (::write(wake_, &one, sizeof one) < 0)
            return;
    }

    void CloseFds() {
        if (epoll_ >= 0)
            ::close(epoll_);
        if (wake_ >= 0)
            ::close(wake_);
        epoll_ = wake_ = -1;
    }

    int epoll_ = -1;
    int wake_ = -1;
    size_t maxThreads_ = 1;
    std::chrono::steady_clock::duration keepAlive_{};
    std::atomic<bool> stopping_{false};
    std::atomic<size_t> open_{0};
    std::atomic<size_t> waiting_{0};
    std::atomic<int> answering_{0};
    std::atomic<uint64_t> answered_{0};

    std::mutex mutex_;
    std::list<Connection*> idle_;  // oldest first
    std::condition_variable reaperWake_;
    std::thread reaper_;

    std::mutex threadsMutex_;
    std::vector<std::thread> threads_;
};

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
    http.new_task_queue = [] { return new HandOver(); };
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
    size_t minThreads = static_cast<size_t>(std::max(1, options_.minThreads));
    size_t maxThreads = static_cast<size_t>(std::max(options_.minThreads, options_.maxThreads));
    if (!http_->StartWorkers(minThreads, maxThreads))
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
        http_->StopWorkers();
        return false;
    }
    return true;
}

void GameServer::Stop() {
    if (!thread_.joinable())
        return;
    http_->stop();
    thread_.join();
    http_->StopWorkers();
}

}  // namespace velmora::server
