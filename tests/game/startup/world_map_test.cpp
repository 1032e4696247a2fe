// The world map: the authored maps and their checks, the buttons' states for a
// progress, mini-boss signs, the scroll position, the world-opening curtain and the
// caption shown once per world.
#include "StartupFixture.h"

#include "engine/io/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "game/game_room/LevelData.h"
#include "game/player_state/Globals.h"
#include "game/story_mode/LevelButton.h"
#include "game/story_mode/MapDecorations.h"
#include "game/story_mode/StoryModeController.h"

namespace velmora {
namespace {

using test::StartupTest;

// ---------------------------------------------------------------------------------
// The authored maps

TEST(WorldMaps, EveryShippedMapIsPlayable) {
    // The trace prints the world number, so a failure names the map that caused it. The ASSERTs
    // end the test at the first map that cannot be read or parsed, because the later checks
    // dereference its optional.
    for (int world = 1; world <= 29; ++world) {
        SCOPED_TRACE(world);
        auto text = Resources::Text("StoryModeWorlds/World" + std::to_string(world));
        ASSERT_TRUE(text.has_value());
        std::vector<std::string> problems;
        auto map = WorldMap::Parse(*text, world, &problems);
        ASSERT_TRUE(map.has_value()) << (problems.empty() ? "" : problems.front());
        EXPECT_EQ(map->buttons.size(), 25u);
        EXPECT_EQ(map->LevelTypeAt(24), LevelType::Boss);
        EXPECT_GT(map->tiles, 1);
        for (int k = 0; k < map->tiles; ++k)
            EXPECT_TRUE(Resources::FindFile(map->TilePicture(k), {".svg"}).has_value())
                << map->TilePicture(k);
        int minis = 0;
        for (const auto& b : map->buttons)
            minis += b.type == LevelType::MiniBoss;
        EXPECT_EQ(minis, 3) << "one mini-boss for each city of the world";
    }
}

// Changes one spot of a valid map per case and expects Parse to return nothing and to name the
// fault. The good map is parsed first: were it refused as well, the refusals below would prove
// nothing.
TEST(WorldMaps, AMapThatBreakTheRulesIsRefusedWithItsFault) {
    // A good map to break, one way at a time.
    std::string good = "[map]\npicture = WorldMaps/world_1_map\nwidth = 720\nheight = 3200\n";
    // Buttons stand 126 apart from y = 100, so level 1 is at 226 and level 24 at 100 + 24 * 126 =
    // 3124, still inside the height of 3200. The cases search for these exact texts and must
    // change with the spacing.
    for (int i = 0; i < 25; ++i)
        good += "[level_" + std::to_string(i) + "]\ntype = " + (i == 24 ? "Boss" : "Normal") +
                "\nx = 360\ny = " + std::to_string(100 + i * 126) + "\n";
    ASSERT_TRUE(WorldMap::Parse(good, 1).has_value());
    // Changes the first match in a fresh copy, so no case inherits the damage of another. A search
    // text that is not found gives npos, and std::string::replace then throws out_of_range instead
    // of returning an unbroken map.
    auto replace = [&](const std::string& what, const std::string& with) {
        std::string t = good;
        t.replace(t.find(what), what.size(), with);
        return t;
    };
    // The fault is a fragment of the expected message, so the wording around it may change. Moving
    // level 1 from 226 to 160, for example, leaves it just 60 from level 0.
    struct Case {
        std::string text;
        std::string fault;
    } cases[] = {
        // A section named twice is one section: one button short.
        {replace("[level_3]", "[level_2]"), "24 buttons"},
        {replace("[level_3]", "[level_25]"), "0 to 24"},
        {replace("[level_3]\ntype = Normal", "[junk]\ntype = Normal"), "24 buttons"},
        {replace("type = Boss", "type = Normal"), "not the boss"},
        {replace("[level_5]\ntype = Normal", "[level_5]\ntype = Boss"), "boss before"},
        {replace("[level_5]\ntype = Normal", "[level_5]\ntype = Giant"), "type is not"},
        {replace("y = 226", "y = 160"), "overlaps level 1"},
        {replace("y = 100\n", "y = 20\n"), "outside the picture"},
        {replace("height = 3200", "height = tall"), "width and height"},
        {replace("height = 3200", "height = 3200\ntiles = 0"), "tiles is not a count"},
        {replace("picture = WorldMaps/world_1_map\n", ""), "no picture"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> problems;
        EXPECT_FALSE(WorldMap::Parse(c.text, 1, &problems).has_value()) << c.fault;
        std::string all;
        for (const auto& p : problems)
            all += p + "; ";
        EXPECT_NE(all.find(c.fault), std::string::npos) << all;
    }
}

TEST(WorldMaps, AMissingMapShowsTheFirstWorldWithOneLogLine) {
    LogCapture log;
    // An empty cache makes Load(77) meet the missing map whatever earlier tests have loaded.
    WorldMap::ClearCache();
    const WorldMap& map = WorldMap::Load(77);
    EXPECT_EQ(map.buttons.size(), 25u);
    EXPECT_EQ(map.picture, WorldMap::Load(1).picture);
    // The capture also covers Load(1) above, so a total of one means that loading the first world
    // adds no warning or error of its own.
    int errors = 0;
    for (const auto& line : log.Lines())
        errors += line.level == LogLevel::Error || line.level == LogLevel::Warning;
    EXPECT_EQ(errors, 1);
    // Emptied after the last use of map, which is a reference and not a copy.
    WorldMap::ClearCache();
}

// ---------------------------------------------------------------------------------
// The map on screen

class WorldMapTest : public StartupTest {
  protected:
    // Tests fill Record() before calling this, because opening the map acts on it: progress is
    // repaired and the scroll position chosen by the time this returns. A failed ASSERT leaves
    // this helper, not the test that called it.
    void OpenMap() {
        GameScenes::EnsureServices();
        ASSERT_TRUE(app.world().LoadScene("MainMenu"));
        app.StepFrames(2);
        ASSERT_NE(Map(), nullptr);
    }
    StoryModeController* Map() { return app.world().FindComponent<StoryModeController>(); }
    LevelButton* Button(int level) { return app.Get<LevelButton>(LevelPath(level)); }
    ScrollRect* Scroll() { return app.Get<ScrollRect>("MainMenu/StoryModePage/MapScrollView"); }
    // Tries the three kinds of sign in turn and returns the first text found under the given name.
    // Null can mean a missing button, no sign or a sign without that text; the last is how a test
    // sees that no city is named.
    Text* SignText(int level, const char* text) {
        Node* button = app.Find(LevelPath(level));
        for (const char* sign : {"SignWithShortName", "SignWithLongName", "SignWithoutName"})
            if (Node* n = button ? button->Find(std::string(sign) + "/" + text) : nullptr)
                return n->GetComponent<Text>();
        return nullptr;
    }
    // The curtain counts as finished when its node can no longer be found, not when it has turned
    // transparent.
    void WaitForCurtain() {
        ASSERT_TRUE(
            app.AdvanceUntil([&] { return !app.TryFind("Panels/UI_NewWorldTransition"); }, 3));
    }
};

TEST_F(WorldMapTest, OnlyTheCurrentLevelGlowsAndTakesATouch) {
    Record().currentLevel = 7;
    OpenMap();
    for (int level = 0; level < 25; ++level) {
        SCOPED_TRACE(level);
        // With level 7 current, 0 to 6 are completed, 7 is active and 8 to 24 are locked. The
        // picture names below must follow the same split.
        const LevelProgress want = level < 7    ? LevelProgress::Completed
                                   : level == 7 ? LevelProgress::Active
                                                : LevelProgress::Locked;
        ASSERT_NE(Button(level), nullptr);
        EXPECT_EQ(Button(level)->GetLevelProgress(), want);
        EXPECT_EQ(app.IsActive(LevelPath(level) + "/Glow"), level == 7);
        const std::string picture = Button(level)->buttonImage->picture;
        EXPECT_NE(picture.find(level < 7    ? "_completed"
                               : level == 7 ? "_active"
                                            : "_locked"),
                  std::string::npos)
            << picture;
    }
    // Scroll the button into view, then touch: only the glowing one starts a level.
    Scroll()->SetVerticalNormalizedPosition(0.12f);
    app.StepFrame();
    for (int level : {6, 8})
        EXPECT_FALSE(app.IsTouchable(LevelPath(level))) << level;
    ASSERT_TRUE(app.IsTouchable(LevelPath(7)));
    ASSERT_TRUE(app.Tap(LevelPath(7)));
    // The chosen level must be stored by the time the tap returns, ahead of the change to the game
    // room. The cast gives null if the stored data is of another type.
    auto* level = dynamic_cast<StoryModeLevelData*>(Globals::Instance()->levelData.get());
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->LevelID(), 7);
    EXPECT_EQ(level->WorldID(), 1);
    EXPECT_TRUE(Map()->IsLevelUnlocked());
    ASSERT_TRUE(ReachScene("GameRoom", 3));
}

TEST_F(WorldMapTest, MiniBossSignsShowTheGamesWon) {
    // World 1's mini-bosses are levels 4, 13 and 17.
    Record().currentLevel = 13;
    Record().currentLevelTransition = 1;
    OpenMap();
    // Level 4 lies before the current level 13 and shows the full three wins, 13 shows the
    // recorded transition of 1, and 17 is still ahead at zero.
    struct Case {
        int level;
        const char* value;
    } cases[] = {{4, "3/3"}, {13, "1/3"}, {17, "0/3"}};
    for (const Case& c : cases) {
        ASSERT_NE(SignText(c.level, "ValueText"), nullptr) << c.level;
        EXPECT_EQ(SignText(c.level, "ValueText")->text, c.value) << c.level;
        EXPECT_EQ(SignText(c.level, "NameText"), nullptr) << "no city names in English";
        EXPECT_TRUE(app.IsActive(LevelPath(c.level) + "/SignWithoutName"));
    }
    EXPECT_EQ(Button(13)->GetRound(), 1);
}

class PolishWorldMapTest : public WorldMapTest {
  protected:
    // GoogleTest runs the constructor before SetUp and the test body, so the language is chosen
    // before OpenMap loads the scene.
    PolishWorldMapTest() { language = "pl"; }
};

TEST_F(PolishWorldMapTest, SignsNameTheCityAndTheCurtainTheWorld) {
    // Past the last world the maps repeat: the 30th world shows the first one's map,
    // the curtain the player's own number.
    Record().currentWorld = 30;
    Record().currentLevel = 0;
    OpenMap();
    EXPECT_EQ(Map()->currentWorldIndex, 1);
    const LanguageController& pl = LanguageController::Instance();
    // Expected and shown texts come from the same controller and would agree in a wrong language
    // too, so the language is checked first.
    ASSERT_EQ(pl.Language(), "pl");
    struct Case {
        int level, city;
    } cases[] = {{4, 0}, {13, 1}, {17, 2}};
    for (const Case& c : cases) {
        // The city is looked up under the shown world 1, not the player's 30. Cities 0, 1 and 2
        // belong to the mini-bosses in level order.
        const std::string city = pl.GetCityName(1, c.city);
        ASSERT_NE(SignText(c.level, "NameText"), nullptr) << c.level;
        EXPECT_EQ(SignText(c.level, "NameText")->text, city);
        // The limit is in characters, since accented Polish letters take more than one byte in
        // UTF-8. A name of 8 characters gets the short sign, one of 9 the long one.
        const char* sign = Utf8Length(city) < 9 ? "SignWithShortName" : "SignWithLongName";
        EXPECT_TRUE(app.IsActive(LevelPath(c.level) + "/" + sign)) << city;
    }
    Node* curtain = app.Find("Panels/UI_NewWorldTransition");
    ASSERT_NE(curtain, nullptr);
    EXPECT_EQ(curtain->Find("WorldNumberText")->GetComponent<Text>()->text,
              pl.GetString("world_text") + " 30");
    EXPECT_EQ(curtain->Find("WorldNameText")->GetComponent<Text>()->text, pl.GetWorldName(30));
}

TEST_F(WorldMapTest, TheCurtainOpensWithoutTextsOutsidePolishAndPartsTheClouds) {
    OpenMap();
    Node* curtain = app.Find("Panels/UI_NewWorldTransition");
    ASSERT_NE(curtain, nullptr);
    EXPECT_EQ(curtain->Find("WorldNumberText")->GetComponent<Text>()->text, "");
    auto* transition = curtain->GetComponent<UINewWorldTransition>();
    const float upper = transition->upperClouds->rect().anchoredPosition.y;
    app.Advance(0.25 + 0.8);  // the delay, then half the time: faded out, clouds half way
    EXPECT_NEAR(transition->colourImage->color.a, 0, 0.01);
    EXPECT_GT(transition->upperClouds->rect().anchoredPosition.y, upper + 300);
    WaitForCurtain();
    // No curtain once the world has begun.
    Record().currentLevel = 3;
    ASSERT_TRUE(app.world().LoadScene("MainMenu"));
    app.StepFrames(2);
    EXPECT_EQ(app.TryFind("Panels/UI_NewWorldTransition"), nullptr);
}

TEST_F(WorldMapTest, ANewWorldScrollsToTheBottomAReturnKeepsThePlace) {
    // The last visited world differs from the current one, so the saved 0.7 belongs to another map
    // and must give way to 0, the bottom.
    Record().currentWorld = 4;
    Record().lastVisitedWorldId = 3;
    Record().storyModeMapNormalizedPosition = 0.7f;
    OpenMap();
    EXPECT_NEAR(Scroll()->verticalNormalizedPosition(), 0, 1e-4);
    // This update makes the second load below a return: with 4 stored as the last visited world,
    // the saved position counts again.
    EXPECT_EQ(Record().lastVisitedWorldId, 4);

    Record().currentLevel = 9;
    Record().storyModeMapNormalizedPosition = 0.55f;
    ASSERT_TRUE(app.world().LoadScene("MainMenu"));
    app.StepFrames(2);
    EXPECT_NEAR(Scroll()->verticalNormalizedPosition(), 0.55f, 1e-3);
}

TEST_F(WorldMapTest, AProgressPastTheWorldIsRepairedBeforeTheMapIsDrawn) {
    Record().currentWorld = 2;
    // 26 is the first index that is repaired; the progress tests show that 25 is left as it is.
    Record().currentLevel = 26;
    OpenMap();
    EXPECT_EQ(Record().currentWorld, 3);
    EXPECT_EQ(Record().currentLevel, 0);
    EXPECT_EQ(Map()->currentWorldIndex, 3);
    EXPECT_EQ(Button(0)->GetLevelProgress(), LevelProgress::Active);
}

TEST_F(WorldMapTest, TheWorldCaptionIsShownOncePerWorld) {
    Record().currentWorld = 5;
    Record().currentLevel = 2;
    // A badge last shown for world 4 makes the caption of world 5 due.
    Record().worldIdOfLastShownBadge = 4;
    OpenMap();
    Text* caption = app.Get<Text>("MainMenu/StoryModePage/WorldInfoPanel/WorldInfoPanelText");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text, "World 5");
    // Stored as soon as the caption appears, not once it has faded, so leaving the map early does
    // not bring it back.
    EXPECT_EQ(Record().worldIdOfLastShownBadge, 5);
    app.Advance(1.0);
    EXPECT_TRUE(app.IsActive("MainMenu/StoryModePage/WorldInfoPanel"));
    app.Advance(1.5);
    EXPECT_EQ(app.TryFind("MainMenu/StoryModePage/WorldInfoPanel"), nullptr) << "faded away";

    ASSERT_TRUE(app.world().LoadScene("MainMenu"));
    app.StepFrames(2);
    EXPECT_EQ(app.TryFind("MainMenu/StoryModePage/WorldInfoPanel"), nullptr) << "not again";
}

TEST_F(WorldMapTest, CloudsDriftAtTheirOwnPaceAsTheMapScrolls) {
    OpenMap();
    Node* cloud = app.Find("MainMenu/StoryModePage/MapScrollView/Cloud_1");
    Node* content = app.Find("MainMenu/StoryModePage/MapScrollView/Content");
    const float multiplier = cloud->GetComponent<Clouds>()->offsetMultiplier;
    const Vec2 start = cloud->rect().anchoredPosition;
    Scroll()->SetVerticalNormalizedPosition(1);
    app.StepFrame();
    // The content's y itself serves as the distance travelled, so the check relies on the map
    // opening with its content at y 0. Scrolling to 1 moves the content down, hence the negative
    // value. With a shift of -1000 and a multiplier of 0.5 the cloud would move by -500.
    const float moved = content->rect().anchoredPosition.y;
    EXPECT_LT(moved, -1000);
    EXPECT_NEAR(cloud->rect().anchoredPosition.y, start.y + moved * multiplier, 0.5f);
    EXPECT_EQ(cloud->rect().anchoredPosition.x, start.x);
}

TEST_F(WorldMapTest, ThePageToggleShowsTheMultiplayerPageAndBack) {
    OpenMap();
    WaitForCurtain();
    ASSERT_TRUE(app.Tap("MainMenu/Overlay/PageToggle/MultiplayerButton"));
    // The page slides in over the map, which then rests under it.
    app.Advance(0.6);
    EXPECT_FALSE(app.IsActive("MainMenu/StoryModePage"));
    EXPECT_TRUE(app.IsTouchable("MainMenu/MultiplayerPage/Modes/HotSeatButton"));
    ASSERT_TRUE(app.Tap("MainMenu/Overlay/PageToggle/StoryButton"));
    // Checked before time is given for the slide to end: the map has to be active while it comes
    // into view again.
    EXPECT_TRUE(app.IsActive("MainMenu/StoryModePage"));
    app.Advance(0.6);
    // The options and ranking buttons open their panels; back closes each.
    ASSERT_TRUE(app.Tap("MainMenu/Overlay/OptionsButton"));
    app.Advance(0.5);
    EXPECT_NE(app.TryFind("MainMenu/Overlay/UI_Options"), nullptr);
    Application::ReportBack();
    app.Advance(1.0);
    EXPECT_EQ(app.TryFind("MainMenu/Overlay/UI_Options"), nullptr);
    EXPECT_TRUE(app.Tap("MainMenu/Overlay/RankingButton"));
    // The log is searched after the whole round of taps; warnings pass, errors do not.
    for (const auto& line : log.Lines())
        EXPECT_NE(line.level, LogLevel::Error) << line.text;
}

}  // namespace
}  // namespace velmora
