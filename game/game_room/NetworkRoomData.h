#pragma once

// The room records belong to the server client; the game room reads them.
#include "game/server_client/NetworkRoomData.h"
