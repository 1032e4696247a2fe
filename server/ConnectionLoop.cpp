#include "server/ConnectionLoop.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <vector>

namespace velmora::server {

namespace {

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool NameIs(std::string_view name, std::string_view lower) {
    if (name.size() != lower.size())
        return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (Lower(name[i]) != lower[i])
            return false;
    return true;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

Framing Refused(int status) {
    Framing f;
    f.kind = Framing::Kind::Refuse;
    f.status = status;
    return f;
}

constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";

// Each thread reads into a buffer of its own.
std::vector<char>& Scratch() {
    thread_local std::vector<char> buffer(64 * 1024);
    return buffer;
}

enum class Sent { All, Blocked, Failed };

Sent SendSome(int sock, std::string& out) {
    while (!out.empty()) {
        ssize_t n = ::send(sock, out.data(), out.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0)
            out.erase(0, static_cast<size_t>(n));
        else if (n < 0 && errno == EINTR)
            continue;
        else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return Sent::Blocked;
        else
            return Sent::Failed;
    }
    return Sent::All;
}

}  // namespace

Framing FrameRequest(std::string_view in, const ConnectionLimits& limits) {
    Framing f;
    size_t pos = 0;
    size_t lines = 0;
    size_t headerEnd = 0;
    bool haveLength = false;
    uint64_t length = 0;
    for (;;) {
        size_t nl = in.find('\n', pos);
        if (nl == std::string_view::npos || nl >= limits.maxHeaderBytes) {
            if (in.size() > limits.maxHeaderBytes || nl != std::string_view::npos)
                return Refused(431);
            return f;  // NeedMore
        }
        std::string_view line = in.substr(pos, nl - pos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        size_t lineBegin = pos;
        pos = nl + 1;
        if (line.empty()) {
            if (lines == 0)
                return Refused(400);  // no request line
            headerEnd = pos;
            break;
        }
        if (++lines > limits.maxHeaderLines + 1)
            return Refused(431);
        if (lines == 1)
            continue;  // the request line is the library's to read
        size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0)
            return Refused(400);
        std::string_view name = line.substr(0, colon);
        std::string_view value = Trim(line.substr(colon + 1));
        if (NameIs(name, "content-length")) {
            uint64_t n = 0;
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
            if (value.empty() || ec != std::errc() || end != value.data() + value.size())
                return Refused(400);
            if (haveLength && n != length)
                return Refused(400);
            haveLength = true;
            length = n;
            if (length > limits.maxBodyBytes)
                return Refused(413);
        } else if (NameIs(name, "transfer-encoding")) {
            return Refused(411);
        } else if (NameIs(name, "content-encoding")) {
            std::string_view v = value;
            if (!NameIs(v, "identity"))
                return Refused(415);
        } else if (NameIs(name, "expect")) {
            if (!NameIs(value, "100-continue"))
                return Refused(417);
            f.expectContinue = true;
            f.expectBegin = lineBegin;
            f.expectEnd = pos;
        }
    }
    size_t total = headerEnd + static_cast<size_t>(length);
    if (in.size() < total)
        return f;  // NeedMore, possibly after a "100 Continue"
    f.kind = Framing::Kind::Complete;
    f.length = total;
    return f;
}

struct ConnectionLoop::Connection {
    int sock = -1;
    // Draining: refused and answered; what the client still sends is read and dropped
    // for a moment, so closing does not reset the connection before it reads why.
    enum class State { Reading, Writing, Draining } state = State::Reading;
    std::string in;   // received, not yet answered
    std::string out;  // reply bytes not yet sent
    size_t left = 1;  // requests it may still make
    bool closeAfterWrite = false;
    bool drainAfterWrite = false;
    bool reading = false;  // part of a request has arrived
    bool continueSent = false;
    bool peerClosed = false;
    bool inSet = false;  // added to the epoll set (one-shot events only disarm it)
    size_t drained = 0;
    // Held while its socket is armed, and taken by the thread its event goes to: the
    // hand-over of everything done to it before (epoll itself orders nothing that
    // ThreadSanitizer can see).
    std::mutex armed;
    // Idle since, or the first byte of the request came, or writing or draining began.
    Clock::time_point since;
    // Under mutex_: waiting in the set (listed), or marked by the reaper, Stop or a
    // newcomer needing room while it waited.
    bool listed = false;
    bool expired = false;
    int expiredHow = SHUT_RDWR;
    std::list<Connection*>::iterator where;
};

ConnectionLoop::ConnectionLoop(ConnectionLimits limits, Answer answer, RefusalText refusal)
    : limits_(limits), answer_(std::move(answer)), refusal_(std::move(refusal)) {}

ConnectionLoop::~ConnectionLoop() {
    Stop();
}

bool ConnectionLoop::Start(size_t minThreads, size_t maxThreads) {
    if (running_)
        return true;
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (epoll_ < 0 || wake_ < 0) {
        if (epoll_ >= 0)
            ::close(epoll_);
        if (wake_ >= 0)
            ::close(wake_);
        epoll_ = wake_ = -1;
        return false;
    }
    epoll_event ev{};
    ev.events = EPOLLIN;  // level-triggered and never read: once written, all see it
    ev.data.ptr = nullptr;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &ev);
    {
        std::lock_guard lock(mutex_);
        stopping_ = false;
    }
    maxThreads_ = std::max<size_t>(1, maxThreads);
    {
        std::lock_guard lock(threadsMutex_);
        for (size_t i = 0; i < std::min(std::max<size_t>(1, minThreads), maxThreads_); ++i)
            threads_.emplace_back([this] { Work(); });
    }
    reaper_ = std::thread([this] { Reap(); });
    running_ = true;
    return true;
}

void ConnectionLoop::Adopt(int sock) {
    int flags = ::fcntl(sock, F_GETFL, 0);
    ::fcntl(sock, F_SETFL, flags | O_NONBLOCK);
    auto* c = new Connection();
    c->sock = sock;
    c->left = std::max<size_t>(1, limits_.keepAliveRequests);
    c->since = Clock::now();
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            ::close(sock);
            delete c;
            return;
        }
        // Room first: the connection that has waited longest goes.
        if (open_.load() >= std::max<size_t>(1, limits_.maxWaitingConnections) &&
            !waiting_.empty()) {
            evicted_.fetch_add(1, std::memory_order_relaxed);
            Expire(*waiting_.front(), SHUT_RDWR);
        }
    }
    open_.fetch_add(1);
    Park(*c, EPOLLIN);
}

void ConnectionLoop::Stop() {
    if (!running_)
        return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        while (!waiting_.empty())
            Expire(*waiting_.front(), SHUT_RDWR);
    }
    reaperWake_.notify_all();
    reaper_.join();
    if (open_.load() == 0)
        WakeAll();
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(threadsMutex_);
        threads.swap(threads_);
    }
    for (auto& t : threads)
        t.join();
    ::close(epoll_);
    ::close(wake_);
    epoll_ = wake_ = -1;
    running_ = false;
}

ConnectionLoop::Counts ConnectionLoop::Stats() const {
    Counts c;
    c.answered = answered_.load(std::memory_order_relaxed);
    c.refused = refused_.load(std::memory_order_relaxed);
    c.evicted = evicted_.load(std::memory_order_relaxed);
    c.open = open_.load(std::memory_order_relaxed);
    return c;
}

void ConnectionLoop::Work() {
    for (;;) {
        // A thread preempted in the middle of a request holds it until it runs again,
        // while the others take events for a whole time slice: let it finish first, or
        // its client waits out every other thread's slice.
        if (answering_.load(std::memory_order_relaxed) > 0)
            sched_yield();
        epoll_event ev{};
        inEpoll_.fetch_add(1);
        int n = ::epoll_wait(epoll_, &ev, 1, -1);
        inEpoll_.fetch_sub(1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || ev.data.ptr == nullptr)
            return;  // stopped, every connection closed
        Take(*static_cast<Connection*>(ev.data.ptr));
    }
}

void ConnectionLoop::Take(Connection& c) {
    bool expired = false;
    { std::lock_guard handOver(c.armed); }
    {
        std::lock_guard lock(mutex_);  // from the waiting list to this thread
        if (c.listed) {
            waiting_.erase(c.where);
            c.listed = false;
        }
        expired = c.expired;
        c.expired = false;
    }
    if (expired) {
        // Cut short in the middle of a request: it is told why.
        if (c.expiredHow == SHUT_RD && c.state == Connection::State::Reading)
            Refuse(c, 408);
        else
            Close(c);
        return;
    }
    switch (c.state) {
        case Connection::State::Reading:
            OnReadable(c);
            return;
        case Connection::State::Writing:
            OnWritable(c);
            return;
        case Connection::State::Draining:
            OnDrainable(c);
            return;
    }
}

void ConnectionLoop::Park(Connection& c, uint32_t events) {
    epoll_event ev{};
    ev.events = events | EPOLLONESHOT;
    ev.data.ptr = &c;
    std::unique_lock handOver(c.armed);
    bool stopping = false;
    {
        std::lock_guard lock(mutex_);
        stopping = stopping_;
        if (!stopping) {
            c.where = waiting_.insert(waiting_.end(), &c);
            c.listed = true;
        }
    }
    // Nothing more is read or waited for once stopping: what was answered has been
    // sent as far as the client took it. Closed outside the lock, which the last
    // connection's Close takes to wake the threads.
    if (stopping) {
        handOver.unlock();
        Close(c);
        return;
    }
    int op = c.inSet ? EPOLL_CTL_MOD : EPOLL_CTL_ADD;
    c.inSet = true;
    if (::epoll_ctl(epoll_, op, c.sock, &ev) == 0)
        return;  // its event may already be with another thread, waiting for `armed`
    {
        std::lock_guard lock(mutex_);
        if (c.listed) {
            waiting_.erase(c.where);
            c.listed = false;
        }
    }
    handOver.unlock();
    Close(c);  // never armed, so no other thread has it
}

void ConnectionLoop::Expire(Connection& c, int how) {
    waiting_.erase(c.where);
    c.listed = false;
    c.expired = true;
    c.expiredHow = how;
    // Readable from now on: its event comes to a thread, which sees the mark.
    ::shutdown(c.sock, how);
}

void ConnectionLoop::OnReadable(Connection& c) {
    // Never more than a whole request of the largest size is held for a connection.
    const size_t cap = limits_.maxHeaderBytes + limits_.maxBodyBytes + 1;
    auto& scratch = Scratch();
    for (;;) {
        if (c.in.size() >= cap)
            break;
        size_t room = std::min(scratch.size(), cap - c.in.size());
        ssize_t n = ::recv(c.sock, scratch.data(), room, 0);
        if (n > 0) {
            c.in.append(scratch.data(), static_cast<size_t>(n));
            if (static_cast<size_t>(n) < room)
                break;  // drained for now
            continue;
        }
        if (n == 0) {
            c.peerClosed = true;
            break;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            break;
        Close(c);
        return;
    }
    TakeInput(c);
}

void ConnectionLoop::TakeInput(Connection& c) {
    for (;;) {
        // Empty lines between requests are allowed and mean nothing.
        size_t skip = 0;
        while (skip < c.in.size() && (c.in[skip] == '\r' || c.in[skip] == '\n'))
            ++skip;
        if (skip > 0)
            c.in.erase(0, skip);
        if (c.in.empty()) {
            if (c.peerClosed) {
                Close(c);
                return;
            }
            if (c.reading) {
                c.reading = false;
                c.since = Clock::now();
            }
            Park(c, EPOLLIN);
            return;
        }
        if (!c.reading) {
            c.reading = true;
            c.since = Clock::now();
        }
        Framing f = FrameRequest(c.in, limits_);
        if (f.kind == Framing::Kind::Refuse) {
            Refuse(c, f.status);
            return;
        }
        if (f.kind == Framing::Kind::NeedMore) {
            if (c.peerClosed) {
                Close(c);
                return;
            }
            if (f.expectContinue && !c.continueSent) {
                c.continueSent = true;
                // Tiny, into an empty socket buffer: it goes at once or the client is gone.
                ::send(c.sock, kContinue.data(), kContinue.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
            }
            Park(c, EPOLLIN);
            return;
        }
        Serve(c, f.length, f);
        if (c.closeAfterWrite || !c.out.empty()) {
            StartWriting(c);
            return;
        }
        // Sent: a next request may have come with this one.
    }
}

void ConnectionLoop::Serve(Connection& c, size_t length, const Framing& f) {
    std::string withoutExpect;
    std::string_view request(c.in.data(), length);
    if (f.expectContinue) {
        // Answered already (or the body came without waiting for it): the library
        // would answer it again.
        withoutExpect.assign(c.in, 0, f.expectBegin);
        withoutExpect.append(c.in, f.expectEnd, length - f.expectEnd);
        request = withoutExpect;
    }
    bool last = c.left <= 1 || c.peerClosed;
    bool keep = false;
    answering_.fetch_add(1, std::memory_order_relaxed);
    try {
        keep = answer_(c.sock, request, last, c.out);
    } catch (...) {
        keep = false;
    }
    answering_.fetch_sub(1, std::memory_order_relaxed);
    answered_.fetch_add(1, std::memory_order_relaxed);
    c.in.erase(0, length);
    c.reading = false;
    c.continueSent = false;
    --c.left;
    if (!keep || last)
        c.closeAfterWrite = true;
    c.since = Clock::now();
    switch (SendSome(c.sock, c.out)) {
        case Sent::All:
            break;
        case Sent::Blocked:
            break;  // StartWriting waits for the client to take it
        case Sent::Failed:
            c.out.clear();
            c.closeAfterWrite = true;
            c.drainAfterWrite = false;
            break;
    }
}

void ConnectionLoop::Refuse(Connection& c, int status) {
    refused_.fetch_add(1, std::memory_order_relaxed);
    c.in.clear();
    c.out = refusal_(status);
    c.closeAfterWrite = true;
    c.drainAfterWrite = true;
    StartWriting(c);
}

void ConnectionLoop::StartWriting(Connection& c) {
    c.state = Connection::State::Writing;
    c.since = Clock::now();
    OnWritable(c);
}

void ConnectionLoop::OnWritable(Connection& c) {
    switch (SendSome(c.sock, c.out)) {
        case Sent::Blocked:
            Park(c, EPOLLOUT);
            return;
        case Sent::Failed:
            Close(c);
            return;
        case Sent::All:
            break;
    }
    if (c.closeAfterWrite && c.drainAfterWrite) {
        ::shutdown(c.sock, SHUT_WR);
        c.state = Connection::State::Draining;
        c.since = Clock::now();
        OnDrainable(c);
        return;
    }
    if (c.closeAfterWrite) {
        Close(c);
        return;
    }
    c.state = Connection::State::Reading;
    TakeInput(c);
}

void ConnectionLoop::OnDrainable(Connection& c) {
    // Enough for the rest of a request the client had under way; a flood gets no more.
    constexpr size_t kDrainBytes = 64 * 1024;
    auto& scratch = Scratch();
    for (;;) {
        ssize_t n = ::recv(c.sock, scratch.data(), scratch.size(), 0);
        if (n > 0) {
            c.drained += static_cast<size_t>(n);
            if (c.drained > kDrainBytes)
                break;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            Park(c, EPOLLIN);
            return;
        }
        break;  // the client closed too, or is gone
    }
    Close(c);
}

void ConnectionLoop::Reap() {
    uint64_t lastAnswered = 0;
    const auto request = std::chrono::milliseconds(limits_.requestDeadlineMs);
    const auto idle = std::chrono::milliseconds(limits_.keepAliveMs);
    const auto write = std::chrono::milliseconds(limits_.writeTimeoutMs);
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        auto now = Clock::now();
        // A few at a time: thousands of clients timing out together would otherwise
        // put thousands of events ahead of everyone else's next request.
        int done = 0;
        for (auto it = waiting_.begin(); it != waiting_.end() && done < 32;) {
            Connection& c = **it++;
            int how = -1;
            if (c.state == Connection::State::Writing) {
                if (now - c.since >= write)
                    how = SHUT_RDWR;
            } else if (c.state == Connection::State::Draining) {
                if (now - c.since >= std::chrono::seconds(1))
                    how = SHUT_RDWR;
            } else if (c.reading) {
                if (now - c.since >= request)
                    how = SHUT_RD;  // the way out stays open for the 408
            } else if (now - c.since >= idle) {
                how = SHUT_RDWR;
            }
            if (how >= 0) {
                Expire(c, how);
                ++done;
            }
        }
        lock.unlock();
        GrowIfStuck(lastAnswered);
        lock.lock();
        reaperWake_.wait_for(lock, std::chrono::milliseconds(10));
    }
}

// Every thread busy and not one request answered since the last look: they are all
// held up (a slow database), so one more takes the events.
void ConnectionLoop::GrowIfStuck(uint64_t& lastAnswered) {
    uint64_t answered = answered_.load(std::memory_order_relaxed);
    bool stuck = answered == lastAnswered && inEpoll_.load() == 0 && open_.load() > 0;
    lastAnswered = answered;
    if (!stuck)
        return;
    std::lock_guard lock(threadsMutex_);
    if (threads_.size() < maxThreads_)
        threads_.emplace_back([this] { Work(); });
}

void ConnectionLoop::Close(Connection& c) {
    ::shutdown(c.sock, SHUT_RDWR);
    ::close(c.sock);
    delete &c;
    if (open_.fetch_sub(1) == 1) {
        std::lock_guard lock(mutex_);
        if (stopping_)
            WakeAll();
    }
}

void ConnectionLoop::WakeAll() {
    uint64_t one = 1;
    if (::write(wake_, &one, sizeof one) < 0) {
        // Already written: every thread sees it.
    }
}

}  // namespace velmora::server
