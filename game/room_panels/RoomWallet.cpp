/*
 * Passes the spending and adding of hints on to Wallet, and saves the user preferences if an
 * instance of them exists.
 */
#include "game/room_panels/RoomWallet.h"

#include "game/player_state/UserPreferences.h"
#include "game/player_state/Wallet.h"

namespace velmora {

bool RoomWallet::ConsumeHints(int amount) {
    return Wallet::ConsumeHints(amount);
}

void RoomWallet::AddHints(int amount) {
    Wallet::AddHints(amount);
}

void RoomWallet::SavePreferences() {
    if (auto* prefs = UserPreferences::Instance())
        prefs->Save();
}

}  // namespace velmora
