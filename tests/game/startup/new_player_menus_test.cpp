// A new player's first start against the real velmora-server, from the loading screen:
// the nick typed into the nick panel, the map with the nick in the overlay, music
// switched off in the options, the ranking opened and closed with the back key; then a
// second start of the game on the same data folder.
#include "StartupFixture.h"

#include "engine/platform/LocalClock.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "game/menus/AudioController.h"
#include "game/menus/NickController.h"
#include "game/menus/Options.h"
#include "game/menus/Ranking.h"
#include "game/player_state/Globals.h"
#include "game/server_client/HttpNetworkManager.h"
#include "game/startup/BackManager.h"
#include "support/ServerProcess.h"

namespace velmora {
namespace {

#ifdef VELMORA_HAS_SERVER

using test::ConsentSource;
using test::RecordingAnalytics;
using test::ScriptedPlugin;

const std::string kOverlay = "MainMenu/Overlay/";

// One start of the game on a device whose folder outlives it: the three scenes, the
// platform signing in as the same account each time, the server on loopback.
class GameStart {
  public:
    GameStart(const std::filesystem::path& folder, const std::string& serverUrl) {
        Application::Reset();
        AudioMixer::Instance().SetDevice(&audio);
        PersistentData::SetPath(folder);
        Settings::Reload();
        LanguageController::ResetForTests();
        SetDeviceLanguageOverride("en");
        LocalClock::SetSource([] { return LocalDateTime{2026, 5, 1, 10, 0, 0}; });
        GameRoomScene::SetComputerPlaysLocalSeat(false);
        PlatformServiceFacade::UseEditorService(false);
        SetNetworkState(std::make_shared<FixedNetworkState>());
        // The game's own consent: a new player meets the dialog, a returning one not.
        AdsServices::InstallConsent(nullptr);
        AdsServices::ResetForTests();
        GameServicesPlugin::Install(std::make_shared<ScriptedPlugin>());
        Analytics::Install(std::make_unique<RecordingAnalytics>(
            std::make_shared<std::vector<RecordingAnalytics::Event>>()));
        ServerClientSettings::SetServerUrlOverride(serverUrl);
        QuilloryAdsManager::HouseAdsSettings::SetServerUrlOverride(serverUrl + "ads/");
        platform = Application::AttachTo(app.world());
        GameScenes::RegisterAll(app.world());
        GameScenes::EnsureServices();
        HttpNetworkManager::Instance()->timeout = 2;
        EXPECT_TRUE(app.world().LoadScene("LoadingScene"));
    }
    ~GameStart() {
        platform.Reset();
        GameServicesPlugin::Install(nullptr);
        AdsServices::InstallConsent(nullptr);
        Analytics::Install(nullptr);
        SetNetworkState(nullptr);
        ServerClientSettings::SetServerUrlOverride(std::nullopt);
        QuilloryAdsManager::HouseAdsSettings::SetServerUrlOverride(std::nullopt);
        ConsentHosts::Set(nullptr);
        LocalClock::SetSource({});
        SetDeviceLanguageOverride(std::nullopt);
        AudioMixer::Instance().SetDevice(nullptr);
        Application::Reset();
    }

    bool Until(const std::function<bool()>& done, double seconds) {
        return test::AdvanceWithNetwork(app, done, seconds);
    }
    bool OnTheMap() {
        auto* overlay = LoadingCanvasController::Instance();
        return app.world().activeSceneName() == "MainMenu" && !(overlay && overlay->Busy()) &&
               !app.TryFind("Panels/UI_NewWorldTransition");
    }
    // Until the button can be pressed where it is drawn (faded in, nothing over it).
    bool Pressable(const std::string& path, double seconds = 3) {
        return Until(
            [&] {
                auto* button = app.world().Find(path) ? app.Get<Button>(path) : nullptr;
                return button && button->IsInteractable() && app.IsTouchable(path);
            },
            seconds);
    }
    void Back() {
        Application::ReportBack();
        app.StepFrame();
    }
    std::string OverlayName() { return app.Get<Text>(kOverlay + "UI_ProfileView/Name")->text; }
    PlayerData& Record() { return UserPreferences::Instance()->playerData; }
    int Audible(const std::string& clip) const {
        int n = 0;
        for (const auto& shot : audio.oneShots)
            n += shot.clip == clip && shot.volume > 0;
        return n;
    }

    test::TestApp app;
    RecordingAudioDevice audio;
    Subscription platform;
};

TEST(NewPlayerMenus, NickAtStartUpMusicOffAndTheRankingThenARestart) {
    test::TempDir serverDir, device;
    test::ServerProcess server(VELMORA_BINARY_DIR, serverDir.path() / "server.db");
    ASSERT_FALSE(server.BaseUrl().empty()) << "velmora-server did not start";
    const std::string panel = "Panels/UI_NickPanel/Card/";
    {
        // Each step of the walk leaves its line in the log, which is what a check of
        // the real window reads.
        LogCapture log;
        GameStart run(device.path(), server.BaseUrl());
        // First the consent dialog: start-up waits for an answer.
        const std::string accept = "UI_ConsentPanel/Dialog/AcceptButton";
        ASSERT_TRUE(run.Pressable(accept, 5));
        EXPECT_EQ(run.app.world().activeSceneName(), "LoadingScene");
        EXPECT_FALSE(run.app.TryFind("Panels/UI_NickPanel")) << "nothing before the answer";
        ASSERT_TRUE(run.app.Tap(accept));
        // The server does not know the player: the nick panel, the platform's name
        // proposed, no way round it but a nick.
        ASSERT_TRUE(run.Pressable(panel + "OkButton", 10));
        EXPECT_FALSE(run.app.IsActive(panel + "CloseButton"));
        EXPECT_EQ(run.app.Get<InputField>(panel + "InputField")->text(), "ADA LOVELACE");
        EXPECT_EQ(run.app.world().activeSceneName(), "LoadingScene");
        ASSERT_TRUE(run.app.Tap(panel + "InputField"));
        while (!run.app.Get<InputField>(panel + "InputField")->text().empty())
            run.app.Backspace();
        run.app.Type("zielona żaba");
        ASSERT_TRUE(run.Pressable(panel + "OkButton"));
        ASSERT_TRUE(run.app.Tap(panel + "OkButton"));

        // Registered, logged in again, and on the map with the new nick over it.
        ASSERT_TRUE(run.Until([&] { return run.OnTheMap(); }, 15));
        EXPECT_TRUE(Globals::Instance()->serverLoggedIn) << "the second login found the account";
        EXPECT_EQ(run.Record().playerName, "ZIELONA ŻABA");
        EXPECT_EQ(run.OverlayName(), "ZIELONA ŻABA");
        EXPECT_EQ(run.Audible(AudioController::kJingle.name), 1) << "the start jingle";
        AudioController* audio = AudioController::Current();
        ASSERT_NE(audio, nullptr);
        EXPECT_TRUE(audio->IsGameMusicPlaying()) << "the map's music";

        // Options: music off, and the back key closes the options, not the game.
        ASSERT_TRUE(run.Pressable(kOverlay + "OptionsButton"));
        ASSERT_TRUE(run.app.Tap(kOverlay + "OptionsButton"));
        ASSERT_TRUE(run.Pressable(kOverlay + "UI_Options/Card/MusicToggle"));
        ASSERT_TRUE(run.app.Tap(kOverlay + "UI_Options/Card/MusicToggle"));
        EXPECT_FALSE(audio->IsMusicActive());
        EXPECT_FLOAT_EQ(AudioMixer::Instance().GetFloat(AudioChannels::Music), -80);
        for (const char* line : {"Consent: accepted", "Nick registered: ZIELONA ŻABA",
                                 "Audio: music 0 dB, effects 0 dB", "Options: music off"})
            EXPECT_EQ(log.Count(line), 1) << line;
        run.Back();
        ASSERT_TRUE(run.Until([&] { return !run.app.TryFind(kOverlay + "UI_Options"); }, 2));
        EXPECT_FALSE(Application::quitRequested());

        // The ranking: the player's own row, and back closes it.
        ASSERT_TRUE(run.Pressable(kOverlay + "RankingButton"));
        ASSERT_TRUE(run.app.Tap(kOverlay + "RankingButton"));
        auto* ranking = run.app.world().FindComponent<UI_Ranking>();
        ASSERT_NE(ranking, nullptr);
        ASSERT_TRUE(run.Until([&] { return ranking->RowsShown(); }, 10));
        ASSERT_FALSE(ranking->rankingList.empty());
        int own = 0;
        for (const RankingUserData& row : ranking->rankingList)
            if (row.isLocal) {
                ++own;
                EXPECT_EQ(row.user.name, "ZIELONA ŻABA");
            }
        EXPECT_EQ(own, 1);
        run.app.Advance(0.5);
        run.Back();
        ASSERT_TRUE(run.Until([&] { return !run.app.TryFind(kOverlay + "UI_Ranking"); }, 2));
        EXPECT_FALSE(Application::quitRequested()) << "back closed the panel, not the game";

        // With no panel left, back on the map ends the game (the record saved on the way).
        run.Back();
        EXPECT_TRUE(Application::quitRequested());
        ASSERT_TRUE(
            run.Until([] { return HttpNetworkManager::Instance()->GetRequestsNumber() == 0; }, 5));
    }
    {
        LogCapture log;
        GameStart again(device.path(), server.BaseUrl());
        ASSERT_TRUE(again.Until([&] { return again.OnTheMap(); }, 15));
        EXPECT_FALSE(again.app.TryFind("UI_ConsentPanel")) << "the answer is kept";
        EXPECT_FALSE(again.app.TryFind("Panels/UI_NickPanel")) << "the server knows the nick";
        EXPECT_TRUE(Globals::Instance()->serverLoggedIn);
        EXPECT_EQ(again.OverlayName(), "ZIELONA ŻABA");
        AudioController* audio = AudioController::Current();
        ASSERT_NE(audio, nullptr);
        EXPECT_FALSE(audio->IsMusicActive());
        EXPECT_FLOAT_EQ(AudioMixer::Instance().GetFloat(AudioChannels::Music), -80);
        EXPECT_TRUE(log.Contains("Audio: music -80 dB, effects 0 dB"));
        EXPECT_EQ(again.Audible(AudioController::kJingle.name), 0) << "the jingle is silent";
        ASSERT_TRUE(again.Pressable(kOverlay + "OptionsButton"));
        ASSERT_TRUE(again.app.Tap(kOverlay + "OptionsButton"));
        ASSERT_TRUE(again.Pressable(kOverlay + "UI_Options/Card/MusicToggle"));
        EXPECT_FALSE(
            again.app.Get<ButtonsToogle>(kOverlay + "UI_Options/Card/MusicToggle")->isActive);
    }
}

#endif

}  // namespace
}  // namespace velmora
