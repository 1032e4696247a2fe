// Story progress: wins per level type, boss levels opening the next world, the repair
// of a level index past the end, and worlds repeating after the last one.
#include <gtest/gtest.h>

#include "game/player_state/PlayerData.h"
#include "game/story_progress/ProgressManager.h"

namespace velmora {
namespace {

// The defaulted comparison takes world, level and wins together, so an unexpected change of a
// single field fails a test.
struct Progress {
    int world, level, transition;
    bool operator==(const Progress&) const = default;
};

Progress Read(const PlayerData& d) {
    return {d.currentWorld, d.currentLevel, d.currentLevelTransition};
}

struct WinCase {
    const char* name;
    Progress before;
    LevelType type;
    Progress after;
};

class ProgressWin : public ::testing::TestWithParam<WinCase> {};

TEST_P(ProgressWin, OneWonGame) {
    const WinCase& c = GetParam();
    PlayerData data;
    data.currentWorld = c.before.world;
    data.currentLevel = c.before.level;
    data.currentLevelTransition = c.before.transition;
    // The manager is a temporary, yet its changes are read from data afterwards: it works on the
    // record it was given, not on a copy.
    ProgressManager(data).IncrementLevelProgress(c.type);
    EXPECT_EQ(Read(data), c.after) << c.name;
}

// A normal level needs one win, a mini-boss three and a boss five. Short of that just the
// transition count grows; the deciding win sets it back to 0. From {3, 24, 4} the fifth win gives
// {4, 0, 0}, not a level 25.
INSTANTIATE_TEST_SUITE_P(
    Rules, ProgressWin,
    ::testing::Values(
        WinCase{"normal completes with one win", {1, 0, 0}, LevelType::Normal, {1, 1, 0}},
        WinCase{"mini boss second win", {2, 5, 1}, LevelType::MiniBoss, {2, 5, 2}},
        WinCase{"mini boss third win", {2, 5, 2}, LevelType::MiniBoss, {2, 6, 0}},
        WinCase{"boss fourth win", {3, 24, 3}, LevelType::Boss, {3, 24, 4}},
        WinCase{"boss fifth win opens the next world", {3, 24, 4}, LevelType::Boss, {4, 0, 0}}));

TEST(ProgressManagerTest, FreshRecordStartsAtTheFirstLevel) {
    PlayerData data;
    ProgressManager pm(data);
    EXPECT_EQ(pm.CurrentWorld(), 1);
    EXPECT_EQ(pm.CurrentLevel(), 0);
    EXPECT_EQ(pm.GetLevelProgress(0), LevelProgress::Active);
    EXPECT_EQ(pm.GetLevelProgress(1), LevelProgress::Locked);
}

TEST(ProgressManagerTest, LevelStatesAndWinsAroundTheCurrentLevel) {
    PlayerData data;
    data.currentLevel = 4;
    data.currentLevelTransition = 2;
    ProgressManager pm(data);
    EXPECT_EQ(pm.GetLevelProgress(3), LevelProgress::Completed);
    EXPECT_EQ(pm.GetLevelProgress(4), LevelProgress::Active);
    EXPECT_EQ(pm.GetLevelProgress(5), LevelProgress::Locked);
    // For a level already behind, the type passed in decides the count: 5 for a boss. The current
    // level gives the recorded 2, a later one 0.
    EXPECT_EQ(pm.GetLevelTransition(LevelType::Boss, 3), 5);
    EXPECT_EQ(pm.GetLevelTransition(LevelType::MiniBoss, 4), 2);
    EXPECT_EQ(pm.GetLevelTransition(LevelType::Normal, 9), 0);
}

TEST(ProgressManagerTest, RepairOnlyPastTheLastLevel) {
    PlayerData data;
    data.currentWorld = 7;
    data.currentLevel = 25;
    ProgressManager pm(data);
    pm.FixProgress();
    // 25 is one past the last level index and is still left alone.
    EXPECT_EQ(Read(data), (Progress{7, 25, 0}));
    data.currentLevel = 26;
    pm.FixProgress();
    EXPECT_EQ(Read(data), (Progress{8, 0, 0}));
}

TEST(ProgressManagerTest, NumbersBelowTheStartAreRepairedToIt) {
    PlayerData data;
    data.currentWorld = -4;
    data.currentLevel = -1;
    data.currentLevelTransition = -7;
    ProgressManager pm(data);
    pm.FixProgress();
    // Each number is raised to its own lowest value.
    EXPECT_EQ(Read(data), (Progress{1, 0, 0}));
    EXPECT_EQ(pm.GetLevelProgress(0), LevelProgress::Active);
}

TEST(ProgressManagerTest, WorldsRepeatAfterTheLast) {
    // The cases fit (world - 1) % 29 + 1: 57 gives 56 % 29 + 1 = 28, and 59 gives 58 % 29 + 1 = 1.
    const std::pair<int, int> cases[] = {{1, 1}, {29, 29}, {30, 1}, {57, 28}, {58, 29}, {59, 1}};
    for (auto [world, shown] : cases)
        EXPECT_EQ(ProgressManager::DisplayedWorld(world, 29), shown) << world;
}

}  // namespace
}  // namespace velmora
