/*
 * Keeps a seat's name and money and mirrors both onto the seat's view while one is attached;
 * without a view the values are still stored. Attaching a view copies nothing to it, so name and
 * money must be set afterwards to show there.
 */
#include "game/game_room/InGamePlayerLocal.h"

#include <algorithm>

#include "game/game_room/GameRoomAvatar.h"
#include "game/game_room/GameRoomController.h"

namespace velmora {

void InGamePlayerLocal::SetGameRoomAvatar(GameRoomAvatar* view) {
    gameRoomAvatar = view;
}

void InGamePlayerLocal::SetPlayerName(std::string value) {
    name = std::move(value);
    if (auto* seat = gameRoomAvatar.Get())
        seat->SetPlayerName(name);
}

void InGamePlayerLocal::SetMoney(int value) {
    money = std::max(value, 0);
    if (auto* seat = gameRoomAvatar.Get())
        seat->SetPlayerMoney(money);
}

void InGamePlayerLocal::ZoomOut(bool immediately) {
    if (auto* seat = gameRoomAvatar.Get())
        seat->ZoomOut(immediately);
}

void InGamePlayerLocal::ZoomIn(bool immediately) {
    if (auto* seat = gameRoomAvatar.Get())
        seat->ZoomIn(immediately);
}

std::string InGamePlayerLocal::Avatar() const {
    auto* seat = gameRoomAvatar.Get();
    return seat ? seat->Avatar() : std::string{};
}

FrameColor InGamePlayerLocal::FrameType() const {
    auto* seat = gameRoomAvatar.Get();
    return seat ? seat->GetFrameColor() : FrameColor::BLUE;
}

// State and action result must be set before this call; without an engine nothing happens and both
// stay as they are.
void InGamePlayerLocal::SendStatusAndResultToGameController() {
    if (gameRoomController)
        gameRoomController->ProcessPlayerMove();
}

}  // namespace velmora
