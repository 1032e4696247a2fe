#pragma once

#include <httplib.h>

#include <memory>
#include <string>
#include <string_view>

#include "server/ConnectionLoop.h"

namespace velmora::server {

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

  private:
    bool process_and_close_socket(socket_t sock) override;
    void WarmUp();

    std::unique_ptr<ConnectionLoop> loop_;
};

// The whole reply for a refusal the loop makes before any handler runs.
std::string RefusalResponse(int status, std::string_view body);

}  // namespace velmora::server
