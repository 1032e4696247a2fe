#pragma once

#include <cstdint>

#include "game/common/GameType.h"

namespace velmora {

struct PlayerData;

// The state of a level on the world map. There is no 2.
enum class LevelProgress : std::int32_t { Locked = 1, Active = 3, Completed = 4 };

// The player's place in story mode: reads and advances the three progress numbers of
// the player record. Holds nothing of its own; the caller saves the record.
class ProgressManager {
  public:
    struct Rules {
        int worldsCount = 29;
        int worldLevelsCount = 25;
        int normalLevelMaxTransition = 1;
        int miniBossLevelMaxTransition = 3;
        int bossLevelMaxTransition = 5;
    };

    // The story progress of the run, made with Globals over the player record (or on
    // first use); null before there is a record.
    static ProgressManager* Current();

    explicit ProgressManager(PlayerData& data) : ProgressManager(data, Rules{}) {}
    ProgressManager(PlayerData& data, Rules rules) : data_(&data), rules_(rules) {}

    int CurrentWorld() const;
    int CurrentLevel() const;
    // The world whose map, questions, opponents and names are shown: worlds repeat from
    // the first once the player is past the last one.
    int DisplayedWorld() const;
    static int DisplayedWorld(int world, int worldsCount);

    int GetMaxLevelTransition(LevelType levelType) const;
    LevelProgress GetLevelProgress(int levelId) const;
    int GetLevelTransition(LevelType levelType, int levelId) const;

    // After a won story game: one more win in the current level; a completed level
    // opens the next one, a completed boss level the next world.
    void IncrementLevelProgress(LevelType levelType);
    // A level index past the end of the world moves on to the next world.
    void FixProgress();

    const Rules& rules() const { return rules_; }

  private:
    PlayerData* data_;
    Rules rules_;
};

}  // namespace velmora
