#pragma once

// Shared by the server tests: a database per test and an in-process server on an
// ephemeral loopback port.

#include <gtest/gtest.h>
#include <httplib.h>
#include <libpq-fe.h>

#include <unistd.h>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/formats/Sha1.h"
#include "server/ServerApp.h"
#include "support/TestApp.h"

namespace velmora::server::test {

using nlohmann::json;

// The same tests run against SQLite and, when the PostgreSQL fixture is up (it writes
// the server's address to the file named by VELMORA_TEST_PG_URL_FILE), against
// PostgreSQL, each test in a schema of its own so parallel tests never meet.
class TestDatabase {
  public:
    TestDatabase() {
        const char* file = std::getenv("VELMORA_TEST_PG_URL_FILE");
        if (!file || !*file) {
            url_ = "sqlite:" + (dir_.path() / "accounts.db").string();
            return;
        }
        std::ifstream in(file);
        std::getline(in, adminUrl_);
        if (adminUrl_.empty()) {
            ADD_FAILURE() << "no PostgreSQL address in " << file;
            return;
        }
        static std::atomic<int> counter{0};
        schema_ = "t" + std::to_string(getpid()) + "_" + std::to_string(counter++);
        Admin("DROP SCHEMA IF EXISTS " + schema_ + " CASCADE; CREATE SCHEMA " + schema_);
        url_ = adminUrl_ + "?options=-csearch_path%3D" + schema_;
    }
    ~TestDatabase() {
        if (!schema_.empty())
            Admin("DROP SCHEMA IF EXISTS " + schema_ + " CASCADE");
    }
    const std::string& Url() const { return url_; }
    bool IsPostgres() const { return !schema_.empty(); }
    const std::filesystem::path& Dir() const { return dir_.path(); }

  private:
    void Admin(const std::string& sql) {
        PGconn* c = PQconnectdb(adminUrl_.c_str());
        if (PQstatus(c) != CONNECTION_OK) {
            ADD_FAILURE() << "cannot reach the test PostgreSQL: " << PQerrorMessage(c);
        } else {
            PGresult* r = PQexec(c, sql.c_str());
            if (PQresultStatus(r) != PGRES_COMMAND_OK)
                ADD_FAILURE() << sql << ": " << PQerrorMessage(c);
            PQclear(r);
        }
        PQfinish(c);
    }

    velmora::test::TempDir dir_;
    std::string adminUrl_, schema_, url_;
};

struct Reply {
    int status = -1;  // -1: no answer at all
    std::string body;
    json Json() const { return json::parse(body, nullptr, false); }
};

// velmora-server in this process on 127.0.0.1 and a port of its own.
class TestServer {
  public:
    explicit TestServer(const std::string& dbUrl,
                        const std::function<void(ServerConfig&)>& tweak = {},
                        std::unique_ptr<IdentityCheck> identity = nullptr,
                        std::function<int64_t()> roomClock = {}) {
        config_.db = dbUrl;
        config_.port = 0;
        if (tweak)
            tweak(config_);
        std::string error;
        app_ = ServerApp::Create(config_, error, std::move(identity), std::move(roomClock));
        if (!app_) {
            ADD_FAILURE() << "server not created: " << error;
            return;
        }
        if (!app_->Start()) {
            ADD_FAILURE() << "server did not start";
            return;
        }
        // The client library's statics are made on first use, by this thread before any
        // client thread of a test: under ThreadSanitizer that first use on two threads
        // at once reads as a race inside the (uninstrumented) library.
        Post("/", "");
    }
    ~TestServer() {
        if (app_)
            app_->Stop();
    }

    ServerApp& App() { return *app_; }
    int Port() const { return app_ ? app_->Port() : 0; }
    const ServerConfig& Config() const { return config_; }

    Reply Post(const std::string& path, const std::string& body,
               const httplib::Headers& headers = {}) {
        httplib::Client client("127.0.0.1", Port());
        client.set_read_timeout(10, 0);
        auto r = client.Post(path.c_str(), headers, body, "application/json");
        if (!r)
            return {};
        return {r->status, r->body};
    }
    // A user-services request: "t" and the body.
    Reply User(int t, const json& body, const httplib::Headers& headers = {}) {
        return Post("/velmora.php?t=" + std::to_string(t), body.dump(), headers);
    }

  private:
    ServerConfig config_;
    std::unique_ptr<ServerApp> app_;
};

inline json Envelope(const std::string& id) {
    return {{"google_id", id}, {"ios", 0}};
}

// A progress save body signed the way the game signs it.
inline json SaveBody(const std::string& id, int world, int level, int transitions, int cash,
                     const std::string& date, const std::string& salt = kDefaultIntegritySalt) {
    json body = Envelope(id);
    body["world"] = world;
    body["level"] = level;
    body["transitions"] = transitions;
    body["cash"] = cash;
    body["date"] = date;
    body["s"] = Sha1::Hex(id + std::to_string(world) + std::to_string(level) +
                          std::to_string(cash) + id + date + salt);
    return body;
}

// Operation numbers of the user-services script, as the game sends them.
namespace T {
constexpr int Register = 0, Login = 1, GetRanking = 4, SaveProgress = 5, SetAvatar = 6,
              GetRankingPosition = 7, SetFacebookId = 8;
}

}  // namespace velmora::server::test
