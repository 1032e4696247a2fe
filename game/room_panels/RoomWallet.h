#pragma once

#include "engine/scene/Node.h"
#include "game/game_room/GameRoomInterfaces.h"

namespace velmora {

// The turn engine's hint stock: the wallet's hints, saved with the player record. A
// component of the room, so the engine holds it like the room's other parts.
class RoomWallet final : public Component, public IGameRoomWallet {
  public:
    bool ConsumeHints(int amount) override;
    void AddHints(int amount) override;
    void SavePreferences() override;
};

}  // namespace velmora
