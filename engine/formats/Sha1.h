#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

// SHA-1 (FIPS 180-4). Used to sign server messages, never for secrets.
namespace Sha1 {

std::array<std::uint8_t, 20> Digest(std::string_view bytes);
// The digest as 40 lower-case hexadecimal digits.
std::string Hex(std::string_view bytes);

}  // namespace Sha1
}  // namespace velmora
