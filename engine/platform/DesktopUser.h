#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace velmora {

// The person at a desktop, as the system knows them: the full name from the account
// database, else the login name; empty when the system says neither.
std::string DesktopUserName();

// Bytes from the operating system's secure generator, for secrets that must not be
// guessable (never the game's seedable generator). Empty when the system has none.
std::vector<unsigned char> SecureRandomBytes(std::size_t count);

}  // namespace velmora
