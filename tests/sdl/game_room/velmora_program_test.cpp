// The game program itself, run as the launcher runs it (SDL's dummy video driver, a
// data folder of its own): it ends itself after --frames, saves the player's record
// on the way out, plays in the language it is told, refuses arguments it does not
// know, and logs in to a game server in the background when one is named, or plays
// offline when none answers.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/io/Files.h"
#include "support/TestApp.h"

extern char** environ;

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

// velmora-server on a free loopback port; it prints "listening on ADDR:PORT".
class ServerProcess {
  public:
    explicit ServerProcess(const fs::path& db) {
        std::string binary = std::string(VELMORA_BINARY_DIR) + "/app/velmora-server";
        std::vector<std::string> args = {
            binary, "--listen", "127.0.0.1", "--port", "0", "--db", "sqlite:" + db.string()};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        if (posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        out_ = out[0];
        if (pid_ > 0)
            ReadAddress();
    }
    ~ServerProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
        if (out_ >= 0)
            close(out_);
    }
    const std::string& BaseUrl() const { return url_; }

  private:
    void ReadAddress() {
        std::string text;
        while (text.find('\n') == std::string::npos) {
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, 10000) <= 0)
                return;
            char buffer[256];
            ssize_t n = read(out_, buffer, sizeof buffer);
            if (n <= 0)
                return;
            text.append(buffer, static_cast<size_t>(n));
        }
        const std::string prefix = "listening on ";
        auto at = text.find(prefix);
        if (at == std::string::npos)
            return;
        std::string address = text.substr(at + prefix.size());
        url_ = "http://" + address.substr(0, address.find('\n')) + "/";
    }

    pid_t pid_ = -1;
    int out_ = -1;
    std::string url_;
};

TEST(VelmoraProgram, LogsInToTheGameServerInTheBackground) {
    test::TempDir dir;
    ServerProcess server(dir.path() / "server.db");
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
