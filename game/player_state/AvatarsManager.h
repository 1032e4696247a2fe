#pragma once

#include <string>
#include <vector>

#include "game/player_state/PlayerAvatar.h"
#include "game/player_state/PlayerData.h"

namespace velmora {

// The avatar catalogue by gender.
class AvatarsManager {
  public:
    // The shipped catalogue: twelve faces of each gender, ids 0..11.
    AvatarsManager();
    AvatarsManager(std::vector<PlayerAvatar> male, std::vector<PlayerAvatar> female);

    // The avatar with the id in the gender's list (MALE takes the male list, anything
    // else the female one); the first of that list when no avatar has the id.
    const PlayerAvatar& GetAvatar(GENDER gender, int id) const;
    // One of the gender's avatars, uniformly, from the general generator.
    const PlayerAvatar& GetRandom(GENDER gender) const;

    std::vector<PlayerAvatar> maleAvatars;
    std::vector<PlayerAvatar> femaleAvatars;

  private:
    const std::vector<PlayerAvatar>& ListOf(GENDER gender) const;
};

}  // namespace velmora
