#pragma once

#include "engine/scene/Weak.h"
#include "game/game_room/GameRoomInterfaces.h"
#include "game/wheel/UIWheel.h"

namespace velmora {

// The room's wheel overlay seen through the engine's wheel operations. Does nothing
// once the overlay is gone.
class RoomWheel final : public IGameRoomWheel {
  public:
    explicit RoomWheel(UIWheel* wheel) : wheel_(wheel) {}

    UIWheel* Wheel() const { return wheel_.Get(); }

    void InitializeWheel(GameType gameType, LevelType levelType) override;
    void HideOnStart() override;
    void Show() override;
    void Hide() override;
    Subscription SubscribePieceSelected(PieceHandler handler) override;
    const std::vector<WheelPiece>& WheelPieces() const override;

  private:
    WeakRef<UIWheel> wheel_;
};

}  // namespace velmora
