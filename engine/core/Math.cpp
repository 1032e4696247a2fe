/*
 * Parses hex colour strings into Color, using Hex to turn each digit into 0 to 15, or -1 if
 * invalid.
 */
#include "engine/core/Math.h"

#include <cstring>

namespace velmora {
namespace {
int Hex(char ch) {
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}
}  // namespace

Color Color::FromHex(const char* hex) {
    if (!hex || hex[0] != '#')
        return White();
    std::size_t n = std::strlen(hex + 1);
    if (n != 6 && n != 8)
        return White();
    // Alpha stays 1 when only six digits are given.
    float v[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < n / 2; ++i) {
        int hi = Hex(hex[1 + 2 * i]), lo = Hex(hex[2 + 2 * i]);
        if (hi < 0 || lo < 0)
            return White();
        // "80" becomes 8 * 16 + 0 = 128, about 0.502.
        v[i] = static_cast<float>(hi * 16 + lo) / 255.f;
    }
    return {v[0], v[1], v[2], v[3]};
}

}  // namespace velmora
