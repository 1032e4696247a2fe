// velmora-server: accounts, progress and the ranking of the game over HTTP.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "server/AdsCommand.h"
#include "server/ServerApp.h"
#include "server/ServerCommands.h"
#include "server/ServerConfig.h"
#include "server/ServerLog.h"

using namespace velmora;
using namespace velmora::server;

// Tries its modes in order: ads, friends add, a config command, seeding, and last the server
// itself. Exit code 2 means bad arguments or an unwritable log file, 1 a failure at run time; the
// ads and config commands return their own codes.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "ads")
        return RunAdsCommand({args.begin() + 1, args.end()}, std::cout, std::cerr);
    std::string error;
    // "friends add NICK NICK [options]": make two players friends and exit.
    std::vector<std::string> friendsAdd;
    // Needs four words, so "friends add ANN" gets the usage text below instead of an index past
    // the end.
    if (args.size() >= 4 && args[0] == "friends" && args[1] == "add") {
        friendsAdd = {args[2], args[3]};
        // What remains, such as --db URL, is parsed like the options of a normal start.
        args.erase(args.begin(), args.begin() + 4);
    } else if (!args.empty() && args[0] == "friends") {
        std::fputs("usage: velmora-server friends add NICK NICK [--db URL ...]\n", stderr);
        return 2;
    }
    auto config = ParseServerConfig(args, error);
    if (!config) {
        // A request for help arrives as an error equal to the usage text; it goes to stdout and
        // exits with 0.
        bool help = error == ServerUsage();
        std::fputs(error.c_str(), help ? stdout : stderr);
        if (!help)
            std::fputs("\n", stderr);
        return help ? 0 : 2;
    }

    if (!config->command.empty())
        return RunServerCommand(*config, std::cout, std::cerr);

    // Signals are taken by sigwait below, never by a worker thread in the middle of a
    // request; the mask is inherited by every thread started from here on.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the client has closed then fails with an error instead of killing
    // the process.
    signal(SIGPIPE, SIG_IGN);

    // The size is widened before multiplying: 4096 megabytes are 2^32 bytes, one more than 32 bits
    // can hold.
    if (!config->logFile.empty() &&
        !ServerLog::ToFile(config->logFile,
                           static_cast<uint64_t>(config->logMaxMegabytes) * 1024 * 1024, 5)) {
        std::fprintf(stderr, "cannot write the log file %s\n", config->logFile.c_str());
        return 2;
    }
    // The port is not taken until Start(), so friends add and seeding work on the database and
    // exit without listening.
    auto app = ServerApp::Create(*config, error);
    if (!app) {
        Log::Error("cannot open the database: " + error);
        return 1;
    }
    if (!friendsAdd.empty()) {
        try {
            if (!FriendsService::AddByNicks(app->Friends(), friendsAdd[0], friendsAdd[1], error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return 1;
            }
        } catch (const std::exception& e) {
            Log::Error(std::string("friends: ") + e.what());
            return 1;
        }
        std::printf("%s and %s are friends\n", friendsAdd[0].c_str(), friendsAdd[1].c_str());
        return 0;
    }
    if (config->seedAccounts > 0) {
        try {
            app->Store().SeedAccounts(config->seedAccounts, 1);
        } catch (const std::exception& e) {
            Log::Error(std::string("seeding failed: ") + e.what());
            return 1;
        }
        std::printf("seeded %lld accounts, %lld in all\n",
                    static_cast<long long>(config->seedAccounts),
                    static_cast<long long>(app->Store().AccountCount()));
        return 0;
    }
    if (!app->Start()) {
        Log::Error("cannot listen on " + config->listen + ":" + std::to_string(config->port));
        return 1;
    }
    std::printf("listening on %s:%d\n", app->Address().c_str(), app->Port());
    // Piped stdout is fully buffered, so without the flush a waiting script would not see the
    // address while sigwait blocks.
    std::fflush(stdout);

    int signal = 0;
    // A stop signal that came during start-up has stayed pending since the mask was set, so this
    // returns at once.
    sigwait(&stopSignals, &signal);
    Log::Info(std::string("stopping on ") + (signal == SIGTERM ? "SIGTERM" : "SIGINT"));
    app->Stop();
    return 0;
}
