#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "server/UserServices.h"

namespace httplib {
class Server;
}

namespace velmora::server {

struct HttpOptions {
    std::string listen = "127.0.0.1";
    int port = 0;  // 0: an ephemeral port, see Port()
    // Each keep-alive connection holds a worker while it is open, so the pool bounds
    // how many clients are served at once; the rest wait for a worker.
    int threads = 64;
    // A worker serves this many requests on one connection, or waits this long for
    // the next, before it moves on to a waiting client.
    int keepAliveRequests = 1000;
    int keepAliveSeconds = 2;
    size_t maxBodyBytes = 16 * 1024;
};

// Answers a script's operation: (t, body, identity header) → reply.
using ScriptHandler =
    std::function<ServiceReply(int operation, std::string_view body, std::string_view token)>;

// The HTTP face of velmora-server: POST "/<script>.php?t=N", also behind a language
// prefix ("/pl/velmora.php?t=1"), answered by the handler registered for the script.
class GameServer {
public:
    explicit GameServer(HttpOptions options);
    ~GameServer();  // stops and joins

    // Register before Start(). Scripts without a handler answer every t with a refusal.
    void AddScript(std::string name, ScriptHandler handler);

    // Binds and starts serving on a thread of its own; false when it cannot bind.
    bool Start();
    int Port() const { return port_; }
    const std::string& Address() const { return options_.listen; }
    void Stop();

private:
    void Route(std::string_view script, const std::string& t, const std::string& body,
               const std::string& token, int& status, std::string& reply) const;

    HttpOptions options_;
    std::unique_ptr<httplib::Server> http_;
    std::map<std::string, ScriptHandler, std::less<>> scripts_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace velmora::server
