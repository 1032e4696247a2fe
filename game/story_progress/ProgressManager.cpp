/*
 * Creates the story progress for the running game and applies its rules to the player's record. A
 * step registered with Globals makes the manager, and Current makes it on demand if that has not
 * happened. Callers then ask for the state of a level or report a step done, and the record moves
 * through steps, levels and worlds. FixProgress should run before the position is used to build a
 * map.
 */
#include "game/story_progress/ProgressManager.h"

#include "game/player_state/Globals.h"
#include "game/player_state/PlayerData.h"
#include "game/player_state/UserPreferences.h"

namespace velmora {
namespace {

std::shared_ptr<ProgressManager> MakeProgress(const Globals& globals, PlayerData& record) {
    ProgressManager::Rules rules;
    // Only these two counts come from Globals; the step limits per level type keep the defaults of
    // Rules.
    rules.worldsCount = globals.worldsCount;
    rules.worldLevelsCount = globals.worldLevelsCount;
    return std::make_shared<ProgressManager>(record, rules);
}

// The story progress is one of the run-wide services made with Globals.
const bool kProgressStep = [] {
    // The constant exists so that this registration runs during static initialisation. The step
    // leaves an existing manager alone, and without preferences it makes none, which Current can
    // make up for later.
    Globals::AddCreationStep([](Globals& globals) {
        if (globals.progressManager)
            return;
        if (UserPreferences* prefs = UserPreferences::Instance())
            globals.progressManager = MakeProgress(globals, prefs->playerData);
    });
    return true;
}();

}  // namespace

// Returns null while Globals or, for a first creation, the preferences are missing, so callers
// must check. The pointer is owned by Globals.
ProgressManager* ProgressManager::Current() {
    Globals* globals = Globals::Instance();
    if (!globals)
        return nullptr;
    if (!globals->progressManager) {
        // Globals made before this step was registered (or a step list cleared).
        UserPreferences* prefs = UserPreferences::Instance();
        if (!prefs)
            return nullptr;
        globals->progressManager = MakeProgress(*globals, prefs->playerData);
    }
    return globals->progressManager.get();
}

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
    // With 29 worlds, world 29 stays 29 and world 30 starts again at 1.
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
    // With the player on level 5 after 2 steps, level 4 reports its full count, level 5 reports 2
    // and level 6 reports 0.
    if (levelId < data_->currentLevel)
        return GetMaxLevelTransition(levelType);
    return levelId == data_->currentLevel ? data_->currentLevelTransition : 0;
}

void ProgressManager::IncrementLevelProgress(LevelType levelType) {
    data_->currentLevelTransition += 1;
    // With a limit of 3, the third step is the one that gets past this check and finishes the
    // level.
    if (data_->currentLevelTransition < GetMaxLevelTransition(levelType))
        return;
    data_->currentLevelTransition = 0;
    if (levelType == LevelType::Boss) {
        data_->currentWorld += 1;
        data_->currentLevel = 0;
    } else {
        data_->currentLevel += 1;
    }
}

void ProgressManager::FixProgress() {
    // A record from elsewhere (a server copy, an edited file) may hold numbers no game
    // writes: below the start they would leave the map with no level to play.
    if (data_->currentWorld < 1)
        data_->currentWorld = 1;
    // A negative level would match no button, so none would be active.
    if (data_->currentLevel < 0)
        data_->currentLevel = 0;
    if (data_->currentLevelTransition < 0)
        data_->currentLevelTransition = 0;
    // Checked after the lower bounds, so the world raised here is already at least 1.
    if (data_->currentLevel > rules_.worldLevelsCount) {
        data_->currentWorld += 1;
        data_->currentLevel = 0;
    }
}

}  // namespace velmora
