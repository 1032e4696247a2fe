#pragma once

#include <string>

namespace velmora {

// A fresh identifier for this installation: 19 decimal digits drawn from the
// operating system's random source, never from the seedable game generators (two
// installs started with the same seed must not share an account). Called once, at
// first start; the caller keeps the result in the player's record.
std::string NewInstallId();

}  // namespace velmora
