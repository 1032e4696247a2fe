#pragma once

#include <ostream>

#include "server/ServerConfig.h"

namespace velmora::server {

// Runs an operator's command on the database the config names:
//   accounts flagged      the flagged accounts, one "ID<TAB>why" a line
//   accounts clear ID     clears the flag (the account is ranked again)
//   tokens revoke ID      voids the account's identity tokens issued until now
// Returns the exit code: 0 done, 1 no such account or the database failed, 2 not a
// command.
int RunServerCommand(const ServerConfig& config, std::ostream& out, std::ostream& err);

}  // namespace velmora::server
