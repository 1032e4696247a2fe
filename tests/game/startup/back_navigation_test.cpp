// The back key: the topmost screen that is still there takes it; on the map it leaves
// the game after saving; in a level it asks first.
#include "StartupFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/game_room/GameEndPermissions.h"
#include "game/game_room/GameRoomController.h"
#include "game/menus/AvatarPicker.h"
#include "game/player_state/PreferencesStore.h"
#include "game/player_state/SaveDate.h"
#include "game/startup/BackManager.h"

namespace velmora {
namespace {

using test::StartupTest;

// Checks who receives a back press, first on BackManager alone in a bare TestApp, then through
// Application::ReportBack with the real map and game room loaded. Handler only counts its presses,
// so the stack tests can tell which of two candidates was reached. The scene tests begin with
// OpenMap, send the key with Back, and then wait for the panel to go, because closing may take
// more than the one frame Back steps. Each press has to be settled before the next is sent, or the
// next one could meet a panel that is still closing.
class Handler : public Behaviour, public IBackAction {
  public:
    int presses = 0;
    void OnBackAction() override { ++presses; }
};

TEST(BackManagerStack, ThePressGoesToTheTopmostHandlerThatStillExists) {
    test::TestApp app;
    Node* a = app.world().sceneRoot().AddChild("A");
    Node* b = app.world().sceneRoot().AddChild("B");
    auto* bottom = a->AddComponent<Handler>();
    auto* top = b->AddComponent<Handler>();
    BackManager* back = BackManager::Instance();
    // Registration order decides who is on top, so bottom has to go in first.
    EXPECT_TRUE(back->RegisterObject(bottom));
    EXPECT_TRUE(back->RegisterObject(top));
    EXPECT_FALSE(back->RegisterObject(top)) << "registered twice, listed once";
    EXPECT_EQ(back->Count(), 2u);

    // Two presses with no frame between them: calling a handler does not take it off the stack, so
    // both land on top.
    back->InvokeBackAction();
    back->InvokeBackAction();
    EXPECT_EQ(top->presses, 2) << "the handler stays until its screen goes";
    EXPECT_EQ(bottom->presses, 0);

    // The top screen goes without unregistering: the press reaches the one below.
    Destroy(b);
    app.StepFrame();
    back->InvokeBackAction();
    EXPECT_EQ(bottom->presses, 1);
    // Two were registered and nobody called UnregisterObject, yet one is counted: the destroyed
    // handler's entry has gone by now.
    EXPECT_EQ(back->Count(), 1u);
    EXPECT_TRUE(back->UnregisterObject(bottom));
    // The result tells whether the object was listed, so removing it a second time gives false and
    // does no harm.
    EXPECT_FALSE(back->UnregisterObject(bottom));
    back->InvokeBackAction();  // an empty stack: nothing happens
}

TEST(BackManagerStack, AListenerIsInTheStackWhileItIsOnScreen) {
    test::TestApp app;
    Node* panel = app.world().sceneRoot().AddChild("Panel");
    auto* listener = panel->AddComponent<BackActionListener>();
    int closed = 0;
    listener->onBackAction.push_back([&] { ++closed; });
    BackManager* back = BackManager::Instance();
    // No RegisterObject call is made here: the listener enters the stack by itself when it is
    // added to an active node.
    EXPECT_EQ(back->Top(), listener);
    panel->SetActive(false);
    // No frame is stepped after SetActive, so leaving and entering the stack must happen within
    // the call itself.
    EXPECT_EQ(back->Top(), nullptr);
    panel->SetActive(true);
    // The callback added before the panel was hidden still runs, so hiding drops the stack entry
    // but not the subscribers.
    back->InvokeBackAction();
    EXPECT_EQ(closed, 1);
}

TEST(BackManagerStack, AnOnScreenBackButtonIsOneBackPress) {
    test::TestApp app;
    auto* top = app.world().sceneRoot().AddChild("Panel")->AddComponent<Handler>();
    // Unlike BackActionListener, Handler does not register itself.
    BackManager::Instance()->RegisterObject(top);
    Node* button = app.world().sceneRoot().AddChild("BackButton");
    auto* back = button->AddComponent<BackAction>();
    int released = 0;
    // A counter stands in for the release of the room, so the test needs no game room scene.
    back->removeGameRoom = [&] { ++released; };
    back->InvokeBackAction();
    EXPECT_EQ(top->presses, 1);
    EXPECT_EQ(released, 0) << "only a game room's back button releases the room";
    // The flag adds the release without replacing the press: top goes from 1 to 2 while released
    // goes from 0 to 1.
    back->gameRoom = true;
    back->InvokeBackAction();
    EXPECT_EQ(top->presses, 2);
    EXPECT_EQ(released, 1);
}

class BackTest : public StartupTest {
  protected:
    // Loads the map directly, without the loading scene and its sign-in. The services must exist
    // before the scene does. A failed ASSERT here returns only from this helper, and the calling
    // test runs on.
    void OpenMap() {
        GameScenes::EnsureServices();
        ASSERT_TRUE(app.world().LoadScene("MainMenu"));
        app.StepFrames(2);
        ASSERT_TRUE(
            app.AdvanceUntil([&] { return !app.TryFind("Panels/UI_NewWorldTransition"); }, 3));
    }
    // Enters where the platform reports the key rather than calling BackManager, so the whole
    // route is covered; the frame gives the game a chance to act on it.
    void Back() {
        Application::ReportBack();
        app.StepFrame();
    }
    // Reads through a new store on the same file, so the result is what reached the disk and not
    // the record held in memory.
    PlayerData Saved() {
        PreferencesStore store(dir.path() / "userPreferences.dat", {});
        return store.Load(LocalDateTime{2030, 1, 1, 0, 0, 0});
    }
};

TEST_F(BackTest, OnTheMapBackClosesThePanelOnTopFirstThenLeavesAfterSaving) {
    OpenMap();
    // A panel over the map that closes itself on back.
    Node* panel = app.Find("Panels")->AddChild("SomePanel");
    auto* listener = panel->AddComponent<BackActionListener>();
    // The pointer is captured by value because the callback runs later, from inside Back.
    listener->onBackAction.push_back([panel] { Destroy(panel); });
    // Changed in memory only. Finding 4321 in the file after the second press proves that leaving
    // wrote the record.
    Record().money = 4321;
    Back();
    EXPECT_EQ(app.TryFind("Panels/SomePanel"), nullptr);
    EXPECT_FALSE(Application::quitRequested());

    Back();
    EXPECT_TRUE(Application::quitRequested());
    EXPECT_EQ(Saved().money, 4321);
}

TEST_F(BackTest, TheMenusPanelsCloseOnBackTopmostFirst) {
    OpenMap();
    const std::string overlay = "MainMenu/Overlay/";
    // The path is looked up again on every try, since the panel may not be built yet and Get needs
    // an existing node. A button counts only when it is both interactable and reachable by touch
    // at its place.
    auto pressable = [&](const std::string& path) {
        return app.AdvanceUntil(
            [&] {
                auto* b = app.TryFind(path) ? app.Get<Button>(path) : nullptr;
                return b && b->IsInteractable() && app.IsTouchable(path);
            },
            3);
    };
    ASSERT_TRUE(pressable(overlay + "OptionsButton"));
    ASSERT_TRUE(app.Tap(overlay + "OptionsButton"));
    ASSERT_TRUE(pressable(overlay + "UI_Options/Card/AvatarButton"));
    ASSERT_TRUE(app.Tap(overlay + "UI_Options/Card/AvatarButton"));
    auto* picker = app.world().FindComponent<UIPickAvatarPanel>();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(app.AdvanceUntil([&] { return picker->Ready(); }, 2));
    // The face picker over the options: back closes the picker only.
    Back();
    // Checked by path and not through picker, which points into the panel being removed.
    ASSERT_TRUE(app.AdvanceUntil([&] { return !app.TryFind(overlay + "UI_PickAvatarPanel"); }, 2));
    EXPECT_NE(app.TryFind(overlay + "UI_Options"), nullptr);

    // The nick panel over the options, the same.
    ASSERT_TRUE(pressable(overlay + "UI_Options/Card/NickButton"));
    ASSERT_TRUE(app.Tap(overlay + "UI_Options/Card/NickButton"));
    // The close button is not tapped; its being pressable shows that the nick panel is open before
    // back is sent.
    ASSERT_TRUE(pressable(overlay + "UI_NickPanel/Card/CloseButton"));
    Back();
    ASSERT_TRUE(app.AdvanceUntil([&] { return !app.TryFind(overlay + "UI_NickPanel"); }, 2));
    EXPECT_NE(app.TryFind(overlay + "UI_Options"), nullptr);

    Back();
    ASSERT_TRUE(app.AdvanceUntil([&] { return !app.TryFind(overlay + "UI_Options"); }, 2));
    EXPECT_FALSE(Application::quitRequested()) << "three presses, three panels";
    // The picker, the nick panel and the options took the first three presses, so this fourth one
    // is the first to reach the map.
    Back();
    EXPECT_TRUE(Application::quitRequested());
}

TEST_F(BackTest, TheRateAppPanelOverALevelTakesBackBeforeTheLevel) {
    OpenMap();
    ASSERT_TRUE(app.Tap(LevelPath(0)));
    ASSERT_TRUE(ReachScene("GameRoom", 4));
    // This panel sits at the root and not under "Panels", so the test also covers a handler
    // outside the room's own panels.
    GameEndPermissions::ShowRateAppPanel();  // as the end of a level opens it
    app.Advance(0.5);
    Back();
    ASSERT_TRUE(app.AdvanceUntil([&] { return !app.TryFind("UI_RateAppPanel"); }, 2));
    EXPECT_EQ(app.TryFind("Panels/UI_LeaveLevelPanel"), nullptr) << "the level is not left";
    // Dismissing the panel with back must not be recorded as a rating.
    EXPECT_FALSE(Record().gameRated);
    // The same key now opens the leave question, which shows that the first press was used up by
    // the rating panel alone.
    Back();
    EXPECT_TRUE(app.IsActive("Panels/UI_LeaveLevelPanel"));
}

TEST_F(BackTest, InALevelBackAsksBeforeLeaving) {
    OpenMap();
    ASSERT_TRUE(app.Tap(LevelPath(0)));
    ASSERT_TRUE(ReachScene("GameRoom", 4));
    Back();
    ASSERT_TRUE(app.IsActive("Panels/UI_LeaveLevelPanel"));
    EXPECT_EQ(Scene(), "GameRoom");
    // Back again keeps the player in the level.
    app.Advance(0.5);
    Back();
    ASSERT_TRUE(app.AdvanceUntil([&] { return !app.TryFind("Panels/UI_LeaveLevelPanel"); }, 2));
    EXPECT_FALSE(Application::quitRequested());

    // The question can be asked again after it was dismissed; this time it is answered with OK.
    Back();
    app.Advance(0.5);
    ASSERT_TRUE(app.Tap("Panels/UI_LeaveLevelPanel/Panel/OkButton"));
    ASSERT_TRUE(ReachScene("MainMenu", 4));
    EXPECT_EQ(Record().currentLevel, 0) << "a level left is not won";
    EXPECT_FALSE(Application::quitRequested());
}

}  // namespace
}  // namespace velmora
