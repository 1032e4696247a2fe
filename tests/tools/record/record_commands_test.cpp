/*
 * Runs the tool's commands inside the test process, with string streams in place of the console,
 * and compares status, output and error text. The record tests write a player record into a
 * temporary folder, dump it again and load it with the game's own reader, so tool and game must
 * agree on the format. Their fixture replaces the process-wide clock during each test. The
 * descramble and sha1 checks need neither files nor clock and run without the fixture.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "engine/formats/Base64.h"
#include "engine/io/Files.h"
#include "engine/platform/LocalClock.h"
#include "game/content/CryptedFileSaver.h"
#include "game/player_state/PlayerData.h"
#include "support/TestApp.h"
#include "tools/Command.h"

namespace velmora::tool {
namespace {
namespace fs = std::filesystem;

struct Result {
    int status;
    std::string out;
    std::string err;
};

Result Tool(std::vector<std::string> argv) {
    std::ostringstream out, err;
    int status = RunTool(argv, out, err);
    return {status, out.str(), err.str()};
}

class RecordTool : public ::testing::Test {
  protected:
    void SetUp() override {
        LocalClock::SetSource([] { return LocalDateTime{2025, 1, 2, 3, 4, 5}; });
    }
    // The clock source is set through a static call and would outlive the fixture, so it is
    // cleared before other tests run.
    void TearDown() override { LocalClock::SetSource({}); }
    std::string File(const char* name) const { return (dir_.path() / name).string(); }
    test::TempDir dir_;
};

TEST_F(RecordTool, WriteThenDumpGivesEveryMemberInRecordOrder) {
    std::string file = File("prefs.dat");
    // Once C++ has removed its own escapes, the name argument reads playerName="Ala \"A\"", and
    // the tool removes the second layer, leaving Ala "A" in the record. The language is given
    // without quotes and still comes back quoted in the dump.
    Result w = Tool({"prefs", "write", file, "money=1500", "playerName=\"Ala \\\"A\\\"\"",
                     "playerGender=FEMALE", "language=pl", "storyModeMapNormalizedPosition=0.25",
                     "sound=false"});
    ASSERT_EQ(w.status, kOk) << w.err;
    Result d = Tool({"prefs", "dump", file});
    ASSERT_EQ(d.status, kOk) << d.err;
    // Six members were given and thirty are printed, so members not named on the command line,
    // such as gems=30, show up as well. The order is the record's and not that of the arguments:
    // sound was given last and comes first. A new member in the record has to be added here at its
    // place.
    EXPECT_EQ(d.out,
              "sound=false\n"
              "music=true\n"
              "displayedInterstitialAdsNumber=0\n"
              "watchedV4VCAdsNumber=0\n"
              "completedGamesNumber=0\n"
              "gameRuns=0\n"
              "indexOfNextGameAd=0\n"
              "gameRated=false\n"
              "adsDisabled=false\n"
              "money=1500\n"
              "gems=30\n"
              "infinityGems=false\n"
              "playerName=\"Ala \\\"A\\\"\"\n"
              "playerGender=FEMALE\n"
              "playerAvatar=1\n"
              "userId=\"\"\n"
              "facebookId=\"\"\n"
              "levelsUnlocked=0\n"
              "animateNewLevelUnlock=true\n"
              "saveDate=\"01/02/1925 03:04:05\"\n"
              "storyModeMapNormalizedPosition=0.25\n"
              "lastVisitedWorldId=0\n"
              "worldIdOfLastShownBadge=0\n"
              "localNotificationDelayStateId=0\n"
              "RODOAccepted=false\n"
              "currentWorld=1\n"
              "currentLevel=0\n"
              "currentLevelTransition=0\n"
              "language=\"pl\"\n"
              "usedHints=0\n");
    // The dump is what the game itself reads from that file.
    auto record = CryptedFileSaver::LoadFileWithBinaryFormater<PlayerData>(file);
    // Has to stop the test on failure, since the next line dereferences the record.
    ASSERT_TRUE(record);
    EXPECT_EQ(record->playerName, "Ala \"A\"");
}

TEST_F(RecordTool, DumpOfAFileThatIsNoRecordExitsWithTwo) {
    PlayerData d;
    std::string good = nrbf::Write(d.ToNrbf());
    struct Case {
        const char* name;
        std::optional<std::string> bytes;  // none: no file at all
    };
    // The truncated row lacks only the last three bytes of a valid record. The too large row
    // starts with a complete valid record and is padded past kMaxFileSize, so a good beginning is
    // not enough to be accepted.
    const Case cases[] = {
        {"missing", std::nullopt},
        {"empty", ""},
        {"text", "money=5\n"},
        {"truncated", good.substr(0, good.size() - 3)},
        {"too large", good + std::string(CryptedFileSaver::kMaxFileSize, 'x')},
    };
    for (const auto& c : cases) {
        std::string file = File(c.name);
        if (c.bytes) {
            ASSERT_TRUE(Files::WriteAtomic(file, *c.bytes));
        }
        Result r = Tool({"prefs", "dump", file});
        EXPECT_EQ(r.status, kUsage) << c.name;
        EXPECT_EQ(r.out, "") << c.name;
        EXPECT_NE(r.err.find("is not a readable player record"), std::string::npos) << c.name;
    }
    // A folder exists but cannot be read as a record, and gets the same status as a missing file.
    Result folder = Tool({"prefs", "dump", dir_.path().string()});
    EXPECT_EQ(folder.status, kUsage);
}

TEST_F(RecordTool, WriteRefusesUnknownMembersAndBadValuesAndWritesNothing) {
    for (const char* bad : {"cash=5", "money=lots", "money", "sound=maybe", "playerGender=X"}) {
        std::string file = File("refused.dat");
        // The valid gems=1 stands before the bad argument, so a tool that saved while still
        // reading its arguments would leave a file behind and fail the exists check.
        Result r = Tool({"prefs", "write", file, "gems=1", bad});
        EXPECT_EQ(r.status, kUsage) << bad;
        EXPECT_FALSE(r.err.empty()) << bad;
        EXPECT_FALSE(fs::exists(file)) << bad;
    }
    // A folder with something in it cannot be replaced by a file, so here the arguments are fine
    // and the saving itself fails.
    fs::create_directories(dir_.path() / "taken" / "inside");
    EXPECT_EQ(Tool({"prefs", "write", File("taken")}).status, kUsage);
    EXPECT_EQ(Tool({"prefs"}).status, kUsage);
    EXPECT_EQ(Tool({"prefs", "show", File("x")}).status, kUsage);
}

TEST(TextTools, DescrambleAndSha1) {
    struct Case {
        std::vector<std::string> argv;
        int status;
        std::string out;
    };
    // Input needs no padding: three characters carry 18 bits and give the two bytes of "ab". An
    // empty argument is valid input with an empty result, while an absent one is a usage error.
    const Case cases[] = {
        {{"descramble", "WYjJ"}, kOk, "abc\n"},
        {{"descramble", "WYI"}, kOk, "ab\n"},
        {{"descramble", ""}, kOk, "\n"},
        {{"descramble", "W!jJ"}, kUsage, ""},
        {{"descramble"}, kUsage, ""},
        {{"sha1", "abc"}, kOk, "a9993e364706816aba3e25717850c26c9cd0d89d\n"},
        {{"sha1", ""}, kOk, "da39a3ee5e6b4b0d3255bfef95601890afd80709\n"},
        {{"sha1", "a", "b"}, kUsage, ""},
    };
    for (const auto& c : cases) {
        Result r = Tool(c.argv);
        // The row with the bare command has no second argument to print, hence the size check.
        EXPECT_EQ(r.status, c.status) << c.argv[0] << " " << (c.argv.size() > 1 ? c.argv[1] : "");
        EXPECT_EQ(r.out, c.out) << c.argv[0];
    }
    Result bad = Tool({"descramble", "W!jJ"});
    EXPECT_NE(bad.err.find(Base64::kInvalidMessage), std::string::npos);
}

}  // namespace
}  // namespace velmora::tool
