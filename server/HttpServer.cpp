/*
 * Turns one complete HTTP request held in memory into the bytes of its reply, and tells the
 * connection loop whether the connection may carry another. Accepted sockets go from the library's
 * accept thread to the loop, whose workers call Answer. A simple POST is parsed by hand, given to
 * the handler and written out directly; the rest runs through the library's request processing,
 * and both paths append to the same reply string. Workers share the handler and token header name
 * without a lock, so set them before the loop starts; a mutex guards the last compressed body.
 */
#include "server/HttpServer.h"

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <optional>
#include <utility>

namespace velmora::server {

// process_request, svr_sock_ and the Stream interface are the library's internals,
// which change between its series: moving to another one means reading them again.
static_assert(std::string_view(CPPHTTPLIB_VERSION).starts_with("0.11."),
              "the connection loop is written against cpp-httplib 0.11");

namespace {

// One request in memory as the library reads it, the reply gathered for one send.
class RequestStream final : public httplib::Stream {
  public:
    // Borrows both the request bytes and the reply string, so they must outlive the stream.
    RequestStream(int sock, std::string_view request, std::string& reply)
        : sock_(sock), in_(request), out_(reply) {}

    bool is_readable() const override { return pos_ < in_.size(); }
    bool is_writable() const override { return true; }
    // Hands out at most what is left and returns 0 at the end, which the library takes as the end
    // of the input. Reads of 8 from a 10-byte request give 8, 2, then 0.
    ssize_t read(char* ptr, size_t size) override {
        size_t n = std::min(size, in_.size() - pos_);
        std::memcpy(ptr, in_.data() + pos_, n);
        pos_ += n;
        return static_cast<ssize_t>(n);
    }
    // Appending cannot stop halfway, so the full size is reported and the library has no partial
    // write to retry.
    ssize_t write(const char* ptr, size_t size) override {
        out_.append(ptr, size);
        return static_cast<ssize_t>(size);
    }
    // The address is looked up when first asked for and then kept, so a request that never needs
    // it costs no system call.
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

  private:
    // Numeric host and port, as the library's own stream gives them.
    using NameFn = int (*)(int, sockaddr*, socklen_t*);
    // `name` is getpeername or getsockname, which share a signature. A failed lookup or a family
    // other than IPv4 and IPv6 gives an empty host and port 0; if only the conversion to text
    // fails, the port is still given.
    std::pair<std::string, int> AddressOf(NameFn name) const {
        std::pair<std::string, int> out{"", 0};
        if (sock_ < 0)
            return out;
        sockaddr_storage addr{};
        socklen_t length = sizeof addr;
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

    int sock_;
    std::string_view in_;
    size_t pos_ = 0;
    std::string& out_;
    // Mutable because the library asks through const methods, which fill these on first use.
    mutable std::optional<std::pair<std::string, int>> remote_;
    mutable std::optional<std::pair<std::string, int>> local_;
};

// A status outside the list gets "Error"; clients go by the number, and the phrase is only for
// people.
const char* Reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 204:
            return "No Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 304:
            return "Not Modified";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 409:
            return "Conflict";
        case 410:
            return "Gone";
        case 429:
            return "Too Many Requests";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        case 400:
            return "Bad Request";
        case 408:
            return "Request Timeout";
        case 411:
            return "Length Required";
        case 413:
            return "Payload Too Large";
        case 415:
            return "Unsupported Media Type";
        case 417:
            return "Expectation Failed";
        case 431:
            return "Request Header Fields Too Large";
        default:
            return "Error";
    }
}

// ASCII only and independent of the locale, as header names need.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

// SameName folds both sides, so the prefix matches in either case.
bool StartsWithNoCase(std::string_view text, std::string_view lower) {
    return text.size() >= lower.size() && SameName(text.substr(0, lower.size()), lower);
}

// Percent-decoding leaves these characters as they are. '%' and '+' are not among them, so text
// that needs decoding goes to the library.
bool IsUnreserved(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// name=value pairs of unreserved characters: what the library would decode to itself.
bool IsPlainQuery(std::string_view query) {
    if (query.empty())
        return true;
    size_t begin = 0;
    for (;;) {
        size_t end = query.find('&', begin);
        std::string_view pair = query.substr(
            begin, end == std::string_view::npos ? std::string_view::npos : end - begin);
        size_t eq = pair.find('=');
        // A pair needs a name and exactly one '='. "t=1" and "t=" pass; "t", "=1", "t=1=2" and
        // "t=1&" (its last pair is empty) do not.
        if (eq == 0 || eq == std::string_view::npos ||
            pair.find('=', eq + 1) != std::string_view::npos)
            return false;
        for (char c : pair)
            if (c != '=' && !IsUnreserved(c))
                return false;
        if (end == std::string_view::npos)
            return true;
        begin = end + 1;
    }
}

// Headers that change nothing about the answer to a plain POST.
bool IsIgnorable(std::string_view name) {
    // This is a list of what may be skipped, so an unfamiliar header, Transfer-Encoding or Expect
    // for instance, sends the request to the library. Add a name only if the library's answer does
    // not depend on it.
    return SameName(name, "user-agent") || SameName(name, "accept") ||
           SameName(name, "accept-language") || SameName(name, "cache-control") ||
           SameName(name, "pragma");
}

// Below this a reply goes uncompressed: a login's answer would barely shrink, and
// compressing it would cost more than sending it.
constexpr size_t kGzipFrom = 1024;

// Apart from the text types these are exact matches: "text/html; charset=utf-8" is compressed,
// "application/json; charset=utf-8" is not.
bool CompressibleType(std::string_view type) {
    return (type.starts_with("text/") && type != "text/event-stream") ||
           type == "application/json" || type == "application/javascript" ||
           type == "application/xml" || type == "image/svg+xml" || type == "application/xhtml+xml";
}

std::optional<std::string> Gzip(const std::string& body) {
    z_stream z{};
    // 15 is the largest window; adding 16 makes zlib write a gzip header and trailer instead of
    // its own format, to match "Content-Encoding: gzip".
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    // deflateBound gives the worst-case size, so a single deflate call with Z_FINISH can complete
    // without a loop that grows the buffer.
    std::string out(deflateBound(&z, static_cast<uLong>(body.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
    z.avail_in = static_cast<uInt>(body.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&z, Z_FINISH);
    // What was written is the buffer less the room left: 1100 bytes with 800 still free means 300.
    size_t written = out.size() - z.avail_out;
    // Released before the result is checked, so the failing path frees zlib's state too.
    deflateEnd(&z);
    if (rc != Z_STREAM_END)
        return std::nullopt;
    out.resize(written);
    return out;
}

}  // namespace

// False means "not plain", not "malformed": the caller then gives the same bytes to the library,
// which decides. When in doubt, a check here should therefore return false. `out` may be partly
// filled by then and must not be used.
bool ParsePlainPost(std::string_view in, std::string_view tokenHeader, PlainPost& out) {
    out = PlainPost{};
    constexpr std::string_view kMethod = "POST ";
    constexpr std::string_view kVersion = " HTTP/1.1";
    size_t eol = in.find("\r\n");
    if (eol == std::string_view::npos)
        return false;
    std::string_view line = in.substr(0, eol);
    // The length test keeps prefix and suffix from sharing a space. "POST HTTP/1.1" passes both
    // other tests, but 13 - 5 - 9 would wrap below zero in the substr that follows. The shortest
    // line accepted is "POST / HTTP/1.1", 15 characters, so target[0] exists.
    if (!line.starts_with(kMethod) || !line.ends_with(kVersion) ||
        line.size() < kMethod.size() + kVersion.size() + 1)
        return false;
    std::string_view target =
        line.substr(kMethod.size(), line.size() - kMethod.size() - kVersion.size());
    if (target[0] != '/')
        return false;
    size_t question = target.find('?');
    out.path = target.substr(0, question);
    if (question != std::string_view::npos)
        out.query = target.substr(question + 1);
    for (char c : out.path)
        if (c != '/' && !IsUnreserved(c))
            return false;
    if (!IsPlainQuery(out.query))
        return false;

    bool haveLength = false, haveHost = false, haveToken = false, haveType = false,
         haveConnection = false, haveEncoding = false;
    uint64_t length = 0;
    size_t pos = eol + 2;
    for (;;) {
        size_t end = in.find("\r\n", pos);
        if (end == std::string_view::npos)
            return false;
        std::string_view header = in.substr(pos, end - pos);
        pos = end + 2;
        // The empty line ends the headers and leaves `pos` on the first byte of the body.
        if (header.empty())
            break;
        size_t colon = header.find(':');
        if (colon == std::string_view::npos || colon == 0)
            return false;
        std::string_view name = header.substr(0, colon);
        std::string_view value = header.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
            value.remove_prefix(1);
        // What the library would trim, decode or cut short (it hands values on as C
        // strings, so a NUL ends one) is left to it.
        if (value.empty() || value.back() == ' ' || value.back() == '\t' ||
            value.find('%') != std::string_view::npos ||
            std::any_of(value.begin(), value.end(), [](char c) {
                // The cast matters where char is signed: bytes from 0x80 up would be negative
                // there and count as control characters.
                return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f;
            }))
            return false;
        // True the first time only. A repeated header sends the request to the library, so no
        // choice between two values is made here.
        auto once = [](bool& seen) { return !std::exchange(seen, true); };
        if (SameName(name, "content-length")) {
            auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), length);
            // The number must fill the whole value: "12abc" and "12, 12" stop early, and a value
            // too large for 64 bits sets `ec`.
            if (!once(haveLength) || ec != std::errc() || p != value.data() + value.size())
                return false;
        } else if (SameName(name, "host")) {
            if (!once(haveHost))
                return false;
            out.host = value;
        } else if (!tokenHeader.empty() && SameName(name, tokenHeader)) {
            if (!once(haveToken))
                return false;
            out.token = value;
        } else if (SameName(name, "content-type")) {
            // The library reads form and multipart bodies into parameters of its own.
            if (!once(haveType) || StartsWithNoCase(value, "application/x-www-form-urlencoded") ||
                StartsWithNoCase(value, "multipart/form-data"))
                return false;
        } else if (SameName(name, "connection")) {
            if (!once(haveConnection))
                return false;
            // Only lower-case "close" is taken here, while "keep-alive" matches in any case;
            // "Close" or a list of options goes to the library.
            if (value == "close")
                out.close = true;
            else if (!SameName(value, "keep-alive"))
                return false;
        } else if (SameName(name, "accept-encoding")) {
            if (!once(haveEncoding))
                return false;
            out.acceptsGzip = value.find("gzip") != std::string_view::npos;
        } else if (!IsIgnorable(name)) {
            return false;
        }
    }
    // The body must be exactly as long as announced. With "Content-Length: 2", "{}" passes, while
    // one byte more or fewer leaves the request to the library.
    if (!haveLength || in.size() - pos != length)
        return false;
    out.body = in.substr(pos);
    return true;
}

// Appends to `out` without clearing it. `gzipped`, when not null, replaces the reply's body, and
// Content-Length counts the bytes really sent.
void AppendPlainReply(std::string& out, const PlainReply& reply, std::string_view tokenHeader,
                      bool close, int keepAliveSeconds, size_t keepAliveMax,
                      const std::string* gzipped) {
    const std::string& body = gzipped ? *gzipped : reply.body;
    // Room for the 20 digits of the largest 64-bit number, so to_chars cannot run out and `ec`
    // needs no check.
    char number[24];
    auto put = [&](auto n) {
        auto [end, ec] = std::to_chars(number, number + sizeof number, n);
        out.append(number, end);
    };
    // 160 is an estimate for the status line and headers; a longer reply still fits, at the cost
    // of another allocation.
    out.reserve(out.size() + 160 + body.size() + reply.token.size());
    out += "HTTP/1.1 ";
    put(reply.status);
    out += ' ';
    out += Reason(reply.status);
    out += "\r\n";
    // In the order the library writes them: by name, ignoring case.
    if (close)
        out += "Connection: close\r\n";
    if (gzipped)
        out += "Content-Encoding: gzip\r\n";
    out += "Content-Length: ";
    put(body.size());
    out += "\r\nContent-Type: ";
    out += reply.contentType;
    out += "\r\n";
    if (!close) {
        out += "Keep-Alive: timeout=";
        put(keepAliveSeconds);
        out += ", max=";
        put(keepAliveMax);
        out += "\r\n";
    }
    // A line break inside the token would end this header and begin another, so such a token is
    // left out altogether.
    if (!reply.token.empty() && reply.token.find_first_of("\r\n") == std::string::npos) {
        out += tokenHeader;
        out += ": ";
        out += reply.token;
        out += "\r\n";
    }
    out += "\r\n";
    out += body;
}

// The connection closes after a refusal: the request may not have been read to its end, so where a
// next one would begin is unknown.
std::string RefusalResponse(int status, std::string_view body) {
    std::string out =
        "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) +
        "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\nConnection: close\r\n\r\n";
    out.append(body);
    return out;
}

// Stops any earlier loop before replacing it, because that loop's callbacks use this object as
// well.
bool HttpServer::StartLoop(const ConnectionLimits& limits, size_t minThreads, size_t maxThreads,
                           std::function<std::string(int& status)> refusalBody) {
    StopLoop();
    loop_ = std::make_unique<ConnectionLoop>(
        limits,
        [this](int sock, std::string_view request, bool last, std::string& reply) {
            return Answer(sock, request, last, reply);
        },
        [refusalBody = std::move(refusalBody)](int status) {
            // The body comes first because refusalBody may change `status`: GameServer turns 413
            // into 400, and the status line must carry the new number.
            std::string body = refusalBody(status);
            return RefusalResponse(status, body);
        });
    WarmUp();
    return loop_->Start(minThreads, maxThreads);
}

// Under ThreadSanitizer only: the library is not instrumented, and the fast path of its
// function-local statics (made on first use) reads as a race between the first two
// workers. One request answered here first, before any worker starts, makes them.
void HttpServer::WarmUp() {
#if defined(__SANITIZE_THREAD__)
    std::string reply;
    // With a plain handler set, this request takes the hand-written path and the GET below the
    // library's, so both are run once. Socket -1 makes address lookups return empty.
    Answer(-1, "POST /?t=0 HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\n{}", true, reply);
    Answer(-1, "GET / HTTP/1.1\r\nHost: x\r\n\r\n", true, reply);
#endif
}

// Does nothing before the first start. The loop object is kept, so Stats can still ask it
// afterwards. Stop accepting before calling this, as GameServer does by joining its accept thread,
// so that no new socket is handed to a stopped loop.
void HttpServer::StopLoop() {
    if (loop_)
        loop_->Stop();
}

void HttpServer::SetPlainPost(std::string tokenHeader, PlainHandler handler) {
    plainToken_ = std::move(tokenHeader);
    plain_ = std::move(handler);
}

// Remembers one body and its compressed form, which pays off when the same large answer goes out
// repeatedly: bodies A, A, B, A compress three times. Null means compression failed, and the
// caller then sends the plain body.
std::shared_ptr<const std::string> HttpServer::Gzipped(const std::string& body) {
    {
        std::lock_guard lock(gzipMutex_);
        if (gzipPacked_ && gzipPlain_ == body)
            return gzipPacked_;
    }
    // Done outside the lock so that other workers need not wait. Two may compress the same body at
    // once; both results are valid and the later one stays.
    auto packed = Gzip(body);
    if (!packed)
        return nullptr;
    auto shared = std::make_shared<const std::string>(std::move(*packed));
    std::lock_guard lock(gzipMutex_);
    // Both halves change under one lock, so a lookup cannot pair a body with another's bytes. A
    // worker still sending the old result holds its own shared_ptr to it.
    gzipPlain_ = body;
    gzipPacked_ = shared;
    return shared;
}

bool HttpServer::AnswerPlain(const PlainPost& post, bool last, std::string& reply) {
    PlainReply answer = plain_(post);
    std::shared_ptr<const std::string> gzipped;
    // A body of 1023 bytes goes out as it is, one of 1024 may be compressed.
    if (post.acceptsGzip && answer.body.size() >= kGzipFrom && CompressibleType(answer.contentType))
        gzipped = Gzipped(answer.body);
    bool close = last || post.close;
    AppendPlainReply(reply, answer, plainToken_, close, static_cast<int>(keep_alive_timeout_sec_),
                     keep_alive_max_count_, gzipped.get());
    // The library's stop() invalidates svr_sock_, so once the server is stopping a connection ends
    // after its current reply.
    return !close && svr_sock_ != INVALID_SOCKET;
}

// Returns true when the connection may stay open. A failed plain parse has written nothing to
// `reply`, so the library starts from a clean string with the full request.
bool HttpServer::Answer(int sock, std::string_view request, bool last, std::string& reply) {
    if (plain_) {
        PlainPost post;
        if (ParsePlainPost(request, plainToken_, post))
            return AnswerPlain(post, last, reply);
    }
    RequestStream stream(sock, request, reply);
    bool closed = false;
    // `last` makes the library announce the close; `closed` comes back set when the client's own
    // request asks for it.
    bool ok = process_request(stream, last, closed, nullptr);
    return ok && !closed && svr_sock_ != INVALID_SOCKET;
}

ConnectionLoop::Counts HttpServer::Stats() const {
    return loop_ ? loop_->Stats() : ConnectionLoop::Counts{};
}

// Replaces the library's step that would serve the socket and close it. HandOver runs this on the
// accept thread, so it must not wait for the client. Without a loop nothing else would close the
// socket, so it is closed here.
bool HttpServer::process_and_close_socket(socket_t sock) {
    if (loop_)
        loop_->Adopt(sock);
    else
        ::close(sock);
    return true;
}

}  // namespace velmora::server
