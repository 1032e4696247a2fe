/*
 * Answers where the player stands in the story and moves that position on, working directly on the
 * player's record. Steps within a level add up to a finished level, and a finished boss level
 * opens the next world. The stored world number keeps growing, while the displayed one wraps
 * round.
 */
#include "game/story_mode/ProgressManager.h"

#include "game/player_state/PlayerData.h"

namespace velmora {

int ProgressManager::CurrentWorld() const {
    return data_->currentWorld;
}

int ProgressManager::CurrentLevel() const {
    return data_->currentLevel;
}

int ProgressManager::DisplayedWorld() const {
    return DisplayedWorld(data_->currentWorld, rules_.worldsCount);
}

int ProgressManager::DisplayedWorld(int world, int worldsCount) {
    // A count of zero or less turns the wrapping off. With 29 worlds, world 31 is shown as (31 -
    // 1) % 29 + 1 = 2.
    if (worldsCount <= 0 || world <= worldsCount)
        return world;
    return (world - 1) % worldsCount + 1;
}

int ProgressManager::GetMaxLevelTransition(LevelType levelType) const {
    switch (levelType) {
        case LevelType::Boss:
            return rules_.bossLevelMaxTransition;
        case LevelType::MiniBoss:
            return rules_.miniBossLevelMaxTransition;
        default:
            return rules_.normalLevelMaxTransition;
    }
}

LevelProgress ProgressManager::GetLevelProgress(int levelId) const {
    if (levelId == data_->currentLevel)
        return LevelProgress::Active;
    return levelId < data_->currentLevel ? LevelProgress::Completed : LevelProgress::Locked;
}

int ProgressManager::GetLevelTransition(LevelType levelType, int levelId) const {
    if (levelId < data_->currentLevel)
        return GetMaxLevelTransition(levelType);
    return levelId == data_->currentLevel ? data_->currentLevelTransition : 0;
}

void ProgressManager::IncrementLevelProgress(LevelType levelType) {
    data_->currentLevelTransition += 1;
    if (data_->currentLevelTransition < GetMaxLevelTransition(levelType))
        return;
    // Leftover steps are not carried over: the next level starts from zero.
    data_->currentLevelTransition = 0;
    if (levelType == LevelType::Boss) {
        data_->currentWorld += 1;
        data_->currentLevel = 0;
    } else {
        data_->currentLevel += 1;
    }
}

void ProgressManager::FixProgress() {
    // A level equal to the count is still accepted; only one above it moves the player on to the
    // next world.
    if (data_->currentLevel > rules_.worldLevelsCount) {
        data_->currentWorld += 1;
        data_->currentLevel = 0;
    }
}

}  // namespace velmora
