/*
 * Runs HTTP requests on one curl multi handle per client, or takes their answers from a tap
 * without using the network. Post and Get build a Transfer that owns everything curl points into,
 * and Start configures and queues it. Poll drops cancelled transfers, lets curl work, gathers what
 * has finished and only then runs the callbacks. Token and Transfer share a Ticket: a cancel
 * reaches Poll through it, and a delivery reaches Pending().
 */
#include "engine/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace velmora {

namespace {

// curl_global_init has to come before any other curl use; the once flag lets every client
// constructor ask for it.
void GlobalInitOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values other than EOF, and a plain char above
               // 127 can be negative, hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// curl takes 0 as "no limit" for the whole transfer and as its own long default for connecting. A
// tiny positive time must therefore not truncate to 0: 0.0004 s is 0.4 ms and becomes 1.
long ToMillis(double seconds) {
    return seconds <= 0 ? 0 : std::max(1L, static_cast<long>(seconds * 1000.0));
}

}  // namespace

// The first match in order of arrival wins, so of a header sent twice only the first value is
// returned; read `headers` directly for the others.
std::string HttpResult::Header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (EqualsIgnoreCase(key, name))
            return value;
    return {};
}

// Taking over another token cancels the request this one held, so reusing a member token drops its
// older request. Without the self check, a self-move would cancel its own request.
HttpRequestToken& HttpRequestToken::operator=(HttpRequestToken&& other) noexcept {
    if (this != &other) {
        Cancel();
        ticket_ = std::move(other.ticket_);
    }
    return *this;
}

void HttpRequestToken::Cancel() {
    if (ticket_)
        ticket_->cancelled = true;
    ticket_.reset();
}

bool HttpRequestToken::Pending() const {
    return ticket_ && !ticket_->cancelled && !ticket_->done;
}

// One request from start to delivery. curl holds raw pointers to this object and its members, so
// it lives on the heap: moving the unique_ptr between lists leaves its address unchanged.
struct HttpClient::Transfer {
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    std::string url;
    std::string requestBody;  // curl reads it in place, so it must outlive the transfer
    std::string responseBody;
    std::size_t maxAnswerBytes = kDefaultMaxAnswerBytes;
    bool tooLarge = false;
    HttpHeaders responseHeaders;
    char errorText[CURL_ERROR_SIZE] = {};
    HttpCallback callback;
    std::string startError;  // set when the multi handle refused the transfer
    std::shared_ptr<HttpRequestToken::Ticket> ticket;
    std::optional<HttpResult> stoodIn;  // the tap's answer, from frame `due`
    std::int64_t due = 0;

    // The handle goes first because it still refers to the header list. A handle that was added to
    // the multi must have been removed from it before this runs.
    ~Transfer() {
        if (easy)
            curl_easy_cleanup(easy);
        if (headerList)
            curl_slist_free_all(headerList);
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        const size_t n = size * count;
        // The body never grows past the cap, so the subtraction cannot wrap, as adding the sizes
        // might. With a cap of 1000 and 900 bytes held, a chunk of 200 exceeds the 100 left and is
        // refused whole.
        if (n > t->maxAnswerBytes - t->responseBody.size()) {
            // Anything but n ends the transfer with a write error.
            t->tooLarge = true;
            return 0;
        }
        t->responseBody.append(data, n);
        return n;
    }

    // Called once per header line. Only the first colon splits, so "X-Time: 10:20" keeps "10:20"
    // as its value, and the blank line that ends the headers has no colon and is skipped.
    // Returning less than the full length would make curl abort the transfer.
    static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        std::string_view line(data, size * count);
        // A new status line (after a 100 Continue) starts a fresh set of headers.
        if (line.starts_with("HTTP/")) {
            t->responseHeaders.clear();
        } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
            t->responseHeaders.emplace_back(std::string(Trim(line.substr(0, colon))),
                                            std::string(Trim(line.substr(colon + 1))));
        }
        return size * count;
    }
};

HttpClient::HttpClient() {
    GlobalInitOnce();
    multi_ = curl_multi_init();
}

HttpClient::~HttpClient() {
    auto* multi = static_cast<CURLM*>(multi_);
    // Handles must leave the multi before they are cleaned up, and the multi itself goes last.
    // Transfers with a start error were never added, and stood-in ones have no handle.
    for (auto& t : transfers_)
        if (t->startError.empty() && t->easy)
            curl_multi_remove_handle(multi, t->easy);
    transfers_.clear();
    curl_multi_cleanup(multi);
}

// Not owned: whoever sets a tap must keep it alive until SetTap replaces it or clears it with
// nullptr.
static HttpTap* gTap = nullptr;  // one for every client

void HttpClient::SetTap(HttpTap* tap) {
    gTap = tap;
}

// On true, ownership of `t` has moved into the list and `token` is set; on false both are
// untouched and the caller goes on to the network. `due` starts as the current frame and the tap
// may raise it: asked in frame 100 with `due` set to 103, the answer waits for the first Poll in
// frame 103 or later.
bool HttpClient::StoodIn(std::unique_ptr<Transfer>& t, HttpRequestToken& token) {
    if (!gTap)
        return false;
    std::int64_t due = Time::frameCount();
    std::optional<HttpResult> answer = gTap->StandIn(t->url, due);
    if (!answer)
        return false;
    t->stoodIn = std::move(answer);
    t->due = due;
    auto ticket = std::make_shared<HttpRequestToken::Ticket>();
    t->ticket = ticket;
    transfers_.push_back(std::move(t));
    token = HttpRequestToken(ticket);
    return true;
}

HttpRequestToken HttpClient::Post(const std::string& url, std::string body,
                                  const HttpHeaders& headers, HttpTimeouts timeouts,
                                  HttpCallback callback, std::size_t maxAnswerBytes) {
    auto t = std::make_unique<Transfer>();
    t->url = url;
    t->requestBody = std::move(body);
    t->callback = std::move(callback);
    if (HttpRequestToken token; StoodIn(t, token))
        return token;
    t->easy = curl_easy_init();
    curl_easy_setopt(t->easy, CURLOPT_POST, 1L);
    curl_easy_setopt(t->easy, CURLOPT_POSTFIELDS, t->requestBody.data());
    // The explicit size lets the body contain zero bytes; without it curl would measure the body
    // with strlen.
    curl_easy_setopt(t->easy, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(t->requestBody.size()));
    return Start(std::move(t), headers, timeouts, maxAnswerBytes);
}

HttpRequestToken HttpClient::Get(const std::string& url, const HttpHeaders& headers,
                                 HttpTimeouts timeouts, HttpCallback callback,
                                 std::size_t maxAnswerBytes) {
    auto t = std::make_unique<Transfer>();
    t->url = url;
    t->callback = std::move(callback);
    if (HttpRequestToken token; StoodIn(t, token))
        return token;
    t->easy = curl_easy_init();
    curl_easy_setopt(t->easy, CURLOPT_HTTPGET, 1L);
    return Start(std::move(t), headers, timeouts, maxAnswerBytes);
}

HttpRequestToken HttpClient::Start(std::unique_ptr<Transfer> t, const HttpHeaders& headers,
                                   HttpTimeouts timeouts, std::size_t maxAnswerBytes) {
    CURL* easy = t->easy;
    t->maxAnswerBytes = maxAnswerBytes;
    // An announced length over the cap fails before the body is read at all; the
    // write callback catches the rest (no length, chunked, decoded larger).
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxAnswerBytes));
    curl_easy_setopt(easy, CURLOPT_URL, t->url.c_str());
    // Signals would be raised on the game thread for DNS time-outs.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, ToMillis(timeouts.connectSeconds));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, ToMillis(timeouts.totalSeconds));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorText);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, t.get());
    // Any other scheme, such as file, is refused by curl and reported as a network error.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");

    // curl would otherwise add "Expect: 100-continue" to larger POSTs and wait for it.
    t->headerList = curl_slist_append(t->headerList, "Expect:");
    // curl_slist_append copies the text, so the temporary string may go, but curl does not copy
    // the list itself: it stays with the Transfer until the handle is cleaned up.
    for (const auto& [name, value] : headers)
        t->headerList = curl_slist_append(t->headerList, (name + ": " + value).c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t->headerList);

    t->ticket = std::make_shared<HttpRequestToken::Ticket>();
    HttpRequestToken token(t->ticket);
    CURLMcode added = curl_multi_add_handle(static_cast<CURLM*>(multi_), easy);
    if (added != CURLM_OK) {
        // Reported at the next Poll like any other network failure, never from here:
        // callers expect their callback after they have stored the token.
        t->startError = std::string("could not start: ") + curl_multi_strerror(added);
        Log::Error("HTTP request " + t->startError);
    }
    transfers_.push_back(std::move(t));
    return token;
}

// Destroys the transfer, so the pointer is dead afterwards. The handle is taken off the multi
// first, if it was ever added.
void HttpClient::Remove(Transfer* transfer) {
    if (transfer->startError.empty() && transfer->easy)
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), transfer->easy);
    std::erase_if(transfers_, [transfer](const auto& t) { return t.get() == transfer; });
}

void HttpClient::Poll() {
    auto* multi = static_cast<CURLM*>(multi_);

    // Cancelled transfers go first so their sockets are not kept busy.
    for (size_t i = 0; i < transfers_.size();) {
        if (transfers_[i]->ticket->cancelled)
            Remove(transfers_[i].get());
        else
            ++i;
    }

    int running = 0;
    curl_multi_perform(multi, &running);

    // Collect every finished transfer before calling anyone back: a callback may start
    // or cancel requests, which changes the multi handle and our list.
    std::vector<std::pair<std::unique_ptr<Transfer>, HttpResult>> finished;
    // Takes out the transfers curl will never report: stood-in answers that are due and requests
    // that could not start. Moving one out leaves a null entry behind, so it is erased at once,
    // before anything looks at the list again.
    for (size_t i = 0; i < transfers_.size();) {
        if (transfers_[i]->stoodIn && transfers_[i]->due <= Time::frameCount()) {
            HttpResult result = std::move(*transfers_[i]->stoodIn);
            finished.emplace_back(std::move(transfers_[i]), std::move(result));
            transfers_.erase(transfers_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (transfers_[i]->startError.empty()) {
            ++i;
            continue;
        }
        HttpResult result;
        result.error = transfers_[i]->startError;
        finished.emplace_back(std::move(transfers_[i]), std::move(result));
        transfers_.erase(transfers_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
        if (msg->msg != CURLMSG_DONE)
            continue;
        // Both values are copied out now because curl_multi_remove_handle below invalidates `msg`.
        CURL* easy = msg->easy_handle;
        CURLcode code = msg->data.result;
        auto it = std::find_if(transfers_.begin(), transfers_.end(),
                               [easy](const auto& t) { return t->easy == easy; });
        if (it == transfers_.end())
            continue;

        HttpResult result;
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        // Set for failures too: a transfer that breaks off after its status line can report 200
        // together with NetworkError, so callers should test `outcome` first.
        result.status = status;
        if (code == CURLE_OK) {
            // Redirects are not followed, as curl's default stands, so a 302 arrives here as Ok
            // with its own headers.
            result.outcome = status >= 400 ? HttpOutcome::HttpError : HttpOutcome::Ok;
            result.body = std::move((*it)->responseBody);
            result.headers = std::move((*it)->responseHeaders);
        } else if ((*it)->tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            result.outcome = HttpOutcome::NetworkError;
            result.tooLarge = true;
            result.error =
                "answer longer than " + std::to_string((*it)->maxAnswerBytes) + " bytes; dropped";
        } else {
            result.outcome = HttpOutcome::NetworkError;
            result.timedOut = code == CURLE_OPERATION_TIMEDOUT;
            result.error = (*it)->errorText[0] ? (*it)->errorText : curl_easy_strerror(code);
        }
        curl_multi_remove_handle(multi, easy);
        finished.emplace_back(std::move(*it), std::move(result));
        transfers_.erase(it);
    }

    // `finished` owns these transfers now, so callbacks can start requests, which go into
    // transfers_ and wait for a later Poll, or cancel others. The ticket is checked again here
    // because an earlier callback in this loop may have cancelled a later one.
    for (auto& [transfer, result] : finished) {
        auto& ticket = *transfer->ticket;
        if (ticket.cancelled)
            continue;
        // Set before the callback, so Pending() is already false inside it.
        ticket.done = true;
        if (gTap)
            gTap->Answered(transfer->url, result);
        if (transfer->callback)
            transfer->callback(result);
    }
}

// Only waits; a Poll must follow to move data and deliver answers. curl_multi_poll sleeps for the
// full time even when there is nothing to watch, so a loop around it does not spin.
void HttpClient::Wait(double maxSeconds) {
    int ms = static_cast<int>(ToMillis(maxSeconds));
    curl_multi_poll(static_cast<CURLM*>(multi_), nullptr, 0, ms, nullptr);
}

// Cancelled transfers stay in the list until the next Poll, so they are left out of the count.
int HttpClient::InFlight() const {
    return static_cast<int>(std::count_if(transfers_.begin(), transfers_.end(),
                                          [](const auto& t) { return !t->ticket->cancelled; }));
}

}  // namespace velmora
