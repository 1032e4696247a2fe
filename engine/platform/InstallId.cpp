#include "engine/platform/InstallId.h"

#include <cstdint>
#include <random>

namespace velmora {

std::string NewInstallId() {
    std::random_device device;
    const std::uint64_t high = device();
    const std::uint64_t bits = (high << 32) | device();
    // 10^18 .. 10^19 - 1: always 19 digits, no leading zero to be lost on the way.
    constexpr std::uint64_t kLowest = 1'000'000'000'000'000'000ull;
    constexpr std::uint64_t kSpan = 9 * kLowest;
    return std::to_string(kLowest + bits % kSpan);
}

}  // namespace velmora
