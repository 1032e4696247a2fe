#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/LocalClock.h"
#include "engine/platform/NetworkReachability.h"
#include "engine/scene/World.h"
#include "game/player_state/Globals.h"
#include "game/player_state/UserPreferences.h"
#include "game/server_client/HttpNetworkManager.h"
#include "game/server_client/ServerClientSettings.h"
#include "support/TestApp.h"

namespace velmora::test {

// What the scripted server saw of one request.
struct SeenRequest {
    std::string script;  // "velmora", "VelmoraGameController"
    int t = -1;
    std::string body;
    std::string contentType;
};

// A loopback HTTP server whose answers the test scripts. Every POST is recorded, and
// the script decides the answer. It also notes how many requests it was serving at
// once, so a test can tell whether the client ever had two in flight.
class ScriptedServer {
  public:
    using Script = std::function<void(const SeenRequest&, httplib::Response&)>;

    ScriptedServer() {
        server_.Post(R"(/([A-Za-z]+)\.php)",
                     [this](const httplib::Request& req, httplib::Response& res) {
                         SeenRequest seen;
                         seen.script = req.matches[1];
                         seen.t = req.has_param("t") ? std::stoi(req.get_param_value("t")) : -1;
                         seen.body = req.body;
                         seen.contentType = req.get_header_value("Content-Type");
                         Script script;
                         {
                             std::lock_guard lock(mutex_);
                             maxConcurrent_ = std::max(maxConcurrent_, ++concurrent_);
                             seen_.push_back(seen);
                             script = script_;
                         }
                         if (script)
                             script(seen, res);
                         else
                             res.set_content(R"({"result":0,"err_code":0})", "application/json");
                         std::lock_guard lock(mutex_);
                         --concurrent_;
                     });
        server_.set_tcp_nodelay(true);
        server_.new_task_queue = [] { return new httplib::ThreadPool(8); };
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::yield();
    }
    ~ScriptedServer() {
        Release();
        server_.stop();
        thread_.join();
    }

    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

    void SetScript(Script script) {
        std::lock_guard lock(mutex_);
        script_ = std::move(script);
    }
    // Answers every request with this status and body.
    void Answer(int status, std::string body) {
        SetScript([status, body](const SeenRequest&, httplib::Response& res) {
            res.status = status;
            res.set_content(body, "application/json");
        });
    }
    std::vector<SeenRequest> Seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    int SeenCount() { return static_cast<int>(Seen().size()); }
    int MaxConcurrent() {
        std::lock_guard lock(mutex_);
        return maxConcurrent_;
    }
    // For scripts that stall: waits until the test ends (or a long safety limit).
    void HoldUntilReleased() {
        std::unique_lock lock(mutex_);
        released_.wait_for(lock, std::chrono::seconds(10), [this] { return releasedFlag_; });
    }
    void Release() {
        {
            std::lock_guard lock(mutex_);
            releasedFlag_ = true;
        }
        released_.notify_all();
    }

  private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool releasedFlag_ = false;
    Script script_;
    std::vector<SeenRequest> seen_;
    int concurrent_ = 0, maxConcurrent_ = 0;
};

// Keeps every answer it is given.
class RecordingReceiver : public INetworkReciver {
  public:
    void OnMessageReceived(const HttpResponse& response) override { responses.push_back(response); }
    std::vector<HttpResponse> responses;
};

inline LocalDateTime FixedNow() {
    return LocalDateTime{2026, 3, 14, 15, 9, 26};
}

// A headless world with the run-wide services of the server client: the player record
// in a temporary folder, Globals, the request queue pointed at `baseUrl`, a device that
// says it is online and a clock fixed at FixedNow().
class ServerClientWorld {
  public:
    explicit ServerClientWorld(const std::string& baseUrl) {
        network = std::make_shared<FixedNetworkState>();
        SetNetworkState(network);
        ServerClientSettings::SetServerUrlOverride(baseUrl);
        LocalClock::SetSource([this] { return now; });
        Node* utilities = app.world().persistentRoot().AddChild("Utilities");
        prefs = utilities->AddComponent<UserPreferences>(
            UserPreferences::Config{dir.path(), {}, [this] { return now; }});
        prefs->playerData.userId = "12345";
        globals = Globals::Instance();
        manager = HttpNetworkManager::Instance();
        // Short attempts keep the failure cases quick; the defaults are checked apart.
        manager->timeout = 1;
    }
    ~ServerClientWorld() {
        SetNetworkState(nullptr);
        ServerClientSettings::SetServerUrlOverride(std::nullopt);
        LocalClock::SetSource({});
    }

    // Steps frames until the condition holds; between frames it waits on the sockets
    // (never on a clock). The real-time limit only keeps a broken test from hanging.
    bool PumpUntil(const std::function<bool()>& done, double limitSeconds = 10) {
        auto end = std::chrono::steady_clock::now() +
                   std::chrono::milliseconds(static_cast<int>(limitSeconds * 1000));
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            app.StepFrame();
            if (done())
                return true;
            if (HttpNetworkManager* m = HttpNetworkManager::Instance())
                m->WaitForNetwork(0.02);
        }
        return true;
    }
    bool Drain(double limitSeconds = 10) {
        return PumpUntil([this] { return manager->GetRequestsNumber() == 0; }, limitSeconds);
    }

    TestApp app;
    TempDir dir;
    LocalDateTime now = FixedNow();
    std::shared_ptr<FixedNetworkState> network;
    UserPreferences* prefs = nullptr;
    Globals* globals = nullptr;
    HttpNetworkManager* manager = nullptr;
};

}  // namespace velmora::test
