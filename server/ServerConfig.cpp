/*
 * Turns command-line words and INI files into one checked ServerConfig. ParseServerConfig splits
 * the arguments into leading command words and name/value pairs, applies the config files first
 * and the other options after them, then tests the rules that span several settings. Both sources
 * go through Apply, which validates one value and writes one field, so the last write of a setting
 * wins. A failure comes back as false or nullopt with the message in `error`, and the half-filled
 * config is dropped.
 */
#include "server/ServerConfig.h"

#include <arpa/inet.h>

#include <charconv>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/Numbers.h"
#include "engine/formats/Ini.h"

namespace velmora::server {

namespace {

// Both bounds are inclusive, and `out` is written only on success, so a refused text leaves the
// caller's number as it was.
bool ToInt(const std::string& text, int64_t min, int64_t max, int64_t& out) {
    std::optional<int64_t> n = ParseInt<int64_t>(text);
    if (!n || *n < min || *n > max)
        return false;
    out = *n;
    return true;
}

// Strips only the end, and only line ends and spaces: "abc \r\n" becomes "abc", while a tab or a
// leading space stays. A text file usually ends in a newline, which would otherwise become part of
// the key.
std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' '))
        s.pop_back();
    return s;
}

// One setting by its name (as in the config file, without the dashes).
bool Apply(ServerConfig& c, const std::string& key, const std::string& value, std::string& error) {
    int64_t n = 0;
    // Generic over the field's type so that int and int64_t settings share one range check and one
    // message. The cast narrows unchecked, so the limits passed in must fit the field; the largest
    // used for an int is 86400 * 365 = 31,536,000. The field keeps its earlier value when the
    // check fails.
    auto number = [&](int64_t min, int64_t max, auto& field) {
        if (!ToInt(value, min, max, n)) {
            error = key + ": not a number from " + std::to_string(min) + " to " +
                    std::to_string(max) + ": " + value;
            return false;
        }
        field = static_cast<std::remove_reference_t<decltype(field)>>(n);
        return true;
    };
    // A branch either returns its own result or falls through to the `return true` at the end.
    // Names of several words are accepted with dashes or underscores, so the same spelling works
    // in both sources.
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
        // The file is read here, once, and a relative path is taken from the working directory,
        // not from the config file's folder. Binary mode keeps the bytes unchanged before
        // trimming.
        std::ifstream in(value, std::ios::binary);
        if (!in) {
            error = "identity-secret-file: cannot read " + value;
            return false;
        }
        std::stringstream text;
        // An empty file sets failbit on `text`, but str() still gives an empty string; token mode
        // refuses that later, in ParseServerConfig.
        text << in.rdbuf();
        c.identitySecret = Trimmed(text.str());
    } else if (key == "identity_secret") {
        // Holds the key itself, not a path, and is reachable only from a config file, because
        // ParseServerConfig turns this name away on the command line. It shares its field with
        // identity-secret-file: whichever is applied last stays.
        c.identitySecret = value;
    } else if (key == "bad-words" || key == "bad_words") {
        c.badWordsDir = value;
    } else if (key == "min-threads" || key == "min_threads") {
        return number(1, 4096, c.minThreads);
    } else if (key == "max-threads" || key == "max_threads") {
        return number(1, 4096, c.maxThreads);
    } else if (key == "keep-alive" || key == "keep_alive") {
        return number(1, 3600, c.keepAliveSeconds);
    } else if (key == "token-lifetime" || key == "token_lifetime") {
        return number(1, 3650, c.tokenLifetimeDays);
    } else if (key == "request-deadline" || key == "request_deadline") {
        return number(1, 3600, c.requestDeadlineSeconds);
    } else if (key == "max-header-bytes" || key == "max_header_bytes") {
        return number(256, 1024 * 1024, c.maxHeaderBytes);
    } else if (key == "max-connections" || key == "max_connections") {
        return number(1, 1000000, c.maxWaitingConnections);
    } else if (key == "allow-dev-identity-on-network" || key == "allow_dev_identity_on_network") {
        if (value != "yes" && value != "no") {
            error = key + ": yes or no, not " + value;
            return false;
        }
        c.allowDevIdentityOnNetwork = value == "yes";
    } else if (key == "log-file" || key == "log_file") {
        c.logFile = value;
    } else if (key == "log-max-mb" || key == "log_max_mb") {
        return number(1, 100000, c.logMaxMegabytes);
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
    } else if (key == "ads-prefix" || key == "ads_prefix") {
        // The empty test must come first, since front() on an empty string is undefined. Two dots
        // are refused anywhere, so "/a..b/" fails as well as "/../".
        if (value.empty() || value.front() != '/' || value.find("..") != std::string::npos) {
            error = "ads-prefix: a path starting with /, not " + value;
            return false;
        }
        c.adsPrefix = value;
    } else if (key == "ads-public-url" || key == "ads_public_url") {
        if (!value.starts_with("https://") && !value.starts_with("http://")) {
            error = "ads-public-url: an http(s) address, not " + value;
            return false;
        }
        c.adsPublicUrl = value;
    } else if (key == "match-wait" || key == "match_wait") {
        return number(0, 3600, c.matchWaitSeconds);
    } else if (key == "turn-seconds" || key == "turn_seconds") {
        // By the help text clients see 10 seconds less than this, so the floor of 15 leaves them
        // at least 5.
        return number(15, 86400 * 7, c.turnSeconds);
    } else if (key == "friends-turn-hours" || key == "friends_turn_hours") {
        return number(1, 24 * 30, c.friendsTurnHours);
    } else if (key == "room-keep" || key == "room_keep") {
        return number(60, 86400 * 365, c.roomKeepSeconds);
    } else if (key == "bot-step-ms" || key == "bot_step_ms") {
        // Goes through a local because the field is a double in seconds: 1500 is stored as 1.5.
        // Dividing by 1000.0 matters, as an integer division would give 1.
        int ms = 0;
        if (!number(0, 60000, ms))
            return false;
        c.botStepSeconds = ms / 1000.0;
    } else if (key == "fill-bots" || key == "fill_bots") {
        if (value == "on")
            c.fillBots = true;
        else if (value == "off")
            c.fillBots = false;
        else {
            error = "fill-bots: on or off, not " + value;
            return false;
        }
    } else if (key == "seed") {
        return number(0, 100000000, c.seedAccounts);
    } else {
        // Unknown names are errors, so a misspelt key in a config file fails the parse instead of
        // being silently ignored.
        error = "unknown option: " + key;
        return false;
    }
    return true;
}

}  // namespace

// Judges the text alone, without a name lookup. Other spellings, such as "LOCALHOST" or
// "0:0:0:0:0:0:0:1", and the empty string give false, which makes ParseServerConfig stricter about
// the development identity.
bool IsLoopbackAddress(const std::string& address) {
    if (address == "localhost" || address == "::1" || address == "[::1]")
        return true;
    // 127.0.0.0/8 in dotted form; anything else (0.0.0.0, ::, a name) may be reachable.
    in_addr v4{};
    if (inet_pton(AF_INET, address.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    return false;
}

// The defaults in parentheses are typed by hand: a change to a default in ServerConfig or to a
// name in Apply has to be repeated here.
std::string ServerUsage() {
    return "usage: velmora-server [options]          serve\n"
           "       velmora-server accounts flagged   list accounts whose progress was refused\n"
           "       velmora-server accounts clear ID  believe the account again (back in the\n"
           "                                         ranking)\n"
           "       velmora-server tokens revoke ID   void every identity token of the account\n"
           "                                         issued until now\n"
           "options:\n"
           "  --config FILE               INI file with any of the settings below\n"
           "  --listen ADDR               address to listen on (127.0.0.1)\n"
           "  --port N                    port, 0 picks a free one (8080)\n"
           "  --db URL                    sqlite:PATH or postgres://... (sqlite:velmora.db)\n"
           "  --salt TEXT                 integrity salt of progress saves\n"
           "  --identity dev|token        trust account ids (dev), or require platform tokens\n"
           "                              (token); dev is refused on any address but loopback\n"
           "  --allow-dev-identity-on-network yes\n"
           "                              serve dev identity on a non-loopback address anyway:\n"
           "                              anyone who reaches it can act for any account\n"
           "  --identity-secret-file FILE key the platform tokens are checked with (32 bytes\n"
           "                              or more)\n"
           "  --token-lifetime DAYS       a token is good for, renewed on use (30)\n"
           "  --bad-words DIR             folder of bad-words lists (*.txt)\n"
           "  --min-threads N --max-threads N  worker pool (8, 256)\n"
           "  --keep-alive SECONDS        idle keep-alive connections close after (5)\n"
           "  --request-deadline SECONDS  a request must arrive whole within (10)\n"
           "  --max-header-bytes N        request line and headers at most (8192)\n"
           "  --max-connections N         connections open at once; past it the one waiting\n"
           "                              longest for a request is closed (10000)\n"
           "  --db-connections N          database connections (16)\n"
           "  --log-file FILE             log there, not to standard error; rotated at\n"
           "  --log-max-mb N              N megabytes (10), 5 files kept\n"
           "  --rank-snapshot SECONDS     how often the ranking places are recounted at most (5;\n"
           "                              a slow recount waits 100 times its length)\n"
           "  --log-requests yes|no       one log line per request, naming its operation (no)\n"
           "  --match-wait SECONDS        a room of two or three starts after (10)\n"
           "  --turn-seconds SECONDS      a turn's deadline; clients see 10 less (55)\n"
           "  --friends-turn-hours HOURS  a turn's deadline in a friends game (24)\n"
           "  --fill-bots on|off          computer seats fill rooms short of people (on)\n"
           "  --bot-step-ms MS            pause between two steps of a computer seat (2000)\n"
           "  --room-keep SECONDS         finished rooms are removed after (86400)\n"
           "  --seed N                    add N made-up accounts and exit\n"
           "  --ads-prefix PATH           where the house-ad service answers (/ads/)\n"
           "  --ads-public-url URL        address the house-ad answers name pictures by\n"
           "                              (the request's own host)\n"
           "velmora-server ads add|list|remove|report ...   manage house-ad campaigns\n";
}

// `args` must not include the program name: it has no leading dash and would be taken for a
// command word. `error` is not cleared on entry, so it means something only when nullopt is
// returned.
std::optional<ServerConfig> ParseServerConfig(const std::vector<std::string>& args,
                                              std::string& error) {
    // Split into (name, value) first: the config file applies before the rest.
    std::vector<std::pair<std::string, std::string>> options;
    // The words before the first argument with a dash. For "accounts clear 12 --db X" this holds
    // three words and `first` ends at 3, where the options begin.
    std::vector<std::string> command;
    size_t first = 0;
    while (first < args.size() && !args[first].starts_with("-"))
        command.push_back(args[first++]);
    if (!command.empty()) {
        // The word count is part of the match, so "accounts clear" without an ID is refused. The
        // ID itself is not examined here.
        bool known = (command.size() == 2 && command[0] == "accounts" && command[1] == "flagged") ||
                     (command.size() == 3 && command[0] == "accounts" && command[1] == "clear") ||
                     (command.size() == 3 && command[0] == "tokens" && command[1] == "revoke");
        if (!known) {
            error = "unexpected argument: " + command[0];
            return std::nullopt;
        }
    }
    for (size_t i = first; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Refuses short forms such as "-h", a bare "--", and stray words after the options have
        // begun.
        if (!a.starts_with("--") || a.size() == 2) {
            error = "unexpected argument: " + a;
            return std::nullopt;
        }
        std::string name = a.substr(2), value;
        if (auto eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
        } else if (name == "help") {
            // Help travels as an error, so the caller gets nullopt with the usage text. Arguments
            // after it are not looked at.
            error = ServerUsage();
            return std::nullopt;
        } else if (i + 1 < args.size()) {
            // The next argument is the value whatever it looks like, even with a leading dash; the
            // increment keeps it from being read as an option too.
            value = args[++i];
        } else {
            error = "--" + name + " needs a value";
            return std::nullopt;
        }
        options.emplace_back(name, value);
    }

    ServerConfig config;
    config.command = std::move(command);
    for (const auto& [name, value] : options) {
        if (name != "config")
            continue;
        // Several --config files apply in the order given, later ones overriding earlier. A
        // "config" key inside a file is an unknown option to Apply, so files cannot include one
        // another.
        auto ini = IniFile::TryLoad(value);
        if (!ini) {
            error = "cannot read config file " + value;
            return std::nullopt;
        }
        for (const auto& section : ini->Sections())
            for (const auto& key : ini->Keys(section))
                if (!Apply(config, key, ini->GetString(section, key), error)) {
                    // Puts the file's name in front, as in "my.ini: port: not a number from 0 to
                    // 65535: abc".
                    error = value + ": " + error;
                    return std::nullopt;
                }
    }
    for (const auto& [name, value] : options) {
        if (name == "config")
            continue;
        // Needed because Apply accepts this name for the config file's sake.
        if (name == "identity_secret") {
            error = "unknown option: identity_secret (use --identity-secret-file)";
            return std::nullopt;
        }
        if (!Apply(config, name, value, error))
            return std::nullopt;
    }
    if (config.command.empty() && config.identity == IdentityMode::Development &&
        !IsLoopbackAddress(config.listen) && !config.allowDevIdentityOnNetwork) {
        error = "--identity dev trusts any account id, so it serves only loopback addresses; " +
                config.listen +
                " is reachable from other machines: use --identity token, or say "
                "--allow-dev-identity-on-network yes";
        return std::nullopt;
    }
    // Unlike the check above, this one also applies to operator commands.
    if (config.identity == IdentityMode::Token && config.identitySecret.empty()) {
        error = "--identity token needs a key: identity-secret-file or identity_secret";
        return std::nullopt;
    }
    // Counts bytes after trimming: a 32-byte key file whose last byte is a newline holds a 31-byte
    // key and is refused. The message tells the length, not the key.
    if (config.identity == IdentityMode::Token &&
        config.identitySecret.size() < kMinIdentitySecretBytes) {
        error = "the identity key must be at least " + std::to_string(kMinIdentitySecretBytes) +
                " bytes, it has " + std::to_string(config.identitySecret.size());
        return std::nullopt;
    }
    return config;
}

}  // namespace velmora::server
