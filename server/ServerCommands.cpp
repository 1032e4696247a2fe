/*
 * Runs one operator command straight on the database, without building the server. The words are
 * matched and the account id checked before the store is opened, so a mistyped command changes
 * nothing. Results go to out and complaints to err, which keeps the flagged list fit for piping.
 */
#include "server/ServerCommands.h"

#include <chrono>

#include "server/Store.h"

namespace velmora::server {

int RunServerCommand(const ServerConfig& config, std::ostream& out, std::ostream& err) {
    const auto& c = config.command;
    // The word count must match exactly: "accounts clear" without an id matches none of the three
    // and ends in the usage text.
    bool flagged = c.size() == 2 && c[0] == "accounts" && c[1] == "flagged";
    bool clear = c.size() == 3 && c[0] == "accounts" && c[1] == "clear";
    bool revoke = c.size() == 3 && c[0] == "tokens" && c[1] == "revoke";
    if (!flagged && !clear && !revoke) {
        err << "not a command:";
        for (const auto& word : c)
            err << ' ' << word;
        err << "\n" << ServerUsage();
        return 2;
    }
    if ((clear || revoke) && !IsAccountId(c[2])) {
        err << "not an account id: " << c[2] << "\n";
        return 2;
    }
    try {
        auto store = OpenStore(config.db, 1);
        if (flagged) {
            for (const auto& [id, why] : store->Flagged())
                out << id << '\t' << why << '\n';
            return 0;
        }
        bool found = false;
        if (clear) {
            // An empty reason is what removes the flag.
            found = store->SetFlag(c[2], "");
        } else {
            // The cutoff is the current wall clock in whole seconds since the epoch.
            auto now = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
            found = store->RevokeTokens(c[2], now);
        }
        if (!found) {
            err << "no account " << c[2] << "\n";
            return 1;
        }
        out << (clear ? "cleared " : "revoked the tokens of ") << c[2] << "\n";
        return 0;
    } catch (const std::exception& e) {
        err << e.what() << "\n";
        return 1;
    }
}

}  // namespace velmora::server
