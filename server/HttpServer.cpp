#include "server/HttpServer.h"

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <optional>

namespace velmora::server {

// process_request, svr_sock_ and the Stream interface are the library's internals,
// which change between its series: moving to another one means reading them again.
static_assert(std::string_view(CPPHTTPLIB_VERSION).starts_with("0.11."),
              "the connection loop is written against cpp-httplib 0.11");

namespace {

// One request in memory as the library reads it, the reply gathered for one send.
class RequestStream final : public httplib::Stream {
  public:
    RequestStream(int sock, std::string_view request, std::string& reply)
        : sock_(sock), in_(request), out_(reply) {}

    bool is_readable() const override { return pos_ < in_.size(); }
    bool is_writable() const override { return true; }
    ssize_t read(char* ptr, size_t size) override {
        size_t n = std::min(size, in_.size() - pos_);
        std::memcpy(ptr, in_.data() + pos_, n);
        pos_ += n;
        return static_cast<ssize_t>(n);
    }
    ssize_t write(const char* ptr, size_t size) override {
        out_.append(ptr, size);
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

  private:
    // Numeric host and port, as the library's own stream gives them.
    using NameFn = int (*)(int, sockaddr*, socklen_t*);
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
    mutable std::optional<std::pair<std::string, int>> remote_;
    mutable std::optional<std::pair<std::string, int>> local_;
};

const char* Reason(int status) {
    switch (status) {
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

}  // namespace

std::string RefusalResponse(int status, std::string_view body) {
    std::string out =
        "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) +
        "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\nConnection: close\r\n\r\n";
    out.append(body);
    return out;
}

bool HttpServer::StartLoop(const ConnectionLimits& limits, size_t minThreads, size_t maxThreads,
                           std::function<std::string(int& status)> refusalBody) {
    StopLoop();
    loop_ = std::make_unique<ConnectionLoop>(
        limits,
        [this](int sock, std::string_view request, bool last, std::string& reply) {
            return Answer(sock, request, last, reply);
        },
        [refusalBody = std::move(refusalBody)](int status) {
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
    Answer(-1, "POST /?t=0 HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\n{}", true, reply);
    Answer(-1, "GET / HTTP/1.1\r\nHost: x\r\n\r\n", true, reply);
#endif
}

void HttpServer::StopLoop() {
    if (loop_)
        loop_->Stop();
}

bool HttpServer::Answer(int sock, std::string_view request, bool last, std::string& reply) {
    RequestStream stream(sock, request, reply);
    bool closed = false;
    bool ok = process_request(stream, last, closed, nullptr);
    return ok && !closed && svr_sock_ != INVALID_SOCKET;
}

ConnectionLoop::Counts HttpServer::Stats() const {
    return loop_ ? loop_->Stats() : ConnectionLoop::Counts{};
}

bool HttpServer::process_and_close_socket(socket_t sock) {
    if (loop_)
        loop_->Adopt(sock);
    else
        ::close(sock);
    return true;
}

}  // namespace velmora::server
