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
        "VELMORA_ADS_URL=http://127.0.0.1:9/ads/ "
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
        EXPECT_NE(r.err.find(std::string("Language: ") + c.language + "\n"), std::string::npos)
            << r.err;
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

TEST(VelmoraProgram, WithoutAServerItPlaysOffline) {
    test::TempDir data;
    // Consent was answered at an earlier start: nobody is there to answer the dialog.
    fs::create_directories(data.path() / "velmora");
    ASSERT_TRUE(
        Files::WriteAtomic(data.path() / "velmora" / "settings.json", "{\"ConsentAnswer\": 1}\n"));
    // A loopback port nobody listens on: refused at once. Enough frames for the three
    // sign-in tries, a quarter of a second apart, whatever the frame rate.
    ProgramRun r = Velmora(data.path(), "VELMORA_SERVER_URL=http://127.0.0.1:9/", "--frames 2000");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("Platform sign-in failed; playing offline"), std::string::npos) << r.err;
    EXPECT_FALSE(Files::Exists(data.path() / "velmora" / "device_account.json"));
    EXPECT_TRUE(Files::Exists(data.path() / "velmora" / "userPreferences.dat"));

    // The editor's development account signs in at once; its login is refused.
    ProgramRun editor = Velmora(data.path(), "VELMORA_SERVER_URL=http://127.0.0.1:9/",
                                "--editor-sign-in --frames 600");
    EXPECT_EQ(editor.exitCode, 0) << editor.err;
    EXPECT_NE(editor.err.find("Game server: cannot log in; playing offline"), std::string::npos)
        << editor.err;
}

TEST(VelmoraProgram, WritesTheLastFrameAsAPicture) {
    test::TempDir data;
    const fs::path png = data.path() / "frame.png";
    ProgramRun r = Velmora(data.path(), "", "--frames 4 --screenshot '" + png.string() + "'");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    auto bytes = Files::ReadAll(png);
    ASSERT_TRUE(bytes.has_value()) << r.err;
    EXPECT_EQ(bytes->substr(1, 3), "PNG");
    // A screenshot needs a frame to take.
    EXPECT_EQ(Velmora(data.path(), "", "--screenshot x.png").exitCode, 2);
}

#ifdef VELMORA_HAS_SERVER

using test::ServerProcess;

// The desktop gets an account of its own from the server on its first start and keeps
// it: in the production identity mode, where every request must carry the token of
// its account, the new player is asked for a nick (autoplay takes the proposed one,
// the desktop user's name), registered and logged in; the next start logs in with the
// same account without asking.
TEST(VelmoraProgram, SignsInWithADeviceAccountOfItsOwn) {
    test::TempDir dir;
    const fs::path key = dir.path() / "identity.key";
    ASSERT_TRUE(Files::WriteAtomic(key, "a key only this test and its server know\n", 0600));
    ServerProcess server(VELMORA_BINARY_DIR, dir.path() / "server.db",
                         {"--identity", "token", "--identity-secret-file", key.string()});
    ASSERT_FALSE(server.BaseUrl().empty()) << "velmora-server did not start";
    test::TempDir data;
    const fs::path account = data.path() / "velmora" / "device_account.json";
    std::string firstFile;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ProgramRun r = Velmora(data.path(),
                               "VELMORA_SERVER_URL=" + server.BaseUrl() +
                                   " VELMORA_ADS_URL=" + server.BaseUrl() + "ads/",
                               "--autoplay --frames 2000");
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err.find("asking for a nick") != std::string::npos, run == 0) << r.err;
        EXPECT_NE(r.err.find("Game server: logged in"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("cannot log in"), std::string::npos) << r.err;
        auto text = Files::ReadAll(account);
        ASSERT_TRUE(text.has_value()) << r.err;
        EXPECT_EQ(fs::status(account).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
        if (run == 0)
            firstFile = *text;
        else
            EXPECT_EQ(*text, firstFile) << "the second start keeps the account";
    }
    EXPECT_NE(firstFile.find("\"account_id\": \"8"), std::string::npos) << firstFile;
}

#endif

}  // namespace
}  // namespace velmora
