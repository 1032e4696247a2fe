#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "server/UserServices.h"

namespace httplib {
class Server;
}

namespace velmora::server {

class HttpServer;
struct PlainReply;

struct HttpOptions {
    std::string listen = "127.0.0.1";
    int port = 0;  // 0: an ephemeral port, see Port()
    // The connection loop (ConnectionLoop.h) reads whole requests; a worker is held
    // only while one is answered, so slow, silent and idle clients starve nobody.
    // minThreads workers start; when all of them are held up (a slow database) and
    // none has answered a request for 10 ms, another is added, up to maxThreads.
    int minThreads = 8;
    int maxThreads = 256;
    // A connection is closed after this many requests or this long without one, so
    // that waiting clients get their turn.
    int keepAliveRequests = 1000;
    int keepAliveSeconds = 5;
    // A reply the client does not take within this long is dropped.
    int ioTimeoutSeconds = 5;
    // From a request's first byte to its last; slower clients are answered 408.
    int requestDeadlineSeconds = 10;
    size_t maxHeaderBytes = 8 * 1024;  // request line and headers
    size_t maxHeaderLines = 64;
    size_t maxBodyBytes = 16 * 1024;
    // Connections open at once; past this the one that has waited longest for (or in
    // the middle of) a request is closed.
    size_t maxWaitingConnections = 10000;
};

// Answers a script's operation: (t, body, identity header) → reply.
using ScriptHandler =
    std::function<ServiceReply(int operation, std::string_view body, std::string_view token)>;

// A plain GET (pictures, the friends graph's answers): the path, the query's values
// and the Host the client asked for, which is how it reaches this server.
struct GetRequest {
    std::string path;
    std::map<std::string, std::string, std::less<>> params;
    std::string host;
};
struct GetReply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
};
// An answer of a handler that serves its own paths (the house-ad service).
struct PathReply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
};
// (method, path, body, Host header) → the answer, or nullopt when the path is not its own.
using PathHandler = std::function<std::optional<PathReply>(
    std::string_view method, std::string_view path, std::string_view body, std::string_view host)>;
using GetHandler = std::function<GetReply(const GetRequest& request)>;

// Splits "/velmora.php" or "/pl/velmora.php" into the script name; false for any other
// path. Language prefixes look like "pl", "pt-BR" or "zh_TW".
bool ParseScriptPath(std::string_view path, std::string& script);

// The HTTP face of velmora-server: POST "/<script>.php?t=N", also behind a language
// prefix ("/pl/velmora.php?t=1"), answered by the handler registered for the script.
class GameServer {
  public:
    explicit GameServer(HttpOptions options);
    ~GameServer();  // stops and joins

    // Register before Start(). Unknown scripts and operations get a refusal.
    void AddScript(std::string name, ScriptHandler handler);
    // Asked first for every GET and POST; register before Start().
    void AddPathHandler(PathHandler handler);
    // GETs of paths that begin with `prefix` ("/graph/"). Register before Start().
    void AddGet(std::string prefix, GetHandler handler);

    // Binds and starts serving on a thread of its own; false when it cannot bind.
    bool Start();
    int Port() const { return port_; }
    const std::string& Address() const { return options_.listen; }
    // Stops accepting, lets the workers finish and joins every thread. Safe to call
    // more than once.
    void Stop();

  private:
    ServiceReply Route(std::string_view path, std::string_view t, std::string_view body,
                       std::string_view token) const;
    // A POST: the path handlers first, then the scripts. The library's route and the
    // plain path (HttpServer.h) both answer with it, so they cannot differ.
    PlainReply AnswerPost(std::string_view path, std::string_view t, std::string_view body,
                          std::string_view token, std::string_view host) const;

    HttpOptions options_;
    std::unique_ptr<HttpServer> http_;
    std::map<std::string, ScriptHandler, std::less<>> scripts_;
    std::vector<PathHandler> pathHandlers_;
    std::map<std::string, GetHandler, std::less<>> gets_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace velmora::server
