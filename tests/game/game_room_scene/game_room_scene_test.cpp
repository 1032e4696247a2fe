// The game room as the game loads it: the scene built from its templates with the
// run's services, every part the engine and the panels look up by name, the level
// the player's progress stands at, a level played to its summary by the computer in
// every seat and one played by a human tapping the real buttons, and what the
// summary's buttons, the back key and losing focus do.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/io/Files.h"
#include "engine/platform/Application.h"
#include "engine/platform/DeviceLanguage.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/board/ConsonantsKeyboard.h"
#include "game/board/SentencePanelController.h"
#include "game/board/SolvingKeyboard.h"
#include "game/board/VowelsKeyboard.h"
#include "game/game_room/GameRoomAvatar.h"
#include "game/game_room/GameRoomController.h"
#include "game/game_room/LevelData.h"
#include "game/game_room_scene/GameRoomScene.h"
#include "game/localization/LanguageController.h"
#include "game/menus/Menus.h"
#include "game/player_state/Globals.h"
#include "game/player_state/PlayerData.h"
#include "game/player_state/PreferencesStore.h"
#include "game/player_state/SaveDate.h"
#include "game/player_state/UserPreferences.h"
#include "game/player_state/Wallet.h"
#include "game/room_panels/BottomPanel.h"
#include "game/room_panels/InputButtons.h"
#include "game/room_panels/UI_BottomPanelMessages.h"
#include "game/room_panels/UI_WaitPanels.h"
#include "game/startup/LoadingCanvasController.h"
#include "game/story_progress/WorldMap.h"
#include "game/wheel/UIWheel.h"
#include "support/RoomPlayer.h"
#include "support/TestApp.h"

namespace velmora {
namespace {

using test::KeyNode;
using test::SlidIn;
const std::string kPanel = "GameRoom/BottomPanel/";

class GameRoomSceneTest : public ::testing::Test {
  protected:
    explicit GameRoomSceneTest(double frameTime = 1.0 / 60.0, std::uint32_t seed = 5)
        : app(frameTime, seed) {}

    void SetUp() override {
        Application::Reset();
        AudioMixer::Instance().SetDevice(&audio);
        PersistentData::SetPath(dir.path());
        LanguageController::ResetForTests();
        SetDeviceLanguageOverride("en");
        GameRoomScene::SetComputerPlaysLocalSeat(false);
        GameRoomScene::Register(app.world());
        // The panels the game shows over the room, the rate-app panel at a level's end
        // among them, registered as the game registers them.
        Menus::RegisterTemplates();
    }
    void TearDown() override {
        GameRoomScene::SetComputerPlaysLocalSeat(false);
        SetDeviceLanguageOverride(std::nullopt);
        AudioMixer::Instance().SetDevice(nullptr);
        Application::Reset();
    }

    // The record the run starts with, before the scene loads.
    PlayerData& Record() { return UserPreferences::Instance()->playerData; }

    void Load() {
        ASSERT_TRUE(app.world().LoadScene("GameRoom"));
        app.StepFrame();  // the scene goes up at the end of this frame
        app.StepFrame();  // its first frame: players seated, first turn
        ASSERT_NE(Engine(), nullptr);
    }

    GameRoomController* Engine() { return app.world().FindComponent<GameRoomController>(); }
    BottomPanel* Panel() { return app.Get<BottomPanel>("GameRoom/BottomPanel"); }
    SentencePanelController* Board() {
        return app.Get<SentencePanelController>("GameRoom/SentencePanel");
    }
    InGamePlayerLocal* Human() { return Engine()->InGamePlayers().front().get(); }
    bool HumanOnTurn() { return Engine()->CurrentPlayer() == Human() && !Engine()->IsLevelOver(); }
    bool ButtonsReady() {
        InputButtons* buttons = Panel()->bottomPanel;
        return HumanOnTurn() && buttons->IsVisible() && buttons->raycaster->enabled();
    }
    Node* Summary() {
        Node* panels = app.TryFind("Panels");
        return panels && panels->ChildCount() > 0 ? panels->Child(0) : nullptr;
    }
    std::string SummaryName() {
        Node* s = Summary();
        return s ? s->name() : std::string();
    }
    // The record as written to the player's file.
    PlayerData Saved() {
        PreferencesStore store(dir.path() / "userPreferences.dat", {});
        return store.Load(LocalDateTime{2030, 1, 1, 0, 0, 0});
    }

    static std::string KeyPath(const std::string& keyboard, Node* key) {
        return kPanel + keyboard + "/" + key->parent()->name() + "/" + key->name();
    }

    // One step of a human who spins and names hidden consonants until one was right,
    // then solves on the keys. False when nothing waited for the human.
    bool HumanStep() {
        BottomPanel* panel = Panel();
        SentencePanelController* board = Board();
        UIWheel* wheel = UIWheel::GetWheel();
        if (!HumanOnTurn())
            return false;
        if (wheel && wheel->IsInputEnable()) {
            app.Drag({560, 900}, {160, 900}, 0.08);
            ++spins;
            return true;
        }
        if (SlidIn(panel->consonantsKeyboard)) {
            Node* key =
                KeyNode(panel->consonantsKeyboard, board->GetNotGuessedConsonants().front());
            EXPECT_NE(key, nullptr);
            if (!key)
                return false;
            EXPECT_TRUE(app.Tap(KeyPath("ConsonantsKeyboard", key)));
            ++consonants;
            return true;
        }
        if (SlidIn(panel->solvingKeyboard)) {
            for (auto* tile : board->slotsWithChar) {
                if (tile->isGuessed || tile->isOccupied)
                    continue;
                Node* key = KeyNode(panel->solvingKeyboard, tile->character);
                EXPECT_NE(key, nullptr) << tile->character;
                if (!key)
                    return false;
                EXPECT_TRUE(app.Tap(KeyPath("SolvingKeyboard", key)));
            }
            EXPECT_TRUE(app.Tap(kPanel + "SolvingKeyboard/OkButton"));
            ++solves;
            return true;
        }
        if (ButtonsReady()) {
            InputButtons* buttons = panel->bottomPanel;
            if (Human()->Money() == 0 && buttons->_spinButton->interactable && spins < 6)
                EXPECT_TRUE(app.Tap(kPanel + "InputButtons/SpinButton"));
            else
                EXPECT_TRUE(app.Tap(kPanel + "InputButtons/SolveButton"));
            return true;
        }
        return false;
    }

    void PlayUntilSummary(double maxSeconds) {
        const int limit = app.FramesFor(maxSeconds);
        for (int frame = 0; frame < limit && !Summary(); ++frame)
            if (!HumanStep())
                app.StepFrame();
    }

    // A change of scene fades the loading screen in, builds the room behind it and
    // fades out: until the new room is up and the loading screen has gone.
    void NextRoom() {
        Node* old = app.TryFind("GameRoom");
        ASSERT_TRUE(app.AdvanceUntil(
            [&] {
                Node* room = app.TryFind("GameRoom");
                auto* overlay = LoadingCanvasController::Instance();
                return room && room != old && !(overlay && overlay->Busy());
            },
            5));
    }

    // The first completed level asks for a rating over the summary; the player says
    // "Later" on the panel where it is drawn, and the summary is there again.
    void SayLaterToTheRateAppPanel() {
        const std::string later = "UI_RateAppPanel/Card/LaterButton";
        ASSERT_TRUE(app.AdvanceUntil([&] { return app.TryFind(later); }, 2))
            << "no rate-app panel over the summary";
        // Pressed once it has faded in and takes touches.
        ASSERT_TRUE(app.AdvanceUntil(
            [&] { return app.IsTouchable(later) && app.Get<Button>(later)->IsInteractable(); }, 2));
        ASSERT_TRUE(app.Tap(later));
        ASSERT_TRUE(app.AdvanceUntil([&] { return !app.TryFind("UI_RateAppPanel"); }, 2));
        EXPECT_FALSE(Record().gameRated) << "later is not a rating";
    }

    void ExpectNoErrors() {
        for (const auto& line : log.Lines())
            if (line.level == LogLevel::Error)
                ADD_FAILURE() << "error logged: " << line.text;
    }

    LogCapture log;
    test::TempDir dir;
    test::TestApp app;
    RecordingAudioDevice audio;
    int spins = 0, consonants = 0, solves = 0;
};

// ---------------------------------------------------------------------------------
// The room as built

TEST_F(GameRoomSceneTest, EveryPartTheRoomLooksUpIsThere) {
    Load();
    const char* paths[] = {
        "GameRoom/Background",
        "GameRoom/Players",
        "GameRoom/TopPivot",
        "GameRoom/SentencePanel",
        "GameRoom/SentencePanel/HintText",
        "GameRoom/SentencePanel/Row_1/Slot_11",
        "GameRoom/SentencePanel/Row_2/Slot_13",
        "GameRoom/SentencePanel/Row_3/Slot_13",
        "GameRoom/SentencePanel/Row_4/Slot_11",
        "GameRoom/BottomPanel",
        "GameRoom/BottomPanel/Messages/MessageText",
        "GameRoom/BottomPanel/Messages/Prize/PrizeText",
        "GameRoom/BottomPanel/InputButtons/VowelButton",
        "GameRoom/BottomPanel/InputButtons/SpinButton",
        "GameRoom/BottomPanel/InputButtons/SolveButton",
        "GameRoom/BottomPanel/InputButtons/PassButton",
        "GameRoom/BottomPanel/ConsonantsKeyboard",
        "GameRoom/BottomPanel/VowelsKeyboard/OkButton",
        "GameRoom/BottomPanel/SolvingKeyboard/OkButton",
        "GameRoom/BottomPanel/Notifications",
        "GameRoom/BottomPanel/HintButton",
        "GameRoom/BottomPanel/Timer",
        "GameRoom/BottomPanel/WaitToStartPanel",
        "GameRoom/BottomPanel/WaitForMovePanel",
        "UI_Wheel/Background",
        "UI_Wheel/WheelBody/Content",
        "UI_Wheel/WheelBody/Pointer",
        "Panels",
        // Run-wide hosts.
        "Utilities",
        "LanguageController",
        "AudioController",
    };
    for (const char* path : paths)
        EXPECT_NE(app.TryFind(path), nullptr) << path;

    // The engine reached the real parts, not its silent stand-ins.
    GameRoomController* engine = Engine();
    EXPECT_EQ(engine->BottomPanel(), Panel());
    ASSERT_NE(engine->Board(), nullptr);
    ASSERT_NE(engine->Wheel(), nullptr);
    EXPECT_EQ(engine->Wheel()->WheelPieces().size(), UIWheel::GetWheel()->wheelPieces.size());
    EXPECT_FALSE(engine->Wheel()->WheelPieces().empty());
    EXPECT_FALSE(Board()->slotsWithChar.empty()) << "the puzzle is on the board";
    EXPECT_EQ(Board()->hintText, engine->GetGameInfo().hint);

    // Four seats for a Normal level, each a real seat view in the row.
    Node* players = app.Find("GameRoom/Players");
    ASSERT_EQ(engine->InGamePlayers().size(), 4u);
    EXPECT_EQ(players->ChildCount(), 4u);
    for (auto& child : players->children())
        EXPECT_NE(child->GetComponent<GameRoomAvatar>(), nullptr);
    EXPECT_EQ(Human()->PlayerName(), LanguageController::Instance().GetString("singleplayer_you"));
    EXPECT_FALSE(Human()->IsBot());
    for (size_t i = 1; i < engine->InGamePlayers().size(); ++i)
        EXPECT_TRUE(engine->InGamePlayers()[i]->IsBot());

    // One of each run-wide service, and one wheel.
    EXPECT_EQ(app.world().FindComponents<UIWheel>().size(), 1u);
    EXPECT_EQ(app.world().FindComponents<LanguageControllerHost>().size(), 1u);
    EXPECT_EQ(app.world().FindComponents<Globals>().size(), 1u);
    EXPECT_EQ(app.world().FindComponents<UserPreferences>().size(), 1u);
    EXPECT_NE(Globals::Instance()->progressManager, nullptr);
    ExpectNoErrors();
}

TEST_F(GameRoomSceneTest, TheLayoutKeepsItsPartsApartOnTheReferenceScreen) {
    Load();
    app.Advance(1.2);  // seats zoomed, layout groups run
    const Rect seats = app.WorldRectOf("GameRoom/Players");
    const Rect board = app.WorldRectOf("GameRoom/SentencePanel");
    const Rect panel = app.WorldRectOf("GameRoom/BottomPanel");
    // Inside the 720 × 1280 layout.
    for (const Rect& r : {seats, board, panel}) {
        EXPECT_GE(r.x, -0.5f);
        EXPECT_LE(r.x + r.width, 720.5f);
        EXPECT_GE(r.y, -0.5f);
        EXPECT_LE(r.y + r.height, 1280.5f);
    }
    // Top to bottom: seats, board, bottom panel, with the board clear of the panel
    // even when the solving keyboard opens it to its tallest.
    EXPECT_LE(board.y + board.height, seats.y + 0.5f);
    EXPECT_GE(board.y, Panel()->expandedBigSize.y);
    // The seats side by side, without overlapping.
    std::vector<Rect> seatRects;
    for (auto& child : app.Find("GameRoom/Players")->children())
        seatRects.push_back(child->WorldRect());
    for (size_t i = 1; i < seatRects.size(); ++i)
        EXPECT_LE(seatRects[i - 1].x + seatRects[i - 1].width, seatRects[i].x + 0.5f) << i;
}

TEST_F(GameRoomSceneTest, TurnStartOffersTheHumanTheButtons) {
    Load();
    ASSERT_TRUE(app.AdvanceUntil([&] { return ButtonsReady(); }, 2));
    InputButtons* buttons = Panel()->bottomPanel;
    EXPECT_TRUE(buttons->_spinButton->interactable);
    EXPECT_TRUE(buttons->_solveButton->interactable);
    EXPECT_TRUE(buttons->_passButton->interactable);
    EXPECT_FALSE(buttons->_vowelButton->interactable) << "nothing to pay a vowel with yet";
    for (const char* b : {"SpinButton", "SolveButton", "PassButton"})
        EXPECT_TRUE(app.IsTouchable(kPanel + "InputButtons/" + b)) << b;
    EXPECT_EQ(Panel()->messagesPanel->messageText->text,
              LanguageController::Instance().GetString("gameroom_your_move_panel"));
    EXPECT_FALSE(UIWheel::GetWheel()->IsDrawn());

    // The spin button shows the wheel; nothing of the room is touchable under it.
    ASSERT_TRUE(app.Tap(kPanel + "InputButtons/SpinButton"));
    ASSERT_TRUE(app.AdvanceUntil([&] { return UIWheel::GetWheel()->IsInputEnable(); }, 2));
    EXPECT_FALSE(app.IsTouchable(kPanel + "InputButtons/SolveButton"));
}

// ---------------------------------------------------------------------------------
// Which level is played

TEST(StoryLevelType, TheWorldMapsSayWhichLevelsAreMiniBossesAndTheBoss) {
    struct Case {
        int world, level;
        LevelType type;
    } cases[] = {{1, 0, LevelType::Normal},   {1, 4, LevelType::MiniBoss},
                 {1, 5, LevelType::Normal},   {3, 7, LevelType::MiniBoss},
                 {3, 4, LevelType::Normal},   {29, 18, LevelType::MiniBoss},
                 {29, 24, LevelType::Boss},   {12, 24, LevelType::Boss},
                 {12, 25, LevelType::Normal}, {12, -1, LevelType::Normal}};
    for (const Case& c : cases)
        EXPECT_EQ(StoryLevelType(c.world, c.level), c.type) << c.world << "/" << c.level;
}

TEST_F(GameRoomSceneTest, WithoutADescriptionTheRoomPlaysWhereTheProgressStands) {
    struct Case {
        int world, level, transition;
        int shownWorld;
        LevelType type;
        size_t seats;
    } cases[] = {
        {1, 0, 0, 1, LevelType::Normal, 4},
        {3, 7, 1, 3, LevelType::MiniBoss, 3},
        {31, 24, 2, 2, LevelType::Boss, 2},   // past the last world the worlds repeat
        {2, 26, 0, 3, LevelType::Normal, 4},  // an index past the world moves on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.world * 100 + c.level);
        Record().currentWorld = c.world;
        Record().currentLevel = c.level;
        Record().currentLevelTransition = c.transition;
        Globals::Instance()->levelData.reset();
        Load();
        auto* d = dynamic_cast<StoryModeLevelData*>(Globals::Instance()->levelData.get());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->WorldID(), c.shownWorld);
        EXPECT_EQ(d->LevelType(), c.type);
        EXPECT_EQ(d->Round(), c.transition);
        EXPECT_EQ(Engine()->GetGameInfo().levelType, c.type);
        EXPECT_EQ(Engine()->GetGameInfo().worldId, c.shownWorld);
        EXPECT_EQ(Engine()->InGamePlayers().size(), c.seats);
    }
    ExpectNoErrors();
}

TEST_F(GameRoomSceneTest, ADescriptionLeftByAMenuIsPlayedAsGiven) {
    std::vector<PlayerInfo> players(2);
    players[0].name = "ala";
    players[1].name = "ola";
    Globals::Instance()->levelData = std::make_shared<HotSeatLevelData>(players);
    Load();
    ASSERT_EQ(Engine()->InGamePlayers().size(), 2u);
    EXPECT_EQ(Engine()->GetGameInfo().gameType, GameType::HOT_SEAT);
    EXPECT_EQ(Engine()->InGamePlayers()[1]->PlayerName(), "OLA");
    EXPECT_FALSE(Engine()->InGamePlayers()[1]->IsBot());
    EXPECT_EQ(Panel()->activePanel, static_cast<IBottomPanel*>(Panel()->waitToStartPanel));
}

// ---------------------------------------------------------------------------------
// Whole levels

class ComputerOnlyLevel : public GameRoomSceneTest {
  protected:
    ComputerOnlyLevel() : GameRoomSceneTest(1.0 / 20.0, 9) {}
};

TEST_F(ComputerOnlyLevel, ReachesTheSummaryAndPaysNothing) {
    GameRoomScene::SetComputerPlaysLocalSeat(true);
    Record().money = 40;
    Load();
    ASSERT_TRUE(app.AdvanceUntil([&] { return Summary() != nullptr; }, 3600))
        << "turns: " << Engine()->TurnsChanged();
    EXPECT_TRUE(Engine()->IsLevelOver());
    EXPECT_TRUE(Board()->CheckIfSolvingIsCorrect());
    // Nobody at the device won: the lose panel, nothing paid, the story stays.
    EXPECT_EQ(SummaryName(), "UI_SummaryStoryLose");
    EXPECT_EQ(Record().money, 40);
    EXPECT_EQ(Record().currentLevel, 0);
    const PlayerData saved = Saved();
    EXPECT_EQ(saved.completedGamesNumber, 1);
    EXPECT_EQ(saved.currentLevel, 0);
    ExpectNoErrors();

    // Continue after a lost Normal level: the same level again, in a new room.
    Node* oldRoom = app.Find("GameRoom");
    SayLaterToTheRateAppPanel();
    app.Advance(1);
    ASSERT_TRUE(app.Tap("Panels/UI_SummaryStoryLose/Content/ContinueButton"));
    NextRoom();
    ASSERT_NE(app.TryFind("GameRoom"), nullptr);
    EXPECT_NE(app.TryFind("GameRoom"), oldRoom);
    EXPECT_EQ(Summary(), nullptr);
    auto* d = dynamic_cast<StoryModeLevelData*>(Globals::Instance()->levelData.get());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->LevelID(), 0);
    EXPECT_FALSE(Engine()->IsLevelOver());
}

TEST_F(GameRoomSceneTest, AHumanWinsOnTheRealButtonsAndContinuesToTheNextLevel) {
    Record().money = 100;
    Load();
    PlayUntilSummary(1800);
    ASSERT_NE(Summary(), nullptr);
    ASSERT_EQ(SummaryName(), "UI_SummaryStoryWin") << "spins " << spins;
    EXPECT_GT(spins, 0);
    EXPECT_EQ(solves, 1);
    const int won = Human()->Money();
    // Winnings with the level bonus in the wallet, one more level done, all saved.
    EXPECT_EQ(Record().money, 100 + won + 300);
    EXPECT_EQ(Record().currentLevel, 1);
    const PlayerData saved = Saved();
    EXPECT_EQ(saved.money, 100 + won + 300);
    EXPECT_EQ(saved.currentLevel, 1);
    EXPECT_EQ(saved.currentLevelTransition, 0);
    ExpectNoErrors();

    SayLaterToTheRateAppPanel();
    app.Advance(1);
    ASSERT_TRUE(app.Tap("Panels/UI_SummaryStoryWin/Content/ContinueButton"));
    NextRoom();
    EXPECT_EQ(Summary(), nullptr);
    auto* d = dynamic_cast<StoryModeLevelData*>(Globals::Instance()->levelData.get());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->LevelID(), 1) << "the next level";
    ASSERT_NE(Engine(), nullptr);
    EXPECT_FALSE(Engine()->IsLevelOver());
    EXPECT_EQ(Engine()->InGamePlayers().size(), 4u);
    EXPECT_EQ(app.world().FindComponents<UIWheel>().size(), 1u) << "the old room's went with it";
    EXPECT_EQ(app.world().FindComponents<GameRoomController>().size(), 1u);
    ASSERT_TRUE(app.AdvanceUntil([&] { return ButtonsReady(); }, 2));
}

TEST_F(GameRoomSceneTest, RestartReplaysTheLevelJustPlayed) {
    Record().currentLevel = 4;  // a mini-boss: three wins to complete
    Load();
    PlayUntilSummary(1800);
    ASSERT_EQ(SummaryName(), "UI_SummaryStoryWin");
    EXPECT_EQ(Record().currentLevel, 4);
    EXPECT_EQ(Record().currentLevelTransition, 1);
    SayLaterToTheRateAppPanel();
    app.Advance(1);
    ASSERT_TRUE(app.Tap("Panels/UI_SummaryStoryWin/Content/RestartButton"));
    NextRoom();
    auto* d = dynamic_cast<StoryModeLevelData*>(Globals::Instance()->levelData.get());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->LevelID(), 4);
    EXPECT_EQ(d->LevelType(), LevelType::MiniBoss);
    EXPECT_EQ(d->Round(), 0) << "the same description as the game just played";
    EXPECT_EQ(Engine()->InGamePlayers().size(), 3u);
    EXPECT_EQ(Summary(), nullptr);
}

// ---------------------------------------------------------------------------------
// Leaving

TEST_F(GameRoomSceneTest, LosingFocusAndTheBackKeySaveTheRecord) {
    Subscription platform = Application::AttachTo(app.world());
    Load();
    Record().money = 777;  // a change nobody has saved yet
    Application::ReportFocus(false);
    app.StepFrame();
    EXPECT_EQ(Saved().money, 777);

    Record().money = 778;
    Application::ReportBack();
    app.StepFrame();
    EXPECT_EQ(Saved().money, 778);
    EXPECT_TRUE(Application::quitRequested()) << "the room is the whole game for now";
}

}  // namespace
}  // namespace velmora
