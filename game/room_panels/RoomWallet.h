#pragma once

#include "game/game_room/GameRoomInterfaces.h"

namespace velmora {

// The turn engine's hint stock: the wallet's hints, saved with the player record.
class RoomWallet final : public IGameRoomWallet {
  public:
    bool ConsumeHints(int amount) override;
    void AddHints(int amount) override;
    void SavePreferences() override;
};

}  // namespace velmora
