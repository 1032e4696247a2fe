#pragma once

#include <httplib.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "server/ConnectionLoop.h"

namespace velmora::server {

// A POST whose every part means here what it means to the library: "POST <target>
// HTTP/1.1", lines ended by CRLF, a target of plain characters only (nothing to
// decode, a query of name=value pairs), a Content-Length, and no header but those
// below and a few that change nothing about the answer. Such a request, nearly every
// one the game sends, is answered without the library's parser and router.
struct PlainPost {
    std::string_view path;
    std::string_view query;  // after '?'; may be empty
    std::string_view host;
    std::string_view token;  // the identity header's value
    std::string_view body;
    bool close = false;        // "Connection: close"
    bool acceptsGzip = false;  // "gzip" among the Accept-Encoding values
};
// False for any other request: the library answers it.
bool ParsePlainPost(std::string_view request, std::string_view tokenHeader, PlainPost& out);

struct PlainReply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::string token;  // sent in the identity header when not empty
};
using PlainHandler = std::function<PlainReply(const PlainPost& request)>;

// The reply's bytes as the library writes them (its header order and Keep-Alive
// header). `gzipped` is the body already compressed, or null to send it as it is.
void AppendPlainReply(std::string& out, const PlainReply& reply, std::string_view tokenHeader,
                      bool close, int keepAliveSeconds, size_t keepAliveMax,
                      const std::string* gzipped);

// cpp-httplib's request parser, router and reply writer under our own connection loop:
// the library's accept loop hands each socket to the ConnectionLoop, which reads whole
// requests; a worker then runs the library's process_request over the bytes in memory.
// This leans on the library's protected members, so it is written against one series.
class HttpServer final : public httplib::Server {
  public:
    HttpServer() = default;
    ~HttpServer() override { StopLoop(); }

    // Before the accept loop starts. `refusalBody` writes the body of the loop's own
    // refusals (caps, deadline) for a status, which it may change.
    bool StartLoop(const ConnectionLimits& limits, size_t minThreads, size_t maxThreads,
                   std::function<std::string(int& status)> refusalBody);
    // After the accept loop ended: waiting connections close, requests under way are
    // answered, every thread is joined.
    void StopLoop();

    // Answers one whole request held in memory; the reply's bytes are appended to
    // `reply`. False when the connection must close after it. `sock` only names the
    // peer (-1: none).
    bool Answer(int sock, std::string_view request, bool last, std::string& reply);

    ConnectionLoop::Counts Stats() const;

    // Before StartLoop: plain POSTs (see PlainPost) go to `handler`, with the identity
    // header named `tokenHeader`; every other request to the library's routes.
    void SetPlainPost(std::string tokenHeader, PlainHandler handler);

  private:
    bool process_and_close_socket(socket_t sock) override;
    void WarmUp();
    bool AnswerPlain(const PlainPost& post, bool last, std::string& reply);
    // The gzip form of a large body; the last one is kept, since the large answers
    // (the top list) are the same text to every client for a while.
    std::shared_ptr<const std::string> Gzipped(const std::string& body);

    std::unique_ptr<ConnectionLoop> loop_;
    std::string plainToken_;
    PlainHandler plain_;
    std::mutex gzipMutex_;
    std::string gzipPlain_;
    std::shared_ptr<const std::string> gzipPacked_;
};

// The whole reply for a refusal the loop makes before any handler runs.
std::string RefusalResponse(int status, std::string_view body);

}  // namespace velmora::server
