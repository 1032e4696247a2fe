// The headless levels behind velmora-tool simulate: larger frames than the game's
// must not change what happens, and every wait of the game still passes.
#include <gtest/gtest.h>

#include "game/game_room/LevelSimulator.h"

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

}  // namespace
}  // namespace velmora
