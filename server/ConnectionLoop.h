#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace velmora::server {

// What a connection may cost before it is answered or dropped.
struct ConnectionLimits {
    // From the first byte of a request to its last; a client slower than that is
    // answered 408 and closed.
    int requestDeadlineMs = 10000;
    // The request line and headers together, and how many lines they may take.
    size_t maxHeaderBytes = 8 * 1024;
    size_t maxHeaderLines = 64;
    size_t maxBodyBytes = 16 * 1024;
    // A connection is closed after this many requests or this long without one.
    int keepAliveMs = 5000;
    size_t keepAliveRequests = 1000;
    // Connections open at once; past this, the one that has waited longest for its
    // next request (or in the middle of one) is closed to make room.
    size_t maxWaitingConnections = 10000;
    // A reply the client does not take within this long is dropped with its connection.
    int writeTimeoutMs = 5000;
};

// Where one request ends in the bytes received so far.
struct Framing {
    enum class Kind { NeedMore, Complete, Refuse };
    Kind kind = Kind::NeedMore;
    size_t length = 0;  // Complete: the request's bytes, headers and body
    int status = 0;     // Refuse: the HTTP status to answer with before closing
    // The client waits for "100 Continue" before it sends the body; the loop answers
    // it itself, so the line [expectBegin, expectEnd) is left out of what a worker sees.
    bool expectContinue = false;
    size_t expectBegin = 0;
    size_t expectEnd = 0;
};

// Frames the request at the start of `bytes` (leading empty lines already dropped).
// Only sized bodies are taken (Transfer-Encoding is refused with 411), and bodies
// are never decoded here, so any Content-Encoding but "identity" is refused with 415.
Framing FrameRequest(std::string_view bytes, const ConnectionLimits& limits);

// The server's connection loop. Every connection waits in one epoll set between its
// requests, and a pool of threads takes the events: the thread that takes one reads
// what has come without ever waiting for more, and answers the request itself once it
// is whole (often without a thread switch); a part of a request is kept and the
// connection goes back to the set. So a slow or silent client costs a little memory
// and no thread. A connection belongs to the one thread handling its event, or, while
// it waits, to no thread: the hand-over is the waiting list under `mutex_`, which the
// thread taking an event locks first. A reaper thread watches the deadlines and closes
// nothing itself: it marks a waiting connection and shuts its socket down, and the
// event that follows goes to a thread like any other.
class ConnectionLoop {
  public:
    // Answers one whole request (as framed above) on socket `sock`, appending the
    // reply's bytes to `reply`. False: close the connection once the reply is sent.
    using Answer =
        std::function<bool(int sock, std::string_view request, bool last, std::string& reply)>;
    // The whole reply (status line to body) the loop sends for a refusal it makes.
    using RefusalText = std::function<std::string(int status)>;

    ConnectionLoop(ConnectionLimits limits, Answer answer, RefusalText refusal);
    ~ConnectionLoop();  // stops

    // Starts `minThreads` threads. When every one is held up (a slow database) and none
    // has answered for 10 ms while connections are open, another is added, up to
    // `maxThreads`. Busyness alone adds none: threads beyond what the cores run only
    // take turns in the middle of requests.
    bool Start(size_t minThreads, size_t maxThreads);
    // Takes over an accepted socket, from any thread; closes it when stopping.
    void Adopt(int sock);
    // Closes waiting connections, lets requests under way be answered, joins every
    // thread. Safe to call more than once.
    void Stop();

    struct Counts {
        uint64_t answered = 0;
        uint64_t refused = 0;  // requests the loop refused itself (caps, deadline)
        uint64_t evicted = 0;  // waiting connections closed to make room
        size_t open = 0;
    };
    Counts Stats() const;

  private:
    struct Connection;
    using Clock = std::chrono::steady_clock;

    void Work();
    void Reap();
    void Take(Connection& c);
    void OnReadable(Connection& c);
    void OnWritable(Connection& c);
    void OnDrainable(Connection& c);
    void TakeInput(Connection& c);
    void Serve(Connection& c, size_t length, const Framing& f);
    void Refuse(Connection& c, int status);
    void StartWriting(Connection& c);
    // Back to the set (and the waiting list) until its next event.
    void Park(Connection& c, uint32_t events);
    // Under mutex_: a waiting connection is handed, as an event, to the thread that
    // closes it (`how`: SHUT_RD keeps the way out for a 408).
    void Expire(Connection& c, int how);
    void Close(Connection& c);
    void GrowIfStuck(uint64_t& lastAnswered);
    void WakeAll();

    ConnectionLimits limits_;
    Answer answer_;
    RefusalText refusal_;
    int epoll_ = -1;
    int wake_ = -1;
    size_t maxThreads_ = 1;
    bool running_ = false;

    std::mutex mutex_;
    std::list<Connection*> waiting_;  // waiting in the set, least recently active first
    bool stopping_ = true;            // until started
    std::condition_variable reaperWake_;
    std::thread reaper_;

    std::mutex threadsMutex_;
    std::vector<std::thread> threads_;

    std::atomic<size_t> open_{0};
    std::atomic<size_t> inEpoll_{0};  // threads waiting for an event
    std::atomic<int> answering_{0};   // threads in the middle of a request
    std::atomic<uint64_t> answered_{0};
    std::atomic<uint64_t> refused_{0};
    std::atomic<uint64_t> evicted_{0};
};

}  // namespace velmora::server
