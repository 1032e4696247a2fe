#include "server/ServerConfig.h"

#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/Numbers.h"
#include "engine/formats/Ini.h"

namespace velmora::server {

namespace {

bool ToInt(const std::string& text, int64_t min, int64_t max, int64_t& out) {
    std::optional<int64_t> n = ParseInt<int64_t>(text);
    if (!n || *n < min || *n > max)
        return false;
    out = *n;
    return true;
}

std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' '))
        s.pop_back();
    return s;
}

// One setting by its name (as in the config file, without the dashes).
bool Apply(ServerConfig& c, const std::string& key, const std::string& value, std::string& error) {
    int64_t n = 0;
    auto number = [&](int64_t min, int64_t max, auto& field) {
        if (!ToInt(value, min, max, n)) {
            error = key + ": not a number from " + std::to_string(min) + " to " +
                    std::to_string(max) + ": " + value;
            return false;
        }
        field = static_cast<std::remove_reference_t<decltype(field)>>(n);
        return true;
    };
    if (key == "listen") {
        if (value.empty()) {
            error = "listen: empty address";
            return false;
        }
        c.listen = value;
    } else if (key == "port") {
        return number(0, 65535, c.port);
    } else if (key == "db") {
        c.db = value;
    } else if (key == "salt") {
        if (value.empty()) {
            error = "salt: empty";
            return false;
        }
        c.salt = value;
    } else if (key == "identity") {
        if (value == "dev")
            c.identity = IdentityMode::Development;
        else if (value == "token")
            c.identity = IdentityMode::Token;
        else {
            error = "identity: dev or token, not " + value;
            return false;
        }
    } else if (key == "identity-secret-file" || key == "identity_secret_file") {
        std::ifstream in(value, std::ios::binary);
        if (!in) {
            error = "identity-secret-file: cannot read " + value;
            return false;
        }
        std::stringstream text;
        text << in.rdbuf();
        c.identitySecret = Trimmed(text.str());
    } else if (key == "identity_secret") {
        c.identitySecret = value;
    } else if (key == "bad-words" || key == "bad_words") {
        c.badWordsDir = value;
    } else if (key == "min-threads" || key == "min_threads") {
        return number(1, 4096, c.minThreads);
    } else if (key == "max-threads" || key == "max_threads") {
        return number(1, 4096, c.maxThreads);
    } else if (key == "keep-alive" || key == "keep_alive") {
        return number(1, 3600, c.keepAliveSeconds);
    } else if (key == "db-connections" || key == "db_connections") {
        return number(1, 1024, c.dbConnections);
    } else if (key == "rank-snapshot" || key == "rank_snapshot") {
        return number(1, 86400, c.rankSnapshotSeconds);
    } else if (key == "log-requests" || key == "log_requests") {
        if (value == "yes")
            c.logRequests = true;
        else if (value == "no")
            c.logRequests = false;
        else {
            error = "log-requests: yes or no, not " + value;
            return false;
        }
    } else if (key == "seed") {
        return number(0, 100000000, c.seedAccounts);
    } else {
        error = "unknown option: " + key;
        return false;
    }
    return true;
}

}  // namespace

std::string ServerUsage() {
    return "usage: velmora-server [options]\n"
           "  --config FILE               INI file with any of the settings below\n"
           "  --listen ADDR               address to listen on (127.0.0.1)\n"
           "  --port N                    port, 0 picks a free one (8080)\n"
           "  --db URL                    sqlite:PATH or postgres://... (sqlite:velmora.db)\n"
           "  --salt TEXT                 integrity salt of progress saves\n"
           "  --identity dev|token        trust account ids, or require platform tokens\n"
           "  --identity-secret-file FILE key the platform tokens are checked with\n"
           "  --bad-words DIR             folder of bad-words lists (*.txt)\n"
           "  --min-threads N --max-threads N  worker pool (8, 256)\n"
           "  --keep-alive SECONDS        idle keep-alive connections close after (5)\n"
           "  --db-connections N          database connections (16)\n"
           "  --rank-snapshot SECONDS     how often the ranking places are recounted at most (5;\n"
           "                              a slow recount waits 100 times its length)\n"
           "  --log-requests yes|no       one log line per request, naming its operation (no)\n"
           "  --seed N                    add N made-up accounts and exit\n";
}

std::optional<ServerConfig> ParseServerConfig(const std::vector<std::string>& args,
                                              std::string& error) {
    // Split into (name, value) first: the config file applies before the rest.
    std::vector<std::pair<std::string, std::string>> options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (!a.starts_with("--") || a.size() == 2) {
            error = "unexpected argument: " + a;
            return std::nullopt;
        }
        std::string name = a.substr(2), value;
        if (auto eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
        } else if (name == "help") {
            error = ServerUsage();
            return std::nullopt;
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            error = "--" + name + " needs a value";
            return std::nullopt;
        }
        options.emplace_back(name, value);
    }

    ServerConfig config;
    for (const auto& [name, value] : options) {
        if (name != "config")
            continue;
        auto ini = IniFile::TryLoad(value);
        if (!ini) {
            error = "cannot read config file " + value;
            return std::nullopt;
        }
        for (const auto& section : ini->Sections())
            for (const auto& key : ini->Keys(section))
                if (!Apply(config, key, ini->GetString(section, key), error)) {
                    error = value + ": " + error;
                    return std::nullopt;
                }
    }
    for (const auto& [name, value] : options) {
        if (name == "config")
            continue;
        if (name == "identity_secret") {
            error = "unknown option: identity_secret (use --identity-secret-file)";
            return std::nullopt;
        }
        if (!Apply(config, name, value, error))
            return std::nullopt;
    }
    if (config.identity == IdentityMode::Token && config.identitySecret.empty()) {
        error = "--identity token needs a key: identity-secret-file or identity_secret";
        return std::nullopt;
    }
    return config;
}

}  // namespace velmora::server
