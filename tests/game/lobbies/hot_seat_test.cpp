// The hot-seat creator: spots taken and freed on their real faces, avatars drawn from
// one pool, numbered names, the confirm button only from two players on, and a game of
// three people on one device played through the real buttons to its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/io/Files.h"
#include "engine/platform/Application.h"
#include "engine/platform/DeviceLanguage.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/board/SentencePanelController.h"
#include "game/game_room/GameRoomController.h"
#include "game/game_room/LevelData.h"
#include "game/game_room_scene/GameRoomScene.h"
#include "game/lobbies/HotSeatCreator.h"
#include "game/localization/LanguageController.h"
#include "game/player_state/Globals.h"
#include "support/RoomPlayer.h"
#include "support/TestApp.h"

namespace velmora {
namespace {

const std::string kCreator = "Menu/UI_HotSeatCreator/Panel/";

class HotSeatTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Application::Reset();
        AudioMixer::Instance().SetDevice(&audio);
        PersistentData::SetPath(dir.path());
        LanguageController::ResetForTests();
        SetDeviceLanguageOverride("en");
        GameRoomScene::SetComputerPlaysLocalSeat(false);
        GameRoomScene::Register(app.world());
        GameRoomScene::EnsureServices();
        Node* menu = app.root().AddChild("Menu");
        menu->rect().SetStretch();
        creator = OpenHotSeatCreator(*menu);
        ASSERT_NE(creator, nullptr);
        app.Advance(0.5);  // faded in
    }
    void TearDown() override {
        SetDeviceLanguageOverride(std::nullopt);
        AudioMixer::Instance().SetDevice(nullptr);
        Application::Reset();
    }

    std::string Spot(int i) { return kCreator + "Spots/Spot_" + std::to_string(i); }
    UI_HotSeatPlayerSpot* SpotAt(int i) { return creator->spots[static_cast<size_t>(i - 1)]; }
    std::string NameOf(int i) { return SpotAt(i)->nameText->text; }
    bool Take(int i) {
        bool ok = app.Tap(Spot(i) + "/AddPlayer");
        app.Advance(0.5);
        return ok;
    }
    bool Free(int i) {
        bool ok = app.Tap(Spot(i) + "/Player/Remove");
        app.Advance(0.5);
        return ok;
    }

    test::TempDir dir;
    test::TestApp app;
    RecordingAudioDevice audio;
    HotSeatCreator* creator = nullptr;
};

TEST_F(HotSeatTest, OpensWithTwoNumberedPlayersAndStartsFromTwo) {
    EXPECT_TRUE(SpotAt(1)->IsSelected);
    EXPECT_TRUE(SpotAt(2)->IsSelected);
    EXPECT_FALSE(SpotAt(3)->IsSelected);
    EXPECT_EQ(NameOf(1), "Player 1");
    EXPECT_EQ(NameOf(2), "Player 2");
    EXPECT_TRUE(app.IsTouchable(kCreator + "ConfirmButton"));
    EXPECT_FALSE(app.IsActive(kCreator + "GrayButton"));

    // Freeing the first: grey button, and the second becomes number 1 with a fade.
    ASSERT_TRUE(app.Tap(Spot(1) + "/Player/Remove"));
    app.Advance(0.1);
    EXPECT_EQ(NameOf(2), "Player 2") << "the old name fades out first";
    app.Advance(0.5);
    EXPECT_EQ(NameOf(2), "Player 1");
    EXPECT_FLOAT_EQ(SpotAt(2)->nameText->color.a, 1.f);
    EXPECT_FALSE(app.IsActive(kCreator + "ConfirmButton"));
    EXPECT_TRUE(app.IsActive(kCreator + "GrayButton"));
    EXPECT_FALSE(app.IsTouchable(kCreator + "GrayButton/Label"));
    // Back to two (the fourth spot), numbered left to right, top to bottom.
    ASSERT_TRUE(Take(4));
    EXPECT_EQ(NameOf(2), "Player 1");
    EXPECT_EQ(NameOf(4), "Player 2");
    EXPECT_TRUE(app.IsTouchable(kCreator + "ConfirmButton"));
}

TEST_F(HotSeatTest, AvatarsComeFromOnePoolAndGoBackToItsEnd) {
    const size_t pool = creator->avatars.size();
    EXPECT_EQ(pool, 22u) << "24 faces, two held";
    ASSERT_TRUE(Take(3));
    ASSERT_TRUE(Take(4));
    std::set<std::string> held;
    for (int i = 1; i <= 4; ++i)
        held.insert(SpotAt(i)->avatar->avatar.sprite);
    EXPECT_EQ(held.size(), 4u);
    for (const auto& a : creator->avatars)
        EXPECT_FALSE(held.count(a.avatar.sprite)) << a.avatar.sprite;

    const std::string freed = SpotAt(3)->avatar->avatar.sprite;
    ASSERT_TRUE(Free(3));
    EXPECT_FALSE(SpotAt(3)->avatar);
    ASSERT_EQ(creator->avatars.size(), pool - 1);
    EXPECT_EQ(creator->avatars.back().avatar.sprite, freed);
    // A spot still growing ignores its remove control.
    ASSERT_TRUE(app.Tap(Spot(3) + "/AddPlayer"));
    app.TapInactive(Spot(3) + "/Player/Remove");
    EXPECT_TRUE(SpotAt(3)->IsSelected);
    app.Advance(0.5);
    ASSERT_TRUE(Free(3));
    EXPECT_FALSE(SpotAt(3)->IsSelected);

    // Reopening starts again from two freshly drawn avatars.
    creator->Hide();
    app.Advance(0.5);
    creator->Show();
    app.Advance(0.5);
    EXPECT_FALSE(SpotAt(4)->IsSelected);
    // Every face is either in the pool or held by exactly one spot (an emptied spot
    // gives its face back when it is next taken).
    std::multiset<std::string> all;
    for (const auto& a : creator->avatars)
        all.insert(a.avatar.sprite);
    for (auto* spot : creator->spots)
        if (spot->avatar)
            all.insert(spot->avatar->avatar.sprite);
    EXPECT_EQ(all.size(), 24u);
    EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), 24u);
    EXPECT_NE(SpotAt(1)->avatar->avatar.sprite, SpotAt(2)->avatar->avatar.sprite);
}

// Three people hand the device on: each presses ready, the first two pass, the third
// solves the sentence on the solving keyboard.
TEST_F(HotSeatTest, ThreePeoplePlayAGameOnTheRealButtons) {
    ASSERT_TRUE(Take(3));
    ASSERT_TRUE(app.Tap(kCreator + "ConfirmButton"));
    // The room is built behind the loading screen.
    ASSERT_TRUE(app.AdvanceUntil(
        [&] {
            auto* room = app.world().FindComponent<GameRoomController>();
            return room && !room->InGamePlayers().empty();
        },
        5));
    auto* level = dynamic_cast<HotSeatLevelData*>(Globals::Instance()->levelData.get());
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->Players().size(), 3u);
    auto* engine = app.world().FindComponent<GameRoomController>();
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(engine->InGamePlayers().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(engine->InGamePlayers()[static_cast<size_t>(i)]->PlayerName(),
                  "PLAYER " + std::to_string(i + 1));
        EXPECT_FALSE(engine->InGamePlayers()[static_cast<size_t>(i)]->IsBot());
    }

    auto summary = [&] {
        Node* panels = app.TryFind("Panels");
        return panels && panels->ChildCount() > 0;
    };
    test::HotSeatGame game;
    ASSERT_NO_FATAL_FAILURE(test::PlayHotSeatGame(app, summary, 120, game));
    ASSERT_TRUE(summary()) << "passes " << game.passes << ", solved " << game.solved;
    EXPECT_EQ(game.passes, 2);
    // The device went round the three seats in order, each starting their own turn.
    ASSERT_EQ(game.readied.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(game.readied[i], engine->InGamePlayers()[i].get());
    EXPECT_TRUE(
        app.Get<SentencePanelController>("GameRoom/SentencePanel")->CheckIfSolvingIsCorrect());
    EXPECT_EQ(app.Find("Panels")->Child(0)->name(), "UI_SummaryHotSeatWin");
}

}  // namespace
}  // namespace velmora
