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

// A shorter token key could be guessed offline from one token.
inline constexpr size_t kMinIdentitySecretBytes = 32;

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
    int tokenLifetimeDays = 30;  // renewed on use
    std::string badWordsDir;     // empty: the shipped lists
    int minThreads = 8;
    int maxThreads = 256;
    int keepAliveSeconds = 5;
    int requestDeadlineSeconds = 10;
    int maxHeaderBytes = 8 * 1024;
    int maxWaitingConnections = 10000;
    // The development identity trusts any account id, so it is refused on an address
    // other machines reach unless this says it is meant.
    bool allowDevIdentityOnNetwork = false;
    int dbConnections = 16;
    // Empty: the standard error stream (the journal under systemd).
    std::string logFile;
    int logMaxMegabytes = 10;  // then rotated; 5 files are kept
    int rankSnapshotSeconds = 5;
    // One log line per request that reaches a script, naming its operation.
    bool logRequests = false;
    // Where the house-ad service answers, and the address its answers name pictures
    // by (empty: the request's own host).
    std::string adsPrefix = "/ads/";
    std::string adsPublicUrl;
    // Rooms of the fast game. A room starts with four seats, or with two once its first
    // seat has waited matchWaitSeconds.
    int matchWaitSeconds = 10;
    // The server's deadline of a turn; clients are told this less a margin, so that
    // their own time-out reaches us before ours.
    int turnSeconds = 55;
    // A turn of a friends game: its player may move any time within these hours.
    int friendsTurnHours = 24;
    // Computer seats fill a room that starts with fewer than four people.
    bool fillBots = true;
    // Finished rooms are removed after this long.
    int roomKeepSeconds = 86400;
    // Seconds between two steps of a computer seat.
    double botStepSeconds = 2.0;
    // --seed N: add N made-up accounts and exit (load tests and benchmarks).
    int64_t seedAccounts = 0;
    // An operator's command instead of serving ("accounts flagged", "tokens revoke 12").
    std::vector<std::string> command;
};

// Reads "velmora-server [COMMAND...] [--config FILE] [--listen ADDR] [--port N]
// [--db URL] [--salt TEXT] [--identity dev|token] ...". Options may also be written
// "--port=N". Leading words are an operator's command (see ServerCommands.h).
// The config file is INI ("port = 8080", any section); the command line wins over it.
// Returns the config, or nullopt with `error` set.
std::optional<ServerConfig> ParseServerConfig(const std::vector<std::string>& args,
                                              std::string& error);

// 127.0.0.0/8, ::1 and "localhost": only this machine reaches the server there.
bool IsLoopbackAddress(const std::string& address);

// The options, one a line, for --help.
std::string ServerUsage();

}  // namespace velmora::server
