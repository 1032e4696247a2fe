/*
 * Passes the engine's wheel calls on to the overlay, which it holds weakly and looks up again on
 * each call, so the overlay may go at any time.
 */
#include "game/game_room/RoomWheel.h"

namespace velmora {
namespace {
const std::vector<WheelPiece> kNoPieces;
}

void RoomWheel::InitializeWheel(GameType gameType, LevelType levelType) {
    if (auto* w = wheel_.Get())
        w->InitializeWheel(gameType, levelType);
}

void RoomWheel::HideOnStart() {
    if (auto* w = wheel_.Get())
        w->HideOnStart();
}

void RoomWheel::Show() {
    if (auto* w = wheel_.Get())
        w->Show();
}

void RoomWheel::Hide() {
    if (auto* w = wheel_.Get())
        w->Hide();
}

// Without a wheel the handler is dropped and the caller gets a default Subscription.
Subscription RoomWheel::SubscribePieceSelected(PieceHandler handler) {
    auto* w = wheel_.Get();
    return w ? w->OnPieceSelected.Subscribe(std::move(handler)) : Subscription{};
}

const std::vector<WheelPiece>& RoomWheel::WheelPieces() const {
    auto* w = wheel_.Get();
    return w ? w->GetPieces() : kNoPieces;
}

}  // namespace velmora
