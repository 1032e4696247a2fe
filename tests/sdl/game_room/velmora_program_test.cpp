// The game program itself, run as the launcher runs it (SDL's dummy video driver, a
// data folder of its own): it ends itself after --frames, saves the player's record
// on the way out, plays in the language it is told, refuses arguments it does not
// know, and logs in to a game server in the background when one is named, or plays
// offline when none answers.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/io/Files.h"
#include "support/ServerProcess.h"
#include "support/TestApp.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

struct ProgramRun {
    int exitCode = -1;
    std::string err;
};

// Runs velmora with its data under `data`, the given extra environment and
// arguments; the variables the game reads are cleared first.
ProgramRun Velmora(const fs::path& data, const std::string& env, const std::string& args) {
    const fs::path binary = fs::path(VELMORA_BINARY_DIR) / "app" / "velmora";
    const fs::path err = data / "stderr.txt";
    const std::string command =
        "env -u VELMORA_SERVER_URL -u VELMORA_LANG -u VELMORA_EXIT_AFTER_FRAMES -u "
        "VELMORA_AUTOPLAY -u VELMORA_REPORT SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "
        "XDG_DATA_HOME='" +
        data.string() + "' " + env + " '" + binary.string() + "' " + args + " 2>'" + err.string() +
        "'";
    ProgramRun r;
    const int status = std::system(command.c_str());
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = Files::ReadAll(err).value_or("");
    return r;
}

std::string Analytics(const fs::path& data) {
    return Files::ReadAll(data / "velmora" / "analytics.jsonl").value_or("");
}

TEST(VelmoraProgram, EndsAfterItsFramesAndSavesTheRecord) {
    struct Case {
        const char* env;
        const char* args;
        const char* language;
    } cases[] = {
        {"", "--frames 5", "en"},
        {"", "--lang pl --frames 5", "pl"},
        {"VELMORA_LANG=de VELMORA_EXIT_AFTER_FRAMES=4", "", "de"},
        {"VELMORA_LANG=de", "--lang pl --frames 3", "pl"},  // the argument wins
        {"", "--lang xx --frames 3", "en"},                 // no such language
        {"", "--lang pl_PL.UTF-8 --frames 3", "pl"},        // read like a locale name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.env) + " " + c.args);
        test::TempDir data;
        ProgramRun r = Velmora(data.path(), c.env, c.args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(Files::Exists(data.path() / "velmora" / "userPreferences.dat")) << r.err;
        // The level's start event names the language it is played in.
        EXPECT_NE(Analytics(data.path()).find(std::string("\"") + c.language + "-SINGLEPLAYER"),
                  std::string::npos)
            << Analytics(data.path());
    }
}

TEST(VelmoraProgram, RefusesWhatItDoesNotUnderstand) {
    for (const char* args : {"--bogus", "--frames", "--frames ten", "--frames -3"}) {
        SCOPED_TRACE(args);
        test::TempDir data;
        ProgramRun r = Velmora(data.path(), "", args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find("velmora:"), std::string::npos) << r.err;
        EXPECT_FALSE(Files::Exists(data.path() / "velmora" / "userPreferences.dat"));
    }
}

TEST(VelmoraProgram, WithoutAServerItPlaysOffline) {
    test::TempDir data;
    // A loopback port nobody listens on: refused at once.
    ProgramRun r = Velmora(data.path(), "VELMORA_SERVER_URL=http://127.0.0.1:9/", "--frames 120");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("Game server: cannot log in; playing offline"), std::string::npos)
        << r.err;
    EXPECT_TRUE(Files::Exists(data.path() / "velmora" / "userPreferences.dat"));
}

#ifdef VELMORA_HAS_SERVER

using test::ServerProcess;

TEST(VelmoraProgram, LogsInToTheGameServerInTheBackground) {
    test::TempDir dir;
    ServerProcess server(VELMORA_BINARY_DIR, dir.path() / "server.db");
    ASSERT_FALSE(server.BaseUrl().empty()) << "velmora-server did not start";
    test::TempDir data;
    ProgramRun r = Velmora(data.path(), "VELMORA_SERVER_URL=" + server.BaseUrl(), "--frames 120");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The server answered: it has no account for a player who never registered a nick.
    EXPECT_NE(r.err.find("Game server: no account for this player yet; playing offline"),
              std::string::npos)
        << r.err;
}

#endif

}  // namespace
}  // namespace velmora
