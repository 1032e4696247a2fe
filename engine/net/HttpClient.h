#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

enum class HttpOutcome {
    Ok,            // an answer with a status below 400
    HttpError,     // an answer with a status of 400 or more
    NetworkError,  // no answer: refused, unreachable, DNS, time-out
};

struct HttpResult {
    HttpOutcome outcome = HttpOutcome::NetworkError;
    long status = 0;      // 0 when there was no answer
    std::string body;     // the whole answer body, also for HTTP errors
    HttpHeaders headers;  // answer headers as received (names as sent by the server)
    bool timedOut = false;
    bool tooLarge = false;  // the answer was longer than the request allowed
    std::string error;      // transport error text for network errors

    // Case-insensitive header lookup; empty when absent.
    std::string Header(std::string_view name) const;
};

struct HttpTimeouts {
    double connectSeconds = 3.0;
    double totalSeconds = 3.0;
};

// The longest answer body a request takes unless it says otherwise. A longer answer
// is dropped as it arrives and reported as a network error: no usable answer, and
// nothing a misbehaving server sends can grow the game's memory without bound.
inline constexpr std::size_t kDefaultMaxAnswerBytes = std::size_t{1} << 20;

using HttpCallback = std::function<void(const HttpResult&)>;

// Sees every answer handed to a caller and, in a replay, stands in for the network
// (level recordings). Set on all clients at once.
class HttpTap {
  public:
    virtual ~HttpTap() = default;
    // An answer is about to be handed to its caller.
    virtual void Answered(const std::string& url, const HttpResult& result) {
        (void)url;
        (void)result;
    }
    // The answer to a request instead of the network, or none to send it out; handed
    // over by the first Poll in or after frame `due` (Time::frameCount()).
    virtual std::optional<HttpResult> StandIn(const std::string& url, std::int64_t& due) {
        (void)url;
        (void)due;
        return std::nullopt;
    }
};

// What a request returns. While it lives the callback may run (once); cancelling it
// or letting it go out of scope guarantees the callback never runs, so an owner that
// dies before its answer arrives is never called back.
class HttpRequestToken {
  public:
    HttpRequestToken() = default;
    ~HttpRequestToken() { Cancel(); }
    HttpRequestToken(HttpRequestToken&& other) noexcept : ticket_(std::move(other.ticket_)) {}
    HttpRequestToken& operator=(HttpRequestToken&& other) noexcept;
    HttpRequestToken(const HttpRequestToken&) = delete;
    HttpRequestToken& operator=(const HttpRequestToken&) = delete;

    void Cancel();
    // True from the request until its callback has run or it was cancelled.
    bool Pending() const;

    struct Ticket {
        bool cancelled = false;
        bool done = false;
    };

  private:
    friend class HttpClient;
    explicit HttpRequestToken(std::shared_ptr<Ticket> ticket) : ticket_(std::move(ticket)) {}
    std::shared_ptr<Ticket> ticket_;
};

// Asynchronous HTTP on libcurl's multi interface. Nothing here blocks: Poll(), called
// once a frame by the frame loop, moves the transfers on and runs the callbacks of the
// finished ones on the calling thread. Not thread-safe; one client per loop.
class HttpClient {
  public:
    HttpClient();
    ~HttpClient();  // drops every transfer still in flight without calling back
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // `maxAnswerBytes`: the longest answer body this request accepts (after any
    // content decoding).
    [[nodiscard]] HttpRequestToken Post(const std::string& url, std::string body,
                                        const HttpHeaders& headers, HttpTimeouts timeouts,
                                        HttpCallback callback,
                                        std::size_t maxAnswerBytes = kDefaultMaxAnswerBytes);
    [[nodiscard]] HttpRequestToken Get(const std::string& url, const HttpHeaders& headers,
                                       HttpTimeouts timeouts, HttpCallback callback,
                                       std::size_t maxAnswerBytes = kDefaultMaxAnswerBytes);

    void Poll();
    static void SetTap(HttpTap* tap);

    // Blocks until one of the transfers has something to do or `maxSeconds` passed,
    // then returns without running callbacks. For tests and tools that drive the
    // client outside a frame loop; the game never blocks its frame on it.
    void Wait(double maxSeconds);

    // Transfers started and not yet delivered or dropped.
    int InFlight() const;

  private:
    struct Transfer;
    // A request the tap answers: no network.
    bool StoodIn(std::unique_ptr<Transfer>& transfer, HttpRequestToken& token);
    HttpRequestToken Start(std::unique_ptr<Transfer> transfer, const HttpHeaders& headers,
                           HttpTimeouts timeouts, std::size_t maxAnswerBytes);
    void Remove(Transfer* transfer);

    void* multi_ = nullptr;
    std::vector<std::unique_ptr<Transfer>> transfers_;
};

}  // namespace velmora
