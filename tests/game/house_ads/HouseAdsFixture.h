#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/io/Files.h"
#include "engine/io/Resources.h"
#include "engine/io/Settings.h"
#include "engine/platform/DeviceLanguage.h"
#include "engine/scene/World.h"
#include "game/house_ads/HouseAdsCachingSpritesManager.h"
#include "game/house_ads/HouseAdsManager.h"
#include "game/house_ads/HouseAdsViews.h"
#include "game/house_ads/HttpRequester.h"
#include "support/TestApp.h"

namespace velmora::test {

using namespace velmora::QuilloryAdsManager;

// One of the shipped pictures, as bytes: a real PNG for answers.
inline std::string ShippedPng(const std::string& name) {
    return Files::ReadAll(Resources::Root() / "server/ads" / name).value_or("");
}

// A house-ad server on loopback whose answers the test writes, misbehaving on
// purpose when asked to. It records every request.
class ScriptedAdServer {
  public:
    struct Seen {
        std::string method, path, body;
    };
    // (path, body) → the answer.
    using Script = std::function<void(const Seen&, httplib::Response&)>;

    ScriptedAdServer() {
        auto handle = [this](const httplib::Request& req, httplib::Response& res) {
            Seen seen{req.method, req.path, req.body};
            Script script;
            {
                std::lock_guard lock(mutex_);
                seen_.push_back(seen);
                script = script_;
            }
            if (script)
                script(seen, res);
            else
                res.status = 404;
        };
        server_.Post(".*", handle);
        server_.Get(".*", handle);
        // The client keeps its connections open between requests and each open
        // connection holds a thread here: enough threads that none waits for one.
        server_.new_task_queue = [] { return new httplib::ThreadPool(32); };
        server_.set_keep_alive_timeout(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::yield();
    }
    ~ScriptedAdServer() {
        server_.stop();
        thread_.join();
    }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/ads/"; }
    void SetScript(Script script) {
        std::lock_guard lock(mutex_);
        script_ = std::move(script);
    }
    std::vector<Seen> Seen_(const std::string& path) const {
        std::lock_guard lock(mutex_);
        std::vector<Seen> out;
        for (const auto& s : seen_)
            if (s.path == path)
                out.push_back(s);
        return out;
    }
    int Count(const std::string& path) const { return static_cast<int>(Seen_(path).size()); }

  private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::vector<Seen> seen_;
    Script script_;
};

// A headless world with the house-ad client in a temporary persistent folder,
// pointed at `baseUrl`, on a clock the test moves by hand.
class HouseAdsWorld {
  public:
    explicit HouseAdsWorld(const std::string& baseUrl, const std::filesystem::path& folder,
                           const char* language = "en") {
        PersistentData::SetPath(folder);
        Settings::Reload();
        SetDeviceLanguageOverride(std::string(language));
        HouseAdsSettings::SetServerUrlOverride(baseUrl);
        HouseAdsPlacementInter::_hasBeenShown = false;
        manager = HouseAdsManager::Instance();
        manager->clock = [this] { return now; };
        manager->InitializeHouseAdsManager(30);
        sprites = HouseAdsCachingSpritesManager::Instance();
    }
    ~HouseAdsWorld() {
        HouseAdsSettings::SetServerUrlOverride(std::nullopt);
        SetDeviceLanguageOverride(std::nullopt);
    }

    // Frames until the condition holds, waiting on the sockets between frames (never
    // on a clock); the real-time limit only keeps a broken test from hanging.
    bool PumpUntil(const std::function<bool()>& done, double limitSeconds = 10) {
        auto end = std::chrono::steady_clock::now() +
                   std::chrono::milliseconds(static_cast<int>(limitSeconds * 1000));
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            app.StepFrame();
            if (done())
                return true;
            if (HttpRequester* http = HttpRequester::Instance())
                http->WaitForNetwork(0.02);
        }
        return true;
    }
    // Until nothing is in flight: answers arrived, requests ended or are waiting.
    bool Settle(double limitSeconds = 10) {
        return PumpUntil(
            [] {
                HttpRequester* http = HttpRequester::Instance();
                return http && http->InFlight() == 0;
            },
            limitSeconds);
    }
    // Moves the injected clock and runs a frame so due retries go out.
    void Wait(double seconds) {
        now += seconds;
        app.StepFrame();
    }

    TestApp app;
    double now = 1000;
    HouseAdsManager* manager = nullptr;
    HouseAdsCachingSpritesManager* sprites = nullptr;
};

// A valid answer for `placement` whose picture is `file` on the same server.
inline std::string AdAnswer(const std::string& base, int adId, int adType, const std::string& file,
                            const std::string& click = "https://velmora.example/x",
                            const std::string& extra = "") {
    return "{\"adId\":" + std::to_string(adId) + ",\"adType\":" + std::to_string(adType) +
           ",\"url\":\"" + base + "files/" + file + "\",\"clickUrl\":\"" + click +
           "\",\"buttonText\":\"Play\",\"buttonColor\":\"#ff8806\"" + extra + "}";
}

}  // namespace velmora::test
