// Apart from the room records, so their readers stand without the player's state.
#include "game/player_state/Globals.h"
#include "game/player_state/UserPreferences.h"
#include "game/server_client/NetworkRoomData.h"

namespace velmora {

NetworkJson CurrentEnvelope() {
    PlayerData player;
    if (UserPreferences* prefs = UserPreferences::Instance())
        player = prefs->playerData;
    bool ios = false;
    if (Globals* globals = Globals::Existing())
        ios = globals->ios;
    else
        ios = Globals::platform().ios;
    return MakeEnvelope(player, ios);
}

}  // namespace velmora
