/*
 * Runs the game's startup in memory and lets a test script what surrounds it. StartupTest replaces
 * the process-wide services with doubles, attaches the application to a test world and registers
 * the scenes; Start() then loads the first one. Tests steer a run through the shared doubles and
 * the player record, step frames until a condition holds, and read the outcome from the recorded
 * events. Because the replacements are global, TearDown() has to take them back before the
 * fixture's members are destroyed.
 */
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/io/Settings.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Application.h"
#include "engine/platform/DeviceLanguage.h"
#include "engine/platform/NetworkReachability.h"
#include "engine/scene/World.h"
#include "game/ads/AdsServices.h"
#include "game/ads/DesktopConsentHost.h"
#include "game/game_room_scene/GameRoomScene.h"
#include "game/house_ads/HouseAdsManager.h"
#include "game/localization/LanguageController.h"
#include "game/player_state/UserPreferences.h"
#include "game/scenes/GameScenes.h"
#include "game/server_client/HttpNetworkManager.h"
#include "game/server_client/ServerClientSettings.h"
#include "game/social/PlatformServiceFacade.h"
#include "game/startup/LoadingCanvasController.h"
#include "game/story_progress/WorldMap.h"
#include "support/TestApp.h"

namespace velmora::test {

// Frames until `done`, at most `seconds` of them, letting the transfers to a loopback
// server move between them.
inline bool AdvanceWithNetwork(TestApp& app, const std::function<bool()>& done, double seconds) {
    // The limit is counted in frames of game time, not in wall time. The condition is checked
    // before each frame, so one that already holds costs no frame.
    for (int i = 0; i < app.FramesFor(seconds); ++i) {
        if (done())
            return true;
        // Frames can run by faster than a transfer finishes, so the loop gives the network a
        // moment, but only while the manager reports a request.
        if (auto* manager = HttpNetworkManager::Instance(); manager && manager->IsRequestServed())
            manager->WaitForNetwork(0.05);
        app.StepFrame();
    }
    // Catches a condition that the very last frame made true.
    return done();
}

// Analytics kept in memory, in order.
class RecordingAnalytics final : public IAnalytics {
  public:
    struct Event {
        std::string name;
        // Empty when the event was sent without a value, which is not the same as a value of 0.
        std::optional<float> value;
    };
    explicit RecordingAnalytics(std::shared_ptr<std::vector<Event>> events)
        : events_(std::move(events)) {}
    void DesignEvent(std::string_view name, std::optional<float> value) override {
        // The name comes as a view that may end with the call, so it is copied into a string.
        events_->push_back({std::string(name), value});
    }
    // Progression events are dropped, so counts and sizes of the list concern design events alone.
    void ProgressionEvent(ProgressionStatus, std::string_view, std::string_view) override {}

  private:
    std::shared_ptr<std::vector<Event>> events_;
};

// A platform plug-in that answers as the test says: a queue of statuses, one per
// sign-in call (the last one repeats).
class ScriptedPlugin final : public IGameServicesPlugin {
  public:
    // Must hold at least one status when Authenticate() is called, since the front is read without
    // a check.
    std::deque<SignInStatus> answers{SignInStatus::Success};
    bool authenticated = false;
    int calls = 0;
    std::string name = "Ada Lovelace";
    std::string id = "g0042";

    bool IsAuthenticated() const override { return authenticated; }
    void Authenticate(std::function<void(SignInStatus)> callback) override {
        ++calls;
        SignInStatus status = answers.front();
        // The last status stays in the queue. With {InternalError, Success} the first call takes
        // and removes InternalError, the second takes Success, and so does each later one.
        if (answers.size() > 1)
            answers.pop_front();
        // Set before the callback, which runs inside this call, so code that asks
        // IsAuthenticated() from there already sees the new state.
        if (status == SignInStatus::Success)
            authenticated = true;
        callback(status);
    }
    std::string UserName() const override { return name; }
    std::string UserId() const override { return id; }
};

class ConsentSource final : public IConsentStatusSource {
  public:
    // Open to change after installation: the fixture keeps a shared pointer to the source, and
    // Status() reads the field afresh on each call.
    ConsentStatus status = ConsentStatus::NOT_REQUIRED;
    ConsentStatus Status() const override { return status; }
};

// A whole run of the game without a window: the three scenes, the run's services, a
// scripted platform and consent, and no game server unless a test gives one.
class StartupTest : public ::testing::Test {
  protected:
    // The order matters. The data path points to the temporary directory before the settings are
    // reloaded, so the stored consent answer belongs to this test alone. The doubles are installed
    // before the application is attached and the scenes are registered. A test wanting another
    // language must set the member before this runs.
    void SetUp() override {
        Application::Reset();
        AudioMixer::Instance().SetDevice(&audio);
        PersistentData::SetPath(dir.path());
        Settings::Reload();
        // Consent was answered in an earlier run; the dialog's own tests meet it new.
        Settings::SetInt(DesktopConsentHost::kAnswerKey, DesktopConsentHost::Accepted);
        LanguageController::ResetForTests();
        SetDeviceLanguageOverride(language);
        GameRoomScene::SetComputerPlaysLocalSeat(false);
        PlatformServiceFacade::UseEditorService(false);
        // Starts offline; the shared pointer lets a test alter the state later.
        network = std::make_shared<FixedNetworkState>(NetworkReachability::NotReachable);
        SetNetworkState(network);
        consent = std::make_shared<ConsentSource>();
        AdsServices::InstallConsent(consent);
        AdsServices::ResetForTests();
        plugin = std::make_shared<ScriptedPlugin>();
        GameServicesPlugin::Install(plugin);
        Analytics::Install(std::make_unique<RecordingAnalytics>(events));
        // A port nobody listens on: the server is simply not there.
        ServerClientSettings::SetServerUrlOverride(std::string("http://127.0.0.1:9/"));
        QuilloryAdsManager::HouseAdsSettings::SetServerUrlOverride(
            std::string("http://127.0.0.1:9/ads/"));
        platform = Application::AttachTo(app.world());
        GameScenes::RegisterAll(app.world());
    }
    // The platform subscription goes first, while the world is still alive, and the global
    // replacements follow. ConsentHosts is cleared too, although SetUp() sets none, so a host put
    // in by a test does not stay behind.
    void TearDown() override {
        platform.Reset();
        GameServicesPlugin::Install(nullptr);
        AdsServices::InstallConsent(nullptr);
        Analytics::Install(nullptr);
        SetNetworkState(nullptr);
        ServerClientSettings::SetServerUrlOverride(std::nullopt);
        QuilloryAdsManager::HouseAdsSettings::SetServerUrlOverride(std::nullopt);
        ConsentHosts::Set(nullptr);
        GameRoomScene::SetComputerPlaysLocalSeat(false);
        SetDeviceLanguageOverride(std::nullopt);
        // The mixer holds the address of a fixture member and must let go before that member is
        // destroyed.
        AudioMixer::Instance().SetDevice(nullptr);
        Application::Reset();
    }

    // Kept apart from SetUp() so a test can adjust the doubles before the run begins. The services
    // must exist before the loading scene is loaded.
    void Start() {
        GameScenes::EnsureServices();
        ASSERT_TRUE(app.world().LoadScene("LoadingScene"));
        app.StepFrames(2);
    }
    PlayerData& Record() { return UserPreferences::Instance()->playerData; }
    std::string Scene() { return app.world().activeSceneName(); }
    // A missing overlay counts as not up.
    bool OverlayUp() {
        auto* overlay = LoadingCanvasController::Instance();
        return overlay && overlay->Busy();
    }
    bool AdvanceWithNetwork(const std::function<bool()>& done, double seconds) {
        return test::AdvanceWithNetwork(app, done, seconds);
    }
    // Until the scene is active and the loading screen has gone.
    bool ReachScene(const std::string& name, double seconds) {
        // Both conditions must hold in the same frame, since a scene can be active while the
        // loading screen still covers it. This wait does not pump the network; runs that depend on
        // a server use AdvanceWithNetwork().
        return app.AdvanceUntil([&] { return Scene() == name && !OverlayUp(); }, seconds);
    }
    int Count(const std::string& name) const {
        int n = 0;
        for (const auto& e : *events)
            n += e.name == name;
        return n;
    }
    bool Sent(const std::string& name) const { return Count(name) > 0; }
    std::string EventList() const {
        std::string all;
        for (const auto& e : *events)
            all += e.name + " ";
        return all;
    }
    // LevelPath(3) ends in "World/Level_3"; the number is not padded.
    static std::string LevelPath(int level) {
        return "MainMenu/StoryModePage/MapScrollView/Content/World/Level_" + std::to_string(level);
    }

    std::string language = "en";
    LogCapture log;
    // Stands before the app, so it is destroyed after it and the files stay in place while the
    // world comes down.
    TempDir dir;
    TestApp app;
    RecordingAudioDevice audio;
    Subscription platform;
    std::shared_ptr<FixedNetworkState> network;
    std::shared_ptr<ConsentSource> consent;
    std::shared_ptr<ScriptedPlugin> plugin;
    std::shared_ptr<std::vector<RecordingAnalytics::Event>> events =
        std::make_shared<std::vector<RecordingAnalytics::Event>>();
};

}  // namespace velmora::test
