// The level description turned into the game room's level: the puzzle of each mode,
// the seats with their colours, names and money, and the analytics start event.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "engine/io/Resources.h"
#include "game/game_room/InGameBotLocal.h"
#include "game/level_setup/Fixture.h"
#include "game/localization/TextCase.h"
#include "game/player_state/AvatarsManager.h"
#include "game/player_state/NamesManager.h"

namespace velmora {
namespace {

using test::LevelFixture;

// Checks how a level description becomes seats, question, money and a start event in the game
// room. Make() stores the description and builds the room switched off, which leaves a test time
// to hang its question source, player factory or social directory on the set-up. Wake() then
// switches the room on, which loads the level, and by default steps one frame, which seats the
// players. Expectations are read afterwards from the engine, the set-up and the recorded events.
// The OpponentNames tests skip waking and draw opponents straight from the set-up.
class LevelSetup : public ::testing::Test, public LevelFixture {};

// Lists the frame colours in seat order, so one comparison checks both the number of seats and the
// colour of each.
std::vector<FrameColor> Colors(GameRoomController& engine) {
    std::vector<FrameColor> colors;
    for (auto& p : engine.InGamePlayers())
        colors.push_back(p->FrameType());
    return colors;
}

TEST_F(LevelSetup, StorySeatsTheLocalPlayerAndTheOpponentsOfTheLevelType) {
    using C = FrameColor;
    struct Case {
        LevelType type;
        std::vector<C> colors;
    };
    // The local player takes the blue seat and the level type decides the rest: three opponents
    // for Normal, two for MiniBoss, one for Boss. The cast value 7 is expected to seat the same
    // four as Normal.
    const Case cases[] = {
        {LevelType::Normal, {C::BLUE, C::YELLOW, C::GREEN, C::VIOLET}},
        {LevelType::MiniBoss, {C::BLUE, C::YELLOW, C::GREEN}},
        {LevelType::Boss, {C::BLUE, C::YELLOW}},
        {static_cast<LevelType>(7), {C::BLUE, C::YELLOW, C::GREEN, C::VIOLET}},
    };
    // Written before the room wakes, because the local seat's avatar is expected to follow this
    // record: the female face with id 4.
    record().playerGender = GENDER::FEMALE;
    record().playerAvatar = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        Make(std::make_shared<StoryModeLevelData>(2, 5, c.type, 0), "Banana bread", "Food");
        Wake();
        EXPECT_EQ(engine().GetGameInfo().sentence, "BANANA BREAD");
        EXPECT_EQ(engine().GetGameInfo().hint, "FOOD");
        EXPECT_EQ(engine().GetGameInfo().worldId, 2);
        EXPECT_EQ(engine().GetGameInfo().levelType, c.type);
        // A story level leaves the player list of the game info empty; the seats are found in
        // InGamePlayers() instead.
        EXPECT_TRUE(engine().GetGameInfo().players.empty());
        EXPECT_EQ(Colors(engine()), c.colors);

        InGamePlayerLocal* you = Seat(0);
        EXPECT_FALSE(you->IsBot());
        EXPECT_EQ(you->PlayerName(), "You") << "the local name is not upper-cased";
        EXPECT_EQ(you->Avatar(), AvatarsManager().GetAvatar(GENDER::FEMALE, 4).sprite);
        for (size_t i = 1; i < engine().InGamePlayers().size(); ++i) {
            auto* bot = dynamic_cast<InGameBotLocal*>(Seat(i));
            ASSERT_NE(bot, nullptr);
            EXPECT_EQ(bot->Money(), 0);
            EXPECT_FALSE(bot->PlayerName().empty());
            // Upper-casing a name that is already upper-case changes nothing, so this holds for
            // whatever name was drawn.
            EXPECT_EQ(bot->PlayerName(), ToUpper(bot->PlayerName(), "en"));
            EXPECT_FALSE(bot->Avatar().empty());
            EXPECT_EQ(bot->wheelPieces.size(), AuthoredWheelPieces().size() - 1)
                << "the wheel's fields without the hint field";
        }
        // The next case calls Make() in the same app and overwrites node, so this room is removed
        // and a frame stepped first.
        Destroy(node);
        app.StepFrame();
    }
}

TEST_F(LevelSetup, HotSeatSeatsEveryPlayerAsAHumanInSeatOrder) {
    std::vector<PlayerInfo> players(3);
    players[0].name = "ola";
    players[1].name = "Ben";
    players[2].name = "Żaneta";
    players[2].avatar.sprite = "Avatars/female_02";
    Make(std::make_shared<HotSeatLevelData>(players));
    players[0].name = "changed";  // the description keeps its own copy
    Wake();
    ASSERT_EQ(engine().InGamePlayers().size(), 3u);
    EXPECT_EQ(Colors(engine()),
              (std::vector<FrameColor>{FrameColor::BLUE, FrameColor::YELLOW, FrameColor::GREEN}));
    EXPECT_EQ(Seat(0)->PlayerName(), "OLA");
    // The non-ASCII first letter has to come through intact while the letters after it are raised.
    EXPECT_EQ(Seat(2)->PlayerName(), "ŻANETA");
    EXPECT_EQ(Seat(2)->Avatar(), "Avatars/female_02");
    for (auto& p : engine().InGamePlayers()) {
        EXPECT_FALSE(p->IsBot());
        EXPECT_EQ(p->Money(), 0);
    }
    EXPECT_EQ(engine().GetGameInfo().gameType, GameType::HOT_SEAT);
    EXPECT_EQ(engine().GetGameInfo().levelType, LevelType::Normal);
}

// Builds a room whose seats differ in every value, so a mix-up between seats shows. Seat i has
// turn i, score 100 * (i + 1), avatar i + 2 and social id "fb" plus i; userTurn picks which of
// them is the local player.
NetworkGameRoomData ThreeSeatRoom(int userTurn) {
    NetworkGameRoomData room;
    room.room_id = 41;
    room.user_turn = userTurn;
    // "HI THERE" as the server scrambles it.
    room.question.question = "ESgkEVFhkU=U";
    room.question.hint = "greeting";
    const char* names[] = {"ada", "bo", "cy"};
    for (int i = 0; i < 3; ++i) {
        NetworkUser u;
        u.name = names[i];
        u.turn = i;
        u.score = 100 * (i + 1);
        // The tests expect 2 to be read as female and 1 as male, so only the middle seat is
        // female.
        u.gender = i == 1 ? 2 : 1;
        u.avatar = i + 2;
        u.facebook_id = "fb" + std::to_string(i);
        room.users.push_back(u);
    }
    return room;
}

TEST_F(LevelSetup, FastGameFindsTheLocalSeatByUserTurnAndKeepsTheRoomsMoney) {
    // The empty question keeps the fixture from installing its fixed one, so the puzzle has to
    // come from the room data.
    Make(std::make_shared<FastGameLevelData>(ThreeSeatRoom(1)), "");
    std::vector<int> remoteTurns;
    // Set between Make() and Wake(), before the seats are built. It notes the turn of each seat it
    // is asked for, which shows later that the local seat was not among them.
    setup->remotePlayerFactory =
        [&](const NetworkUser& seat) -> std::unique_ptr<InGamePlayerLocal> {
        remoteTurns.push_back(seat.turn);
        return std::make_unique<test::ScriptedBot>();
    };
    int sent = 0;
    setup->localMoveSender = [&] { ++sent; };
    Wake();
    ASSERT_TRUE(engine().moveProcessPreprocessor);
    // Compared as a difference, since waking and the first frame may already have sent something.
    const int before = sent;
    engine().moveProcessPreprocessor();
    EXPECT_EQ(sent, before + 1) << "the engine's steps go through the sender";
    EXPECT_EQ(engine().GetGameInfo().sentence, "HI THERE") << "the room's question";
    EXPECT_EQ(engine().GetGameInfo().hint, "GREETING");
    ASSERT_EQ(engine().InGamePlayers().size(), 3u);
    // With user_turn 1, seats 0 and 2 go to the factory, in seat order, and seat 1 is built as the
    // local human.
    EXPECT_EQ(remoteTurns, (std::vector<int>{0, 2}));
    EXPECT_TRUE(Seat(0)->IsBot());
    EXPECT_FALSE(Seat(1)->IsBot()) << "the local seat keeps its place in the middle";
    EXPECT_TRUE(Seat(2)->IsBot());
    EXPECT_EQ(Seat(1)->FrameType(), FrameColor::YELLOW);
    EXPECT_EQ(Seat(1)->PlayerName(), "BO");
    AvatarsManager avatars;
    EXPECT_EQ(Seat(1)->Avatar(), avatars.GetAvatar(GENDER::FEMALE, 3).sprite);
    EXPECT_EQ(Seat(2)->Avatar(), avatars.GetAvatar(GENDER::MALE, 4).sprite);
    EXPECT_EQ(Seat(0)->Money(), 100);
    EXPECT_EQ(Seat(1)->Money(), 200);
    EXPECT_EQ(Seat(2)->Money(), 300);
    ASSERT_TRUE(setup->networkRoomData);
    EXPECT_EQ(setup->networkRoomData->room_id, 41);
}

// Ids other than "fb0" get the name Ewa Lis and no photo, so seat 2, with "fb2", covers a friend
// whose picture is missing. The local seat is served by the two CurrentUser methods.
class FakeSocial final : public ISocialDirectory {
  public:
    std::string CurrentUserName() const override { return "Anna Maria Nowak"; }
    std::string CurrentUserPhoto() const override { return "fb/me"; }
    std::string UserName(const std::string& id) const override {
        return id == "fb0" ? "Jan Kowalski" : "Ewa Lis";
    }
    std::string FriendPhoto(const std::string& id) const override {
        return id == "fb0" ? "fb/jan" : "";  // Ewa's photo has not been downloaded
    }
};

TEST_F(LevelSetup, FriendsGameNamesSeatsFromTheSocialNetworkAndMissesNoPhotoGracefully) {
    FakeSocial social;
    Make(std::make_shared<FacebookGameLevelData>(ThreeSeatRoom(1)), "");
    setup->social = &social;
    setup->remotePlayerFactory = [](const NetworkUser&) {
        return std::make_unique<test::ScriptedBot>();
    };
    Wake();
    ASSERT_EQ(engine().InGamePlayers().size(), 3u);
    // The first word and the initial of the second, then upper-cased: "Anna Maria Nowak" gives
    // ANNA M., not ANNA N.
    EXPECT_EQ(Seat(1)->PlayerName(), "ANNA M.");
    EXPECT_EQ(Seat(1)->Avatar(), "fb/me");
    EXPECT_EQ(Seat(0)->PlayerName(), "JAN K.");
    EXPECT_EQ(Seat(0)->Avatar(), "fb/jan");
    EXPECT_EQ(Seat(2)->PlayerName(), "EWA L.");
    // A missing photo leaves the avatar empty and the seat is still filled, with its name and
    // money.
    EXPECT_EQ(Seat(2)->Avatar(), "");
    EXPECT_EQ(Seat(2)->Money(), 300);
}

TEST_F(LevelSetup, StartEventNamesTheModeTheLevelAndTheQuestion) {
    struct Case {
        std::shared_ptr<ILevelData> d;
        std::string name01, name02;
    };
    std::vector<Case> cases;
    // The first name joins mode, world and level, here 3 and 7; the level type and the last
    // argument do not appear. The second joins language, mode and question, where "Don't
    // stop#believing" is upper-cased, loses its apostrophe and has the # turned into a space.
    cases.push_back({std::make_shared<StoryModeLevelData>(3, 7, LevelType::Boss, 2),
                     "SINGLEPLAYER-3-7", "en-SINGLEPLAYER-DONT STOP BELIEVING"});
    // A hot seat game reports -1 for both world and level, and joining those with hyphens gives
    // the doubled ones in "HOT_SEAT--1--1".
    cases.push_back({std::make_shared<HotSeatLevelData>(std::vector<PlayerInfo>(2)),
                     "HOT_SEAT--1--1", "en-HOT_SEAT-DONT STOP BELIEVING"});
    for (const Case& c : cases) {
        // The recorder appends to one vector for the whole test, so it is emptied before each
        // room.
        events.clear();
        Make(c.d, "Don't stop#believing", "Song");
        // No frame is played: the event has to be sent while the level loads.
        Wake(false);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0],
                  (test::ProgressionEventRecord{ProgressionStatus::Start, c.name01, c.name02}));
        Destroy(node);
        app.StepFrame();
    }
}

TEST_F(LevelSetup, StoryQuestionComesFromTheWorldsFilesInUpperCase) {
    Make(std::make_shared<StoryModeLevelData>(1, 0, LevelType::Normal, 0), "");
    Wake();
    const Question& q = setup->question;
    ASSERT_FALSE(q.Text().empty());
    EXPECT_GE(q.QuestionId(), 0) << "a question of the file";
    // The set-up keeps the question as the file writes it; only the copy in the game info is
    // upper-cased.
    EXPECT_EQ(engine().GetGameInfo().sentence, ToUpper(q.Text(), "en"));
    EXPECT_EQ(engine().GetGameInfo().hint, ToUpper(q.Hint(), "en"));
    EXPECT_GT(board->GetAllLettersAmountInSentence(), 0) << "laid out on the board";
}

TEST_F(LevelSetup, WithoutADescriptionTheRoomPlaysTheFirstStoryLevel) {
    Make(nullptr);
    Wake();
    EXPECT_TRUE(log.Contains("no level description"));
    EXPECT_EQ(engine().GetGameInfo().gameType, GameType::SINGLEPLAYER);
    // The local player and the three opponents of a Normal level.
    EXPECT_EQ(engine().InGamePlayers().size(), 4u);
}

// Names come from a short rotation in which both genders' lists hold the same names,
// so a plain rotation would seat two opponents of one name.
class OpponentNames : public ::testing::Test {
  protected:
    // Members are built before this body runs, so the level fixture starts its language under the
    // usual resources, and only what is read afterwards comes from the temporary root.
    OpponentNames() : oldRoot_(Resources::Root()) {
        std::filesystem::create_directories(resources_.path() / "Names");
        // The stream is a temporary, so the file is closed and complete before the root is
        // switched.
        std::ofstream(resources_.path() / "Names/names_en.ini")
            << "[female]\nname_0 = Alex\nname_1 = Sam\nname_2 = Kim\n"
               "[male]\nname_0 = Alex\nname_1 = Sam\nname_2 = Kim\n";
        Resources::SetRoot(resources_.path());
    }
    // Runs before the members are destroyed, so the root no longer points at the temporary folder
    // when that goes.
    ~OpponentNames() override { Resources::SetRoot(oldRoot_); }
    test::TempDir resources_;
    std::filesystem::path oldRoot_;
    LevelFixture level;
};

TEST_F(OpponentNames, NeverRepeatWithinALevel) {
    GameRoomSetup* setup = level.Make(nullptr);
    // The draw is random, so it is repeated. Three distinct names exist for three opponents, so a
    // round passes only when each is used once; one name taken from both lists would leave two in
    // the set.
    for (int round = 0; round < 40; ++round) {
        const std::vector<PlayerInfo> players = setup->GeneratePlayers(LevelType::Normal);
        // Only opponents are returned, hence three here against four seats in a woken room.
        ASSERT_EQ(players.size(), 3u);
        std::set<std::string> names;
        for (const PlayerInfo& p : players) {
            EXPECT_FALSE(p.name.empty());
            EXPECT_FALSE(p.Avatar().empty());
            names.insert(p.name);
        }
        EXPECT_EQ(names.size(), 3u) << "round " << round;
    }
    EXPECT_EQ(setup->GeneratePlayers(LevelType::MiniBoss).size(), 2u);
    EXPECT_EQ(setup->GeneratePlayers(LevelType::Boss).size(), 1u);
}

// Four faces a gender: drawn freely, two of three opponents would often share one.
TEST_F(OpponentNames, NorShareAFaceWithEachOtherOrThePlayer) {
    GameRoomSetup* setup = level.Make(nullptr);
    auto faces = [](const char* gender) {
        std::vector<PlayerAvatar> list;
        for (int id = 0; id < 4; ++id)
            list.push_back({id, std::string("Avatars/") + gender + "_0" + std::to_string(id)});
        return list;
    };
    const AvatarsManager catalogue(faces("male"), faces("female"));
    // The set-up is given a plain pointer, so the catalogue has to stay alive through the draws
    // below.
    setup->avatars = &catalogue;
    const std::string own = catalogue
                                .GetAvatar(UserPreferences::Instance()->playerData.playerGender,
                                           UserPreferences::Instance()->playerData.playerAvatar)
                                .sprite;
    // Even if all three opponents have the player's gender, four faces less the player's own leave
    // three, so a draw without repeats is possible.
    for (int round = 0; round < 60; ++round) {
        // Starts with the player's own face, so a failed insert means a clash with the player or
        // an earlier opponent. The set is new each round, as faces may come back between rounds.
        std::set<std::string> seen{own};
        for (const PlayerInfo& p : setup->GeneratePlayers(LevelType::Normal))
            EXPECT_TRUE(seen.insert(p.Avatar()).second) << "round " << round << " " << p.Avatar();
    }
}

}  // namespace
}  // namespace velmora
