// The friends games' pieces: the turn count-down's texts and steps, the game panel's
// three backgrounds, and the creator's one-to-three selection with its press delay.
#include <gtest/gtest.h>

#include "engine/io/Files.h"
#include "engine/platform/DeviceLanguage.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Graphic.h"
#include "game/common/Events.h"
#include "game/game_room_scene/GameRoomScene.h"
#include "game/lobbies/FacebookGameCreator.h"
#include "game/lobbies/FriendsGamesMessages.h"
#include "game/lobbies/FriendsPanels.h"
#include "game/localization/LanguageController.h"
#include "game/social/FacebookController.h"
#include "support/ScriptedSocialSdk.h"
#include "support/TestApp.h"

namespace velmora {
namespace {

using nlohmann::json;
using test::ScriptedSdk;

// Below 3600 s the text is minutes and seconds with the minutes unpadded; from 3600 s on, hours,
// minutes and seconds take two digits each. 5000 s is 1 × 3600 + 23 × 60 + 20, so "01:23:20".
// Negative time is held at "0:00", and hours run past a day instead of wrapping: 90061 s gives
// "25:01:01".
TEST(HoursTimerText, ShowsHoursFromAnHourOn) {
    struct Case {
        float seconds;
        const char* text;
    } cases[] = {
        {5000, "01:23:20"}, {59, "0:59"},       {0, "0:00"},         {-3, "0:00"},
        {3599, "59:59"},    {3600, "01:00:00"}, {86400, "24:00:00"}, {90061, "25:01:01"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lobby::UI_HoursTimer::Format(c.seconds), c.text) << c.seconds;
}

// Runs the panels against a scripted social account: the player is "me-1" and has five friends,
// two more than a game can take, so the creator test has friends left over to disable.
class FriendsPanelsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        PersistentData::SetPath(dir.path());
        LanguageController::ResetForTests();
        SetDeviceLanguageOverride("en");
        GameRoomScene::EnsureServices();
        // The factory captures this fixture and reads its script, so TearDown has to replace it
        // before the fixture is destroyed.
        FacebookController::SetSdkFactory([this] { return std::make_unique<ScriptedSdk>(script); });
        script.answers[FacebookController::kMePath] = {{"", {{"id", "me-1"}, {"name", "Ana"}}}};
        nlohmann::json data = nlohmann::json::array();
        // The id keeps the full name, as in "id-Bo Smith"; "id-Cy" is also the opponent that
        // Room() seats.
        for (const char* name : {"Bo Smith", "Cy", "Di Lane", "Ed", "Flo"})
            data.push_back({{"id", std::string("id-") + name}, {"name", name}});
        script.answers[FacebookController::kFriendsPath] = {{"", {{"data", data}}}};
        Node* menu = app.root().AddChild("Menu");
        menu->rect().SetStretch();
    }
    void TearDown() override {
        FacebookController::SetSdkFactory({});
        SetDeviceLanguageOverride(std::nullopt);
    }
    // Returns the controller once the friends list is in. A wait that runs out is not reported
    // here; it would show up in the caller's own checks.
    FacebookController* Social() {
        auto* c = FacebookController::Instance();
        app.AdvanceUntil([&] { return c->IsFriendsListDownloaded(); }, 2);
        return c;
    }

    // Three seats, with "me-1" at seat 0 and "id-Cy" at both others. `connected` applies only to
    // the seat given by `userTurn`; the others stay at 1. The room id is fixed, so a second
    // Setup() counts as news of the same game.
    NetworkGameRoomData Room(int userTurn, int turn, int connected, int timeLeft) {
        NetworkGameRoomData room;
        room.room_id = 7;
        room.user_turn = userTurn;
        room.turn = turn;
        room.time_left = timeLeft;
        for (int i = 0; i < 3; ++i) {
            NetworkUser u;
            u.turn = i;
            u.connected = i == userTurn ? connected : 1;
            u.facebook_id = i == 0 ? "me-1" : "id-Cy";
            room.users.push_back(u);
        }
        return room;
    }
    // The template must be registered before Create() can build it. The frame stepped after
    // Setup() lets the new panel settle before a test reads or taps it.
    UI_FacebookGamePanel* Panel(const NetworkGameRoomData& room) {
        UI_FacebookGamePanel::RegisterTemplates();
        Node* n = Templates::Create(UI_FacebookGamePanel::kTemplate, *app.Find("Menu"));
        auto* panel = n->GetComponent<UI_FacebookGamePanel>();
        panel->Setup(room);
        app.StepFrame();
        return panel;
    }
    std::string TimerText(UI_FacebookGamePanel* p) {
        return p->timer->node()->GetComponent<Text>()->text;
    }

    test::TempDir dir;
    test::TestApp app;
    ScriptedSdk::Script script;
};

TEST_F(FriendsPanelsTest, GamePanelShowsWhoseTurnItIsAndCountsDown) {
    Social();
    // An opponent's turn with 5000 s left.
    auto* p = Panel(Room(0, 1, 1, 5000));
    EXPECT_TRUE(p->inactiveBackground->activeSelf());
    EXPECT_FALSE(p->activeBackground->activeSelf());
    EXPECT_FALSE(p->completedBackground->activeSelf());
    EXPECT_EQ(TimerText(p), "01:23:20");
    app.Advance(1.0);
    // The panel counts down by itself in game time, with no new Setup(): 5000 - 1 = 4999 s, then
    // 4997 s after two more.
    EXPECT_EQ(TimerText(p), "01:23:19");
    app.Advance(2.0);
    EXPECT_EQ(TimerText(p), "01:23:17");
    ASSERT_EQ(p->avatarsSpawned.size(), 3u);
    // Green frames the seat whose turn it is, here seat 1; the waiting seat 2 is yellow.
    EXPECT_EQ(p->avatarsSpawned[1]->frameColor, FrameColor::GREEN);
    EXPECT_EQ(p->avatarsSpawned[2]->frameColor, FrameColor::YELLOW);
    EXPECT_TRUE(p->avatarsSpawned[0]->facebookID == "me-1");

    // The player's turn with 59 s left; a refresh keeps the avatars it made.
    p->Setup(Room(0, 0, 1, 59));
    EXPECT_TRUE(p->activeBackground->activeSelf());
    EXPECT_FALSE(p->inactiveBackground->activeSelf());
    EXPECT_EQ(TimerText(p), "0:59");
    EXPECT_EQ(p->avatarsSpawned.size(), 3u);

    // The player's time ran out: the completed background, no count-down.
    p->Setup(Room(0, 1, 0, 100));
    // Turn 1 is the opponent's and would give the inactive background, but `connected` 0 at the
    // player's own seat takes precedence, and the 100 s left are not shown.
    EXPECT_TRUE(p->completedBackground->activeSelf());
    EXPECT_FALSE(p->activeBackground->activeSelf());
    EXPECT_FALSE(p->inactiveBackground->activeSelf());
    EXPECT_FALSE(p->timer->node()->activeSelf());
}

TEST_F(FriendsPanelsTest, ATapBeforeEveryPhotoIsThereDoesNothing) {
    script.loggedIn = false;  // the friends list never completes
    FacebookController::Instance();
    auto* p = Panel(Room(0, 0, 1, 300));
    int opened = 0;
    p->OnLevelSelected = [&](UI_FacebookGamePanel&) { ++opened; };
    // The tap itself must land, so that the zero below comes from the panel holding back and not
    // from a missed press.
    ASSERT_TRUE(app.Tap("Menu/UI_FacebookGamePanel"));
    EXPECT_EQ(opened, 0);
    script.loggedIn = true;
    auto* c = FacebookController::Instance();
    // The same panel is kept: once the list has arrived, the next tap goes through without another
    // Setup().
    c->RefreshFriendsList();
    ASSERT_TRUE(app.AdvanceUntil([&] { return c->IsFriendsListDownloaded(); }, 2));
    ASSERT_TRUE(app.Tap("Menu/UI_FacebookGamePanel"));
    EXPECT_EQ(opened, 1);
}

TEST_F(FriendsPanelsTest, OneToThreeFriendsAndAPressDelay) {
    Social();
    auto* creator = OpenFacebookGameCreator(*app.Find("Menu"));
    ASSERT_NE(creator, nullptr);
    app.Advance(0.5);
    ASSERT_EQ(creator->friendsPanels.size(), 5u);
    const std::string list = "Menu/UI_FacebookGameCreator/Panel/List/Content/";
    auto panel = [&](int i) { return creator->friendsPanels[static_cast<size_t>(i)]; };
    auto path = [&](int i) { return list + "Friend_" + std::to_string(i + 1); };
    // Waits 0.3 s after each press, longer than the 0.25 s press delay, so consecutive taps all
    // count.
    auto tap = [&](int i) {
        EXPECT_TRUE(app.Tap(path(i)));
        app.Advance(0.3);
    };
    EXPECT_EQ(panel(0)->nameText->text, "Bo S.");
    EXPECT_TRUE(app.IsActive("Menu/UI_FacebookGameCreator/Panel/GrayCreateButton"));
    EXPECT_FALSE(app.IsActive("Menu/UI_FacebookGameCreator/Panel/CreateButton"));

    // Chosen out of list order (3, 0, 2) on purpose: GameUsers() must give the player first and
    // then the friends in the order they were pressed.
    tap(3);
    tap(0);
    EXPECT_TRUE(app.IsTouchable("Menu/UI_FacebookGameCreator/Panel/CreateButton"));
    tap(2);
    // Three chosen: the other two are disabled and ignore presses.
    EXPECT_TRUE(panel(1)->isDisabled);
    EXPECT_TRUE(panel(4)->isDisabled);
    EXPECT_EQ(panel(1)->stateButton->activeState, ButtonState::Disabled);
    EXPECT_TRUE(app.TapInactive(path(1)));
    app.Advance(0.3);
    EXPECT_FALSE(panel(1)->isSelected);
    EXPECT_EQ(creator->selectedFriends.size(), 3u);
    EXPECT_EQ(creator->GameUsers(),
              (std::vector<std::string>{"me-1", panel(3)->user.userId, panel(0)->user.userId,
                                        panel(2)->user.userId}));
    // Deselecting one enables the others again.
    tap(0);
    EXPECT_FALSE(panel(1)->isDisabled);
    EXPECT_EQ(panel(1)->stateButton->activeState, ButtonState::Normal);
    EXPECT_EQ(creator->selectedFriends.size(), 2u);

    // A second press within 0.25 s is ignored.
    ASSERT_TRUE(app.Tap(path(1)));
    // Only 0.1 s apart. Had the second press counted, it would have deselected the friend again
    // and left two chosen instead of three.
    app.Advance(0.1);
    ASSERT_TRUE(app.Tap(path(1)));
    app.Advance(0.3);
    EXPECT_TRUE(panel(1)->isSelected);
    EXPECT_EQ(creator->selectedFriends.size(), 3u);
}

// Of five entries two survive: id 0, the repeated id 3 and the bare string are dropped, and the
// first room 3 wins, as its one user shows. The null user is skipped, a `winner` of false reads as
// none, and room 4 is kept without any users.
TEST(FriendsGamesList, ReadsRoomsAndDropsWhatIsNoRoom) {
    auto list = ReadFriendsGamesList(
        R"({"rooms":[{"room_id":3,"users":[{"name":"A","connected":1,"facebook_id":"9"},null],
        "turn":1,"user_turn":0,"time_left":50,"winner":false},
        {"room_id":0},{"room_id":3},"x",{"room_id":4,"winner":{"name":"B"}}]})");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[0].room_id, 3);
    ASSERT_EQ((*list)[0].users.size(), 1u);
    EXPECT_EQ((*list)[0].users[0].facebook_id, "9");
    EXPECT_FALSE((*list)[0].winner);
    EXPECT_EQ((*list)[1].winner->name, "B");
    // Text that is broken, or has no `rooms` array, gives no result at all, which callers can tell
    // from a valid empty list.
    for (const char* bad : {"", "[]", "{}", R"({"rooms":5})", "{\"rooms\":["})
        EXPECT_FALSE(ReadFriendsGamesList(bad)) << bad;
}

}  // namespace
}  // namespace velmora
