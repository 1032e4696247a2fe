// A new player's first run against the real velmora-server, then a restart from the
// same folder: the nick registered at start-up, a new face, music switched off, and
// after the restart the music still off and the new face in the overlay.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/io/Files.h"
#include "engine/io/Settings.h"
#include "engine/platform/DeviceLanguage.h"
#include "engine/platform/LocalClock.h"
#include "engine/platform/NetworkReachability.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "game/localization/LanguageController.h"
#include "game/menus/AudioController.h"
#include "game/menus/AvatarPicker.h"
#include "game/menus/Menus.h"
#include "game/menus/NickController.h"
#include "game/menus/Options.h"
#include "game/player_state/Globals.h"
#include "game/player_state/UserPreferences.h"
#include "game/server_client/HttpNetworkManager.h"
#include "game/server_client/ServerClientSettings.h"
#include "game/server_client/ServerCommunication.h"
#include "support/ServerProcess.h"
#include "support/TestApp.h"

namespace velmora::test {
namespace {

#ifdef VELMORA_HAS_SERVER

// One run of the game on a device whose folder outlives the run.
class GameRun : public ILoginResponse {
  public:
    // The folder is set before the settings are reloaded, so they come from this device and not
    // from the run before. Language, network, server address and clock follow ahead of the first
    // component, so what is built below starts with this run's values.
    GameRun(const std::filesystem::path& folder, const std::string& url, LocalDateTime now)
        : now_(now) {
        PersistentData::SetPath(folder);
        Settings::Reload();
        LanguageController::ResetForTests();
        SetDeviceLanguageOverride("en");
        SetNetworkState(std::make_shared<FixedNetworkState>());
        ServerClientSettings::SetServerUrlOverride(url);
        // The clock stands still at now_ however many frames pass. The lambda holds this, so the
        // destructor has to take it out again.
        LocalClock::SetSource([this] { return now_; });
        Node* utilities = app.world().persistentRoot().AddChild("Utilities");
        prefs = utilities->AddComponent<UserPreferences>(
            UserPreferences::Config{folder, {}, [this] { return now_; }});
        // Both runs use the same id, which is how the server knows the player again in the second
        // one.
        prefs->playerData.userId = "31337";
        Globals::Instance();
        HttpNetworkManager::Instance()->timeout = 2;
        AudioMixer::Instance().SetDevice(&device);
        audio = AudioController::Instance();
        Menus::RegisterTemplates();
        screen = app.root().AddChild("Screen");
        screen->rect().SetPlaced({0, 0}, {360, 640}, {720, 1280});
        screen->AddComponent<Canvas>();
        screen->AddComponent<GraphicRaycaster>();
        communication = screen->AddComponent<ServerCommunication>();
        profile = Menus::AddProfileView(*screen);
    }
    // A destructor's body runs before the members go, so the mixer lets go of device, and the
    // clock of now_, while both still exist. The other resets undo process-wide overrides that the
    // next run or test would inherit.
    ~GameRun() override {
        AudioMixer::Instance().SetDevice(nullptr);
        SetNetworkState(nullptr);
        ServerClientSettings::SetServerUrlOverride(std::nullopt);
        LocalClock::SetSource({});
        LanguageController::ResetForTests();
        SetDeviceLanguageOverride(std::nullopt);
    }
    void OnLoginResponse(LOGIN_RESPONSE r) override { logins.push_back(r); }
    // Earlier answers stay in logins, so the wait is for the list to grow past its old size. With
    // no answer in time the test is marked as failed and NETWORK_ERROR is returned, which keeps
    // back() off an empty vector.
    LOGIN_RESPONSE Login() {
        const size_t before = logins.size();
        communication->LoginUser(this);
        EXPECT_TRUE(Pump([&] { return logins.size() > before; }));
        return logins.size() > before ? logins.back() : LOGIN_RESPONSE::NETWORK_ERROR;
    }
    // Frames and network waits take turns, because the answers come from another process and game
    // time alone would not bring them. It gives up after 2000 rounds. done is asked once more at
    // the end, so it must bear repeated calls.
    bool Pump(const std::function<bool()>& done) {
        for (int i = 0; i < 2000 && !done(); ++i) {
            app.StepFrame();
            HttpNetworkManager::Instance()->WaitForNetwork(0.005);
        }
        return done();
    }
    std::string ShownFace() { return profile->Find("Avatar")->GetComponent<Image>()->picture; }
    std::string ShownName() { return profile->Find("Name")->GetComponent<Text>()->text; }

    LocalDateTime now_;
    TestApp app;
    RecordingAudioDevice device;
    UserPreferences* prefs = nullptr;
    AudioController* audio = nullptr;
    Node* screen = nullptr;
    ServerCommunication* communication = nullptr;
    Node* profile = nullptr;
    std::vector<LOGIN_RESPONSE> logins;
};

TEST(FirstRun, NickFaceAndMusicSurviveARestart) {
    // Locals are destroyed in reverse order, so the server object goes before the folder that
    // holds its database, and both folders outlast the two runs.
    TempDir serverDir, device;
    ServerProcess server(VELMORA_BINARY_DIR, serverDir.path() / "server.db");
    ASSERT_FALSE(server.BaseUrl().empty()) << "velmora-server did not start";
    std::string faceChosen;
    int idChosen = -1;
    {
        // The block ends this run before the second is built. Two runs alive together would share
        // the process-wide hooks, and the destructor of one would strip them from the other.
        GameRun run(device.path(), server.BaseUrl(), {2026, 5, 1, 10, 0, 0});
        // Start-up: the server does not know the player, so the nick panel opens
        // without its close button; when it closes, the game logs in again.
        ASSERT_EQ(run.Login(), LOGIN_RESPONSE::USER_NOT_EXISTS);
        bool closed = false;
        Menus::ShowNickPanel(*run.screen, false, [&] { closed = true; });
        run.app.Advance(0.5);
        run.app.Tap("Screen/UI_NickPanel/Card/InputField");
        while (!run.app.Get<InputField>("Screen/UI_NickPanel/Card/InputField")->text().empty())
            run.app.Backspace();
        run.app.Type("nowy gracz");
        ASSERT_TRUE(run.app.Tap("Screen/UI_NickPanel/Card/OkButton"));
        ASSERT_TRUE(run.Pump([&] { return closed; }));
        EXPECT_EQ(run.ShownName(), "NOWY GRACZ") << "the overlay shows the nick at once";
        ASSERT_EQ(run.Login(), LOGIN_RESPONSE::SUCCESS);
        // The second run checks the nick before it logs in, so the nick has to be in the folder by
        // then.
        run.prefs->Save();

        const std::string faceBefore = run.ShownFace();
        // The options: music off, then a new face.
        run.audio->ResumeGameMusic();
        Menus::OpenOptions(*run.screen);
        run.app.Advance(0.7);
        ASSERT_TRUE(run.app.Tap("Screen/UI_Options/Card/MusicToggle"));
        ASSERT_TRUE(run.app.Tap("Screen/UI_Options/Card/AvatarButton"));
        auto* picker = run.app.world().FindComponent<UIPickAvatarPanel>();
        ASSERT_NE(picker, nullptr);
        ASSERT_TRUE(run.app.AdvanceUntil([&] { return picker->Ready(); }, 2));
        const Vec2 from = run.app.CenterOf("Screen/UI_PickAvatarPanel/Card/MaleAvatars");
        run.app.PressAt(from);
        // Twenty steps of 22 carry the pointer 440 to the left, dragging the row of faces along so
        // that another one can be picked.
        for (int i = 1; i <= 20; ++i)
            run.app.MoveTo(from - Vec2{22.f * i, 0});
        // The pointer rests at the end point for 40 moves, so it is no longer travelling when it
        // lets go.
        for (int i = 0; i < 40; ++i)
            run.app.MoveTo(from - Vec2{440, 0});
        run.app.ReleaseAt(from - Vec2{440, 0});
        run.app.Advance(2);
        ASSERT_TRUE(run.app.Tap("Screen/UI_PickAvatarPanel/Card/OkButton"));
        faceChosen = run.ShownFace();
        idChosen = run.prefs->playerData.playerAvatar;
        EXPECT_NE(faceChosen, faceBefore) << "the overlay shows the new face at once";
        // The end of the block destroys the app, so the new face must have reached the server by
        // then; the second run's login relies on it.
        ASSERT_TRUE(
            run.Pump([] { return HttpNetworkManager::Instance()->GetRequestsNumber() == 0; }));
    }
    {
        GameRun again(device.path(), server.BaseUrl(), {2026, 5, 1, 10, 5, 0});
        EXPECT_FALSE(again.audio->IsMusicActive());
        again.audio->ResumeGameMusic();
        // Music that is off still gets its loop. The switch shows in the volume, 0, and not in a
        // missing loop.
        ASSERT_EQ(again.device.loops.size(), 1u);
        EXPECT_FLOAT_EQ(again.device.loops.begin()->second.volume, 0) << "the music is silent";
        // Read before this run logs in, so the face and the nick have to come from the folder.
        EXPECT_EQ(again.ShownFace(), faceChosen);
        EXPECT_EQ(again.ShownName(), "NOWY GRACZ");
        Menus::OpenOptions(*again.screen);
        again.app.Advance(0.7);
        EXPECT_FALSE(again.app.Get<ButtonsToogle>("Screen/UI_Options/Card/MusicToggle")->isActive);
        // The server has the face too.
        EXPECT_EQ(again.Login(), LOGIN_RESPONSE::SUCCESS);
        EXPECT_EQ(again.prefs->playerData.playerAvatar, idChosen);
    }
}

#endif

}  // namespace
}  // namespace velmora::test
