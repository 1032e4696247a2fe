/*
 * Checks the server's outer edge: script paths, HTTP replies, open connections, stopping, and
 * start-up options. The HttpDb tests run a server inside the test process on its own database and
 * post JSON to it, registering an account first where the answer must carry its name. One of them
 * also forks the built program, learns its port from the line it prints to a pipe, and ends it
 * with a signal. The option tests need no server: they pass an argument list, with any ini or key
 * file written beforehand, and expect either a config or an error text.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <barrier>
#include <cstdio>
#include <fstream>
#include <regex>
#include <thread>

#include "ServerTestSupport.h"
#include "engine/formats/Ini.h"
#include "server/GameServer.h"

namespace velmora::server::test {
namespace {

TEST(ScriptPath, ScriptNameWithOrWithoutALanguagePrefix) {
    // A nullptr marks a path that must be refused. One language part may precede the script, as in
    // "/pl/" or "/zh_TW/", but not a single letter and not two parts. The underscore accepted in
    // the prefix is refused in the script's own name.
    const std::pair<const char*, const char*> cases[] = {
        {"/velmora.php", "velmora"},
        {"/VelmoraGameController.php", "VelmoraGameController"},
        {"/pl/velmora.php", "velmora"},
        {"/pt-BR/velmora.php", "velmora"},
        {"/zh_TW/velmora.php", "velmora"},
        {"velmora.php", nullptr},
        {"/velmora", nullptr},
        {"/velmora.php/", nullptr},
        {"/p/velmora.php", nullptr},
        {"/pl/de/velmora.php", nullptr},
        {"/../velmora.php", nullptr},
        {"/pl/.php", nullptr},
        {"/vel_mora.php", nullptr},
    };
    for (const auto& [path, script] : cases) {
        std::string out;
        EXPECT_EQ(ParseScriptPath(path, out), script != nullptr) << path;
        if (script) {
            EXPECT_EQ(out, script) << path;
        }
    }
}

class HttpDb : public ::testing::Test {
  protected:
    // db comes before server because the server is built from its address, and reverse destruction
    // stops the server before the database goes.
    TestDatabase db;
    TestServer server{db.Url()};
};

TEST_F(HttpDb, BothScriptsAnswerAlsoUnderALanguagePrefix) {
    json reg = Envelope("12");
    reg["name"] = "Ala";
    // The account is registered under /pl and read below with other prefixes and with none, so the
    // prefix must not lead to separate data.
    ASSERT_EQ(server.Post("/pl/velmora.php?t=0", reg.dump()).status, 200);
    for (const char* path : {"/velmora.php?t=1", "/pl/velmora.php?t=1", "/pt-BR/velmora.php?t=1"})
        EXPECT_EQ(server.Post(path, Envelope("12").dump()).Json()["name"], "Ala") << path;

    // The rooms script answers with and without a prefix; t=3 is no operation there.
    for (const char* path : {"/VelmoraGameController.php?t=0", "/pl/VelmoraGameController.php?t=0"})
        EXPECT_GT(server.Post(path, Envelope("12").dump()).Json().value("room_id", 0), 0) << path;
    Reply game = server.Post("/VelmoraGameController.php?t=3", Envelope("12").dump());
    EXPECT_GE(game.status, 400);
    // The default of 0 makes a reply without "result" fail this check, so a refusal must be JSON
    // that carries a negative result.
    EXPECT_LT(game.Json().value("result", 0), 0);

    // In turn: an unknown script, no operation, an operation that is no number, a negative one,
    // and a path with two parts before the script.
    for (const char* path : {"/nothing.php?t=1", "/velmora.php", "/velmora.php?t=x",
                             "/velmora.php?t=-1", "/a/b/velmora.php?t=1"}) {
        Reply r = server.Post(path, Envelope("12").dump());
        EXPECT_GE(r.status, 400) << path;
        EXPECT_LT(r.Json().value("result", 0), 0) << path;
    }
    httplib::Client client("127.0.0.1", server.Port());
    // The same address answers a POST, so what is refused here is the method.
    auto get = client.Get("/velmora.php?t=1");
    ASSERT_TRUE(get);
    EXPECT_GE(get->status, 400);
}

// Every client keeps its connection open between its requests, as a phone does; all
// of them are answered at once, none waits for another's connection to time out.
TEST_F(HttpDb, SixtyFourKeepAliveConnectionsAreAllAnswered) {
    json reg = Envelope("12");
    reg["name"] = "Ala";
    ASSERT_EQ(server.User(T::Register, reg).status, 200);

    constexpr int kClients = 64;
    // The barrier holds every client until all 64 have finished the round, so no connection closes
    // early and frees the server for another. A server that tied each of a few workers to one idle
    // connection would leave the remaining clients to their read time-out.
    std::barrier allConnected(kClients);
    // Each thread writes only the elements at its own index, and they are read after the joins, so
    // no lock is needed.
    std::vector<int> answered(kClients, 0);
    std::vector<std::string> failures(kClients);
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i) {
        // i is captured by value because the loop goes on changing it while the threads run.
        clients.emplace_back([&, i] {
            httplib::Client client("127.0.0.1", server.Port());
            client.set_keep_alive(true);
            // Far below the keep-alive time-out: a client left waiting fails.
            client.set_read_timeout(3, 0);
            client.set_connection_timeout(3, 0);
            std::string body = Envelope("12").dump();
            for (int round = 0; round < 3; ++round) {
                auto r = client.Post("/velmora.php?t=1", body, "application/json");
                if (r && r->status == 200 && json::parse(r->body)["name"] == "Ala")
                    ++answered[i];
                else
                    failures[i] += "round " + std::to_string(round) + ": " +
                                   (r ? std::to_string(r->status) : httplib::to_string(r.error())) +
                                   "; ";
                // A failed round must arrive here too, or the other 63 threads would wait for
                // ever. That is why a failure is noted as text and does not end the thread.
                allConnected.arrive_and_wait();  // every connection is open and idle here
            }
        });
    }
    for (auto& t : clients)
        t.join();
    for (int i = 0; i < kClients; ++i)
        EXPECT_EQ(answered[i], 3) << "client " << i << ": " << failures[i];
}

TEST_F(HttpDb, StopJoinsAndClosesThePort) {
    int port = server.Port();
    // A request that succeeds before the stop shows that the failure at the end is due to Stop.
    ASSERT_EQ(server.User(T::Login, Envelope("1")).status, 200);
    server.App().Stop();
    server.App().Stop();  // twice is harmless
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(2, 0);
    // The result converts to false only when there was no HTTP response at all; an error status
    // would still count as an answer.
    EXPECT_FALSE(client.Post("/velmora.php?t=1", Envelope("1").dump(), "application/json"));
}

// The built program: prints its address once it accepts connections, and a SIGTERM
// ends it cleanly.
TEST_F(HttpDb, TheProgramServesUntilSigterm) {
    std::string configFile = (db.Dir() / "server.ini").string();
    // Port 0 lets the system pick a free port, which the program must then print. The stream is a
    // temporary, so the file is written and closed by the end of this statement, before the fork.
    std::ofstream(configFile) << "[server]\nport = 0\nlisten = 127.0.0.1\n";
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child's standard output becomes the write end of the pipe; the two original
        // descriptors are then no longer needed.
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        std::string binary = std::string(VELMORA_BINARY_DIR) + "/app/velmora-server";
        execl(binary.c_str(), binary.c_str(), "--config", configFile.c_str(), "--db",
              db.Url().c_str(), static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit skips the exit handlers and buffered output copied
        // from the parent, and 127 then fails the exit status check.
        _exit(127);
    }
    // While the parent held its own write end open, fgets would see no end of file if the program
    // died without printing, and would block.
    close(out[1]);
    FILE* lines = fdopen(out[0], "r");
    char buffer[256] = {};
    bool gotLine = std::fgets(buffer, sizeof buffer, lines) != nullptr;
    std::smatch m;
    std::string line = buffer;
    // m refers into line, so line must stay alive and unchanged while m is used. The pattern takes
    // in the newline, so a line cut short does not match.
    bool matched = std::regex_search(line, m, std::regex(R"(^listening on 127\.0\.0\.1:(\d+)\n$)"));
    if (gotLine && matched) {
        httplib::Client client("127.0.0.1", std::stoi(m[1]));
        client.set_read_timeout(10, 0);
        auto r = client.Post("/velmora.php?t=1", Envelope("3").dump(), "application/json");
        ASSERT_TRUE(r);
        // Account 3 was never registered in this database; the refusal still proves that the
        // program read the request and answered it.
        EXPECT_EQ(json::parse(r->body)["result"], -1);
    }
    // The child is ended and reaped before gotLine is asserted, since a failing ASSERT leaves the
    // test at once.
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    std::fclose(lines);
    ASSERT_TRUE(gotLine);
    EXPECT_TRUE(matched) << line;
    // WIFEXITED is true only if the program ended by itself; being killed by SIGTERM's default
    // action would fail here.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(ServerConfig, CommandLineOverConfigFileOverDefaults) {
    velmora::test::TempDir dir;
    std::string file = (dir.path() / "velmora.ini").string();
    std::ofstream(file) << "; studio settings\n[server]\nport = 9000\nsalt = FromFile9\n"
                           "db = postgres://game@db.internal/velmora\n";
    std::string error;
    auto c = ParseServerConfig({"--config", file, "--port=0", "--listen", "0.0.0.0",
                                "--allow-dev-identity-on-network", "yes"},
                               error);
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(c->port, 0);
    EXPECT_EQ(c->listen, "0.0.0.0");
    EXPECT_EQ(c->salt, "FromFile9");
    EXPECT_EQ(c->db, "postgres://game@db.internal/velmora");

    auto defaults = ParseServerConfig({}, error);
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->listen, "127.0.0.1");
    EXPECT_EQ(defaults->db, "sqlite:velmora.db");
    EXPECT_EQ(defaults->salt, kDefaultIntegritySalt);
    EXPECT_EQ(defaults->identity, IdentityMode::Development);
}

// Progress saves are signed by the game with its shipped salt.
TEST(ServerConfig, DefaultSaltIsTheOneTheGameShips) {
    auto shipped =
        IniFile::TryLoad(std::string(VELMORA_SERVER_RESOURCES_DIR) + "/../ServerClient.ini");
    ASSERT_TRUE(shipped);
    // The two copies of the salt must change together, or the server would reckon signatures with
    // another salt than the game.
    EXPECT_EQ(shipped->GetString("integrity", "salt"), kDefaultIntegritySalt);
}

TEST(ServerConfig, TokenModeTakesItsKeyFromAFile) {
    velmora::test::TempDir dir;
    std::string key = (dir.path() / "key").string();
    const std::string secret = "s3cret-of-thirty-two-bytes-or-so";
    std::ofstream(key) << secret << "\n";
    std::string error;
    // Token mode checks every request's token, so it may listen anywhere.
    auto c = ParseServerConfig(
        {"--identity", "token", "--identity-secret-file", key, "--listen", "0.0.0.0"}, error);
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(c->identity, IdentityMode::Token);
    // The file ends in a newline that must not become part of the key. The secret is exactly 32
    // characters long, and the refusal below names that number.
    EXPECT_EQ(c->identitySecret, secret);

    // A key short enough to guess is refused, not used.
    std::ofstream(key) << "s3cret\n";
    // Opening the file for writing again emptied it, so it now holds only the 6 characters of the
    // short key.
    EXPECT_FALSE(ParseServerConfig({"--identity", "token", "--identity-secret-file", key}, error));
    EXPECT_NE(error.find("32"), std::string::npos) << error;
}

// The development identity lets anyone act for any account id: it serves loopback only,
// unless an operator says in so many words that it is meant, and --help says so.
TEST(ServerConfig, DevIdentityOnlyOnLoopbackUnlessAllowed) {
    const std::pair<const char*, bool> addresses[] = {
        {"127.0.0.1", true},     {"127.9.8.7", true},  {"localhost", true}, {"::1", true},
        {"0.0.0.0", false},      {"::", false},        {"10.0.0.5", false}, {"192.168.1.2", false},
        {"game.example", false}, {"128.0.0.1", false},
    };
    for (const auto& [address, loopback] : addresses) {
        std::string error;
        auto c = ParseServerConfig({"--listen", address}, error);
        EXPECT_EQ(c.has_value(), loopback) << address;
        if (!loopback) {
            EXPECT_NE(error.find("--allow-dev-identity-on-network"), std::string::npos) << error;
        }
        auto allowed = ParseServerConfig(
            {"--listen", address, "--allow-dev-identity-on-network", "yes"}, error);
        EXPECT_TRUE(allowed) << address << ": " << error;
    }
    std::string error;
    // Naming the option is not enough: with "no" the address is refused as if the option were
    // absent.
    EXPECT_FALSE(
        ParseServerConfig({"--listen", "0.0.0.0", "--allow-dev-identity-on-network", "no"}, error));
    EXPECT_NE(ServerUsage().find("--allow-dev-identity-on-network"), std::string::npos);
    EXPECT_NE(ServerUsage().find("loopback"), std::string::npos);
}

TEST(ServerConfig, BadOptionsAreRefused) {
    // Each list is wrong in its own way: 70000 is above the highest port 65535, "80x" has a
    // trailing letter, "--salt=" has an empty value, and the last three begin with words that are
    // no options.
    const std::vector<std::vector<std::string>> cases = {
        {"--port", "70000"},
        {"--port", "80x"},
        {"--port"},
        {"--identity", "open"},
        {"--identity", "token"},  // no key
        {"--identity_secret", "x"},
        {"--identity-secret-file", "/nonexistent/key"},
        {"--config", "/nonexistent/velmora.ini"},
        {"--salt="},
        {"--colour", "red"},
        {"stray"},
        {"accounts", "delete", "12"},
        {"tokens", "revoke"},
    };
    for (const auto& args : cases) {
        // Declared inside the loop, so a message left by an earlier case cannot pass for this
        // one's.
        std::string error;
        EXPECT_FALSE(ParseServerConfig(args, error)) << args[0];
        EXPECT_FALSE(error.empty()) << args[0];
    }
}

}  // namespace
}  // namespace velmora::server::test
