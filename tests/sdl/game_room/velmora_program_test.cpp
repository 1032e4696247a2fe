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
#include "game/content/CryptedFileSaver.h"
#include "game/player_state/PlayerData.h"
#include "support/ServerProcess.h"
#include "support/TestApp.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

struct ProgramRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs velmora with its data under `data`, the given extra environment and
// arguments; the variables the game reads are cleared first.
ProgramRun Velmora(const fs::path& data, const std::string& env, const std::string& args) {
    const fs::path binary = fs::path(VELMORA_BINARY_DIR) / "app" / "velmora";
    const fs::path out = data / "stdout.txt";
    const fs::path err = data / "stderr.txt";
    const std::string command =
        "env -u VELMORA_SERVER_URL -u VELMORA_LANG -u VELMORA_EXIT_AFTER_FRAMES -u "
        "VELMORA_AUTOPLAY -u VELMORA_REPORT SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "
        "XDG_DATA_HOME='" +
        data.string() + "' " + env + " '" + binary.string() + "' " + args + " >'" + out.string() +
        "' 2>'" + err.string() + "'";
    ProgramRun r;
    const int status = std::system(command.c_str());
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = Files::ReadAll(out).value_or("");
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

TEST(VelmoraProgram, HelpPrintsTheUsageAndPlaysNothing) {
    for (const char* args : {"--help", "-h", "--lang pl --help"}) {
        SCOPED_TRACE(args);
        test::TempDir data;
        ProgramRun r = Velmora(data.path(), "", args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(r.out.starts_with("usage: velmora ")) << r.out;
        EXPECT_NE(r.out.find("--frames N"), std::string::npos) << r.out;
        EXPECT_FALSE(Files::Exists(data.path() / "velmora" / "userPreferences.dat"));
    }
}

// SDL's ALSA driver on a machine without a sound card (this one, and CI's) is what
// printed a screenful; a driver that is not there at all fails the same way.
TEST(VelmoraProgram, WithoutASoundDeviceItSaysSoInOneLine) {
    for (const char* driver : {"alsa", "nosuchdriver"}) {
        SCOPED_TRACE(driver);
        test::TempDir data;
        ProgramRun r = Velmora(data.path(), std::string("SDL_AUDIODRIVER=") + driver, "--frames 3");
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err.find("ALSA lib"), std::string::npos) << r.err;
        int soundLines = 0;
        for (size_t at = r.err.find("sound"); at != std::string::npos;
             at = r.err.find("sound", at + 1))
            ++soundLines;
        EXPECT_LE(soundLines, 1) << r.err;
    }
}

std::string RecordUserId(const fs::path& data) {
    auto bytes = Files::ReadAll(data / "velmora" / "userPreferences.dat");
    if (!bytes)
        return {};
    auto record = CryptedFileSaver::FromBytes<PlayerData>(*bytes);
    return record ? record->userId : std::string{};
}

// Every desktop player shared one account id, so a server handed each the last
// one's progress. Each install makes its own at first start and keeps it.
TEST(VelmoraProgram, EachInstallHasAnAccountIdOfItsOwn) {
    // The login (refused at once by a loopback port nobody listens on) is what sets it.
    const std::string server = "VELMORA_SERVER_URL=http://127.0.0.1:9/";
    test::TempDir first, second, shared;
    ASSERT_EQ(Velmora(first.path(), server, "--frames 3").exitCode, 0);
    ASSERT_EQ(Velmora(second.path(), server, "--frames 3").exitCode, 0);
    const std::string a = RecordUserId(first.path());
    const std::string b = RecordUserId(second.path());
    EXPECT_EQ(a.size(), 19u) << a;
    EXPECT_EQ(a.find_first_not_of("0123456789"), std::string::npos) << a;
    EXPECT_NE(a, b);
    ASSERT_EQ(Velmora(first.path(), server, "--frames 3").exitCode, 0);
    EXPECT_EQ(RecordUserId(first.path()), a) << "the id must survive the next start";

    // A record from a build that wrote the one shared id gets an id of its own.
    PlayerData old = PlayerData::Create(LocalDateTime{2024, 1, 1, 0, 0, 0});
    old.userId = "2137";
    fs::create_directories(shared.path() / "velmora");
    ASSERT_TRUE(CryptedFileSaver::SaveFileWithBinaryFormater(
        shared.path() / "velmora" / "userPreferences.dat", old));
    ASSERT_EQ(Velmora(shared.path(), server, "--frames 3").exitCode, 0);
    const std::string renewed = RecordUserId(shared.path());
    EXPECT_EQ(renewed.size(), 19u) << renewed;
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
