// The end of a level: who won in each mode, the winnings with the bonus, story
// progress, the result event, the summary panel with its money bounce, where its
// buttons lead, and the pacing of the rate-app panel and interstitials.
#include <gtest/gtest.h>

#include "engine/ui/Graphic.h"
#include "game/common/Events.h"
#include "game/game_room/GameEndPermissions.h"
#include "game/level_setup/Fixture.h"
#include "game/player_state/Wallet.h"
#include "game/story_progress/ProgressManager.h"

namespace velmora {
namespace {

using test::ProgressionEventRecord;

// Stands in for the ad service by counting requests. The counter runs on for the whole test, so
// the pacing test compares it before and after a call.
class RecordingAds final : public IInterstitialAds {
  public:
    int shown = 0;
    void ShowInterstitialAd() override { ++shown; }
};

// A level is set up with Story, or with Make and then Wake, ended by SolveAsHuman or by an
// opponent, and then given time through app, since the summary panel comes up only after a delay.
// Progress, result events and loaded scenes gather in record(), events and scenes, which outlast
// one level within a test, so looping tests clear what they compare exactly.
class LevelEnd : public ::testing::Test, public test::LevelFixture {
  protected:
    LevelEnd() {
        GameEndPermissions::SetAdsService(&ads);
        GameEndPermissions::SetRateAppPanelOpener([this] { ++rateAppPanels; });
    }
    // Both hooks are set through static calls and point into this fixture, the ads by address and
    // the opener by its captured this, so they are taken back before the members die.
    ~LevelEnd() override {
        GameEndPermissions::SetAdsService(nullptr);
        GameEndPermissions::SetRateAppPanelOpener({});
    }
    // Writes the same world, level and transition into the record and into the level data, so that
    // the two agree when the level starts. Money and the other counters stay as they are.
    void Story(int world, int level, LevelType type, int transition,
               std::string sentence = "BANANA BREAD") {
        record().currentWorld = world;
        record().currentLevel = level;
        record().currentLevelTransition = transition;
        Make(std::make_shared<StoryModeLevelData>(world, level, type, transition),
             std::move(sentence));
        Wake();
    }
    Node* Panel(std::string_view name) { return app.TryFind(name); }
    // Null while the win panel is not up, so a test can assert on it instead of crashing.
    Text* Amount() {
        Node* n = app.TryFind("UI_SummaryStoryWin/Content/Money/Currency/Amount");
        return n ? n->GetComponent<Text>() : nullptr;
    }
    // Uses the node at once without a null check, so call it only when the win panel is known to
    // be up.
    float CurrencyScale() {
        return app.Find("UI_SummaryStoryWin/Content/Money/Currency")->rect().localScale.x;
    }
    // Looping tests end each case with this; otherwise the next case could find the former panel
    // by name and pass on it. The frame stepped afterwards lets the destruction take effect before
    // another level is made.
    void NextLevel() {
        room_reset();
        app.StepFrame();
    }
    void room_reset() {
        if (node)
            Destroy(node);
        for (auto& child : app.root().children())
            Destroy(child.get());
    }

    RecordingAds ads;
    int rateAppPanels = 0;
};

// The money is paid in one step when the level is solved, 1250 + 300 = 1550, before any panel
// exists. The panel only retells it afterwards: first the 1250, then the 1550 during the bounce.
TEST_F(LevelEnd, AWonStoryLevelPaysTheMoneyWithTheBonusAndBouncesFrom1250To1550) {
    Story(1, 0, LevelType::Normal, 0);
    std::vector<std::int32_t> balances;
    // Subscribed after Story, so only what the solution pays is collected. Declared after
    // balances, so it is destroyed first and its handler cannot outlive the vector it writes to.
    Subscription wallet =
        Wallet::OnMoneyAmountChanged.Subscribe([&](std::int32_t m) { balances.push_back(m); });
    Seat(0)->SetMoney(1250);
    SolveAsHuman();
    ASSERT_TRUE(engine().IsLevelOver());
    EXPECT_EQ(record().money, 1550);
    EXPECT_EQ(balances, (std::vector<std::int32_t>{1550})) << "paid through the wallet";
    EXPECT_EQ(record().currentLevel, 1) << "a Normal level needs one win";
    EXPECT_EQ(record().currentLevelTransition, 0);
    EXPECT_EQ(record().completedGamesNumber, 1);
    EXPECT_TRUE(Files::Exists(persistent_.path() / "userPreferences.dat"));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1], (ProgressionEventRecord{ProgressionStatus::Complete, events[0].name01,
                                                 events[0].name02}));
    // The name keeps the level that was played, world 1 level 0, although the record already
    // stands at level 1 by now.
    EXPECT_EQ(events[1].name01, "SINGLEPLAYER-1-0");

    // Two steps of 0.1 s put one check on each side of the 0.15 s wait. LevelCompleted turns true
    // together with the panel, later than IsLevelOver.
    app.Advance(0.1);
    EXPECT_EQ(Panel("UI_SummaryStoryWin"), nullptr) << "the win panel waits 0.15 s";
    EXPECT_FALSE(levelEnd->LevelCompleted());
    app.Advance(0.1);
    ASSERT_NE(Panel("UI_SummaryStoryWin"), nullptr);
    EXPECT_TRUE(levelEnd->LevelCompleted());
    EXPECT_EQ(Panel("UI_SummaryStoryLose"), nullptr);
    ASSERT_NE(Amount(), nullptr);
    EXPECT_EQ(Amount()->text, "+ 1 250 $");
    EXPECT_EQ(app.Find("UI_SummaryStoryWin/Content/Name")->GetComponent<Text>()->text, "You");

    // The scale rests at 1 until the bounce, so waiting for it to pass 1 finds the start without
    // fixing the moment. The 0.32 s below is counted from there.
    ASSERT_TRUE(app.AdvanceUntil([&] { return CurrencyScale() > 1.f; }, 2.0))
        << "the bounce begins once the panel is shown";
    EXPECT_EQ(Amount()->text, "+ 1 250 $");
    app.Advance(0.32);
    EXPECT_EQ(Amount()->text, "+ 1 550 $") << "the bonus joins at the top of the bounce";
    app.Advance(2.5);
    EXPECT_FLOAT_EQ(CurrencyScale(), 1.f);
    EXPECT_TRUE(log.Contains("Animating!"));
}

// The local player passes and a computer seat solves the two-letter sentence. The record must come
// out as it went in: money 900, world 4, level 6, transition 1.
TEST_F(LevelEnd, AComputerOpponentsSolutionShowsTheLosePanelAndChangesNothing) {
    Story(4, 6, LevelType::MiniBoss, 1, "AB");
    record().money = 900;
    // A copy, taken after the money is set; a reference would compare the record with itself.
    const PlayerData before = record();
    engine().OnClickPassButton();
    // The opponent, with two tiles hidden, solves on its first step.
    ASSERT_TRUE(app.AdvanceUntil([&] { return engine().IsLevelOver(); }, 1.0));
    // Makes sure another seat ended the level, since a win by the local player would make the
    // checks below meaningless.
    ASSERT_NE(engine().CurrentPlayer(), Seat(0));
    EXPECT_EQ(record().money, before.money);
    EXPECT_EQ(record().currentWorld, before.currentWorld);
    EXPECT_EQ(record().currentLevel, before.currentLevel);
    EXPECT_EQ(record().currentLevelTransition, before.currentLevelTransition);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].status, ProgressionStatus::Fail);

    // 2.1 s and then 2.25 s in all, one check on each side of the 2.2 s wait.
    app.Advance(2.1);
    EXPECT_EQ(Panel("UI_SummaryStoryLose"), nullptr) << "the lose panel waits 2.2 s";
    app.Advance(0.15);
    EXPECT_NE(Panel("UI_SummaryStoryLose"), nullptr);
    EXPECT_EQ(Panel("UI_SummaryStoryWin"), nullptr);

    // Continue after a lost transition plays the same level again.
    Events::UI::SummaryPanelContinue.Invoke();
    EXPECT_EQ(scenes, (std::vector<std::string>{"GameRoom"}));
}

TEST_F(LevelEnd, MiniBossAndBossLevelsMoveOnThroughTheirTransitions) {
    // The world, level and transition are those expected in the record after one win; continueTo
    // is the scene the Continue event then loads.
    struct Case {
        LevelType type;
        int transition;
        int world, level, nextTransition;
        const char* continueTo;
    };
    // Every case starts at world 3, level 5. A MiniBoss win at transition 0 only moves to 1, while
    // at 2, its last, the level becomes 6 and the transition 0. A Boss win at 4, its last, opens
    // world 4 at level 0. Continue stays in the room while transitions remain and otherwise goes
    // to the menu.
    const Case cases[] = {
        {LevelType::MiniBoss, 0, 3, 5, 1, "GameRoom"},
        {LevelType::MiniBoss, 2, 3, 6, 0, "MainMenu"},
        {LevelType::Boss, 3, 3, 5, 4, "GameRoom"},
        {LevelType::Boss, 4, 4, 0, 0, "MainMenu"},
        {LevelType::Normal, 0, 3, 6, 0, "MainMenu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.type)) + "/" + std::to_string(c.transition));
        // The list runs on across cases, and the check after Continue compares it whole.
        scenes.clear();
        Story(3, 5, c.type, c.transition);
        SolveAsHuman();
        EXPECT_EQ(record().currentWorld, c.world);
        EXPECT_EQ(record().currentLevel, c.level);
        EXPECT_EQ(record().currentLevelTransition, c.nextTransition);
        // The run's progress service reads the same record.
        ASSERT_TRUE(Globals::Instance()->progressManager);
        EXPECT_EQ(Globals::Instance()->progressManager->CurrentLevel(), c.level);
        app.Advance(0.2);
        Events::UI::SummaryPanelContinue.Invoke();
        EXPECT_EQ(scenes, (std::vector<std::string>{c.continueTo}));
        // Restart leads to the room whatever the case. Only the last entry is checked, because the
        // Continue before it has already added one.
        Events::UI::SummaryPanelRestart.Invoke();
        EXPECT_EQ(scenes.back(), "GameRoom");
        NextLevel();
    }
}

// A win counts here even though the second player solves: the summary carries no name and no
// winnings, the record's money stays at 10, and the level moves from 2 to 3.
TEST_F(LevelEnd, HotSeatAlwaysShowsTheWinPanelAndAdvancesOneNormalTransition) {
    // Starting values other than zero, so that an untouched record can be told from a cleared one.
    record().currentLevel = 2;
    record().money = 10;
    Make(std::make_shared<HotSeatLevelData>(std::vector<PlayerInfo>(2)));
    Wake();
    engine().OnClickPassButton();  // the second player solves
    SolveAsHuman();
    auto [won, data] = levelEnd->GetGameSummary();
    EXPECT_TRUE(won);
    EXPECT_EQ(data.name, "");
    EXPECT_EQ(data.winAmount, 0);
    EXPECT_EQ(data.totalWin, 0);
    EXPECT_EQ(data.frameColor, FrameColor::YELLOW);
    EXPECT_EQ(record().currentLevel, 3);
    EXPECT_EQ(record().money, 10);
    app.Advance(0.2);
    EXPECT_NE(Panel("UI_SummaryHotSeatWin"), nullptr);
    Events::UI::SummaryPanelContinue.Invoke();
    EXPECT_EQ(scenes, (std::vector<std::string>{"MainMenu"}));
}

// The online room names its winner only when it is next fetched, and it is not fetched
// while the local player is on turn. The local player's own solution is a win at once.
TEST_F(LevelEnd, OnlineOwnSolutionIsAWinAtOnceAndAnOpponentsGoesByTheRoomsWinner) {
    // Builds a room of two users whose turns are 0 and 1. The winner is an index into those users,
    // and nullopt leaves the room without one.
    auto room = [](int userTurn, std::optional<int> winner) {
        NetworkGameRoomData r;
        r.room_id = 77;
        r.user_turn = userTurn;
        for (int i = 0; i < 2; ++i) {
            NetworkUser u;
            u.name = "p" + std::to_string(i);
            u.turn = i;
            r.users.push_back(u);
        }
        if (winner)
            r.winner = r.users[static_cast<size_t>(*winner)];
        return r;
    };
    // The plan has a single step, the right sentence, so a remote seat ends the level as soon as
    // it gets to play.
    auto remoteSolver = [](const NetworkUser&) {
        auto bot = std::make_unique<test::ScriptedBot>();
        bot->Plan({{AI_bot_state::correct_guess_sentence, true}});
        return bot;
    };
    struct Case {
        const char* what;
        int userTurn;
        std::optional<int> winner;
        bool won;
    };
    // With no winner named, the opponent's solution counts as a loss. When the room names us, the
    // same play is a win, although the opponent's seat ended it.
    const Case cases[] = {
        {"own solution, room without a winner", 0, std::nullopt, true},
        {"opponent's solution, room without a winner", 1, std::nullopt, false},
        {"opponent's solution, room names the opponent", 1, 0, false},
        {"opponent's seat ends it, room names us", 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        record().currentLevel = 0;
        events.clear();
        Make(std::make_shared<FastGameLevelData>(room(c.userTurn, c.winner)), "HI THERE");
        // Set between Make and Wake, so that the factory is in place before the level starts.
        setup->remotePlayerFactory = remoteSolver;
        Wake();
        if (c.userTurn == 0)
            SolveAsHuman();
        ASSERT_TRUE(app.AdvanceUntil([&] { return engine().IsLevelOver(); }, 1.0));
        EXPECT_EQ(levelEnd->Won(), c.won);
        EXPECT_EQ(record().currentLevel, c.won ? 1 : 0);
        EXPECT_EQ(events.back().status,
                  c.won ? ProgressionStatus::Complete : ProgressionStatus::Fail);
        // Just past the wait of the panel expected: 0.15 s for a win, 2.2 s for a loss.
        app.Advance(c.won ? 0.2 : 2.3);
        EXPECT_NE(Panel(c.won ? "UI_SummaryOnlineWin" : "UI_SummaryOnlineLose"), nullptr);
        NextLevel();
    }
}

// RemoveGameRoom is tried during play and again after the solution but before the panel, and must
// release nothing either time. Continue then releases room 41 for the Facebook game and no room
// for the fast game.
TEST_F(LevelEnd, ContinueReleasesAFinishedFriendsGameOnlyOnceItIsFinished) {
    NetworkGameRoomData r;
    r.room_id = 41;
    r.users.resize(2);
    r.users[1].turn = 1;
    for (GameType type : {GameType::MULTIPLAYER_FACEBOOK, GameType::MULTIPLAYER_FAST_GAME}) {
        SCOPED_TRACE(static_cast<int>(type));
        unmarked.clear();
        if (type == GameType::MULTIPLAYER_FACEBOOK)
            Make(std::make_shared<FacebookGameLevelData>(r), "HI THERE");
        else
            Make(std::make_shared<FastGameLevelData>(r), "HI THERE");
        // These bots get no plan, since the local player is the one who solves.
        setup->remotePlayerFactory = [](const NetworkUser&) {
            return std::make_unique<test::ScriptedBot>();
        };
        Wake();
        levelEnd->RemoveGameRoom();  // the back action during the game
        EXPECT_TRUE(unmarked.empty());
        SolveAsHuman();
        levelEnd->RemoveGameRoom();  // the panel is not up yet
        EXPECT_TRUE(unmarked.empty());
        app.Advance(0.2);
        Node* panel = Panel("UI_SummaryOnlineWin");
        ASSERT_NE(panel, nullptr);
        // Goes through the panel's own OnContinue instead of raising the event, so the release
        // that comes with it is covered too.
        panel->GetComponent<UI::Summary::SummaryPanel>()->OnContinue();
        EXPECT_EQ(scenes.back(), "MainMenu");
        if (type == GameType::MULTIPLAYER_FACEBOOK)
            EXPECT_EQ(unmarked, (std::vector<int>{41}));
        else
            EXPECT_TRUE(unmarked.empty());
        NextLevel();
    }
}

// Covers the way from a tap to the event and on to the scene. Both buttons lead to GameRoom here,
// so the second entry in the list is what proves that Continue worked.
TEST_F(LevelEnd, TheSummaryPanelsButtonsRaiseTheirEventsWhenTapped) {
    Story(1, 0, LevelType::MiniBoss, 0);
    SolveAsHuman();
    app.Advance(1.0);  // shown and interactable
    ASSERT_TRUE(app.Tap("UI_SummaryStoryWin/Content/RestartButton"));
    EXPECT_EQ(scenes, (std::vector<std::string>{"GameRoom"}));
    ASSERT_TRUE(app.Tap("UI_SummaryStoryWin/Content/ContinueButton"));
    EXPECT_EQ(scenes, (std::vector<std::string>{"GameRoom", "GameRoom"}))
        << "a MiniBoss level has two more transitions to play";
}

// An unrated game gets the rate panel after levels 1 and 3 and no ad at all, not even after level
// 2, when no panel shows. Once rated, ads take over levels 1 and 3, unless they are disabled.
TEST_F(LevelEnd, RateAppPanelAndInterstitialArePacedByCompletedLevels) {
    struct Case {
        bool rated, adsDisabled;
        std::vector<bool> rateAfter, adAfter;  // after the 1st, 2nd, 3rd level
    };
    const Case cases[] = {
        {false, false, {true, false, true}, {false, false, false}},
        {true, false, {false, false, false}, {true, false, true}},
        {true, true, {false, false, false}, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rated ? "rated" : "not rated") +
                     (c.adsDisabled ? ", ads disabled" : ""));
        // HandlePanels raises this count itself, and the pacing hangs on it, so each case starts
        // again from zero.
        record().completedGamesNumber = 0;
        record().displayedInterstitialAdsNumber = 0;
        record().gameRated = c.rated;
        record().adsDisabled = c.adsDisabled;
        int adsCounted = 0;
        for (size_t level = 0; level < 3; ++level) {
            const int panelsBefore = rateAppPanels, adsBefore = ads.shown;
            GameEndPermissions::HandlePanels();
            EXPECT_EQ(record().completedGamesNumber, static_cast<int>(level) + 1);
            EXPECT_EQ(rateAppPanels - panelsBefore, c.rateAfter[level] ? 1 : 0) << level + 1;
            EXPECT_EQ(ads.shown - adsBefore, c.adAfter[level] ? 1 : 0) << level + 1;
            adsCounted += c.adAfter[level] ? 1 : 0;
        }
        // The record counts only ads that were shown: 0, 2 and 0 for the three cases.
        EXPECT_EQ(record().displayedInterstitialAdsNumber, adsCounted);
    }
    EXPECT_TRUE(log.Contains("Ads Disabled!"));
    EXPECT_TRUE(log.Contains("No AD for you!"));
}

// The two numbers are the first level count that qualifies and the step after it. With 2 and 3
// that gives 2 and 2 + 3 = 5, but not 3; with 1 and 0 it gives 1 and nothing later. A zero step
// needs its own case, because a remainder by zero is undefined.
TEST(GameEndPacing, FrequencyZeroOffersOnlyTheFirstTime) {
    PlayerData data;
    for (int completed : {0, 1, 2, 3, 5}) {
        data.completedGamesNumber = completed;
        EXPECT_EQ(GameEndPermissions::CanRateAppBeShow(data, 1, 0), completed == 1) << completed;
        EXPECT_EQ(GameEndPermissions::CanAdBeShow(data, 2, 3), completed == 2 || completed == 5)
            << completed;
    }
}

}  // namespace
}  // namespace velmora
