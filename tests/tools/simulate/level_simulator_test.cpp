// The headless levels behind velmora-tool simulate: larger frames than the game's
// must not change what happens, and every wait of the game still passes.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "engine/io/Files.h"
#include "engine/io/Settings.h"
#include "game/game_room/LevelSimulator.h"
#include "support/TestApp.h"

namespace velmora {
namespace {

std::vector<LevelSimulator::Level> Play(double frameTime, int levels) {
    LevelSimulator::Options options;
    options.world = 7;
    options.seed = 21;
    options.frameTime = frameTime;
    LevelSimulator simulator(options);
    EXPECT_TRUE(simulator.Ready());
    std::vector<LevelSimulator::Level> played;
    for (int i = 0; i < levels; ++i)
        played.push_back(simulator.PlayLevel());
    return played;
}

TEST(LevelSimulator, LargeFramesPlayTheSameLevelsAsTheGamesFrames) {
    const auto fine = Play(1.0 / 60.0, 6);
    const auto coarse = Play(0.25, 6);
    ASSERT_EQ(fine.size(), coarse.size());
    for (size_t i = 0; i < fine.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(fine[i].solved);
        EXPECT_EQ(fine[i].winner, coarse[i].winner);
        EXPECT_EQ(fine[i].turns, coarse[i].turns);
        EXPECT_EQ(fine[i].byGuess, coarse[i].byGuess);
        // A wait ends at the first frame past it, never before.
        EXPECT_GE(coarse[i].seconds, fine[i].seconds - 1.0 / 60.0);
    }
}

TEST(LevelSimulator, EveryTurnButTheLastEndsWithTheNotificationPause) {
    for (const auto& level : Play(0.25, 20)) {
        ASSERT_TRUE(level.solved);
        EXPECT_GE(level.seconds, 2.6 * (level.turns - 1)) << level.turns << " turns";
    }
}

// The run keeps the question order and the name rotation to itself (in memory, not
// in the player's files): the player's settings and files are as they were, and a
// second run of the same seed plays the same levels again.
TEST(LevelSimulator, LeavesThePlayersSettingsAndFilesAlone) {
    test::TempDir player;
    const std::filesystem::path previous = PersistentData::Path();
    PersistentData::SetPath(player.path());
    Settings::SetInt("males_index", 5);
    ASSERT_TRUE(Settings::Flush());
    auto files = [&] {
        std::map<std::string, std::string> all;
        for (const auto& entry : std::filesystem::directory_iterator(player.path()))
            all[entry.path().filename().string()] = Files::ReadAll(entry.path()).value_or("");
        return all;
    };
    const auto before = files();

    const auto first = Play(0.5, 3);
    EXPECT_EQ(files(), before);
    EXPECT_EQ(PersistentData::Path(), player.path());
    EXPECT_FALSE(Settings::MemoryOnly());
    EXPECT_EQ(Settings::GetInt("males_index"), 5);
    const auto second = Play(0.5, 3);
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].winner, second[i].winner) << i;
        EXPECT_EQ(first[i].turns, second[i].turns) << i;
    }
    PersistentData::SetPath(previous);
}

}  // namespace
}  // namespace velmora
