#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmora::server {

// The integrity salt the game signs its progress saves with, unless a build says
// otherwise. A setting, never logged.
inline constexpr const char* kDefaultIntegritySalt = "Vm4rQ7zeK";

enum class IdentityMode { Development, Token };

struct ServerConfig {
    std::string listen = "127.0.0.1";
    int port = 8080;
    std::string db = "sqlite:velmora.db";
    std::string salt = kDefaultIntegritySalt;
    IdentityMode identity = IdentityMode::Development;
    // The key platform tokens are checked with (token mode). Read from a file or the
    // config file, never from the command line, where every user of the machine can
    // see it.
    std::string identitySecret;
    std::string badWordsDir;  // empty: the shipped lists
    int minThreads = 8;
    int maxThreads = 256;
    int keepAliveSeconds = 5;
    int dbConnections = 16;
    int rankSnapshotSeconds = 5;
    // One log line per request that reaches a script, naming its operation.
    bool logRequests = false;
    // --seed N: add N made-up accounts and exit (load tests and benchmarks).
    int64_t seedAccounts = 0;
};

// Reads "velmora-server [--config FILE] [--listen ADDR] [--port N] [--db URL]
// [--salt TEXT] [--identity dev|token] ...". Options may also be written "--port=N".
// The config file is INI ("port = 8080", any section); the command line wins over it.
// Returns the config, or nullopt with `error` set.
std::optional<ServerConfig> ParseServerConfig(const std::vector<std::string>& args,
                                              std::string& error);

// The options, one a line, for --help.
std::string ServerUsage();

}  // namespace velmora::server
