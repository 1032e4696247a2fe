/*
 * Hashes bytes with OpenSSL's SHA-1, as 20 raw bytes or as lowercase hex of that digest.
 */
#include "engine/formats/Sha1.h"

#include <openssl/sha.h>

namespace velmora::Sha1 {

std::array<std::uint8_t, 20> Digest(std::string_view bytes) {
    std::array<std::uint8_t, 20> out{};
    ::SHA1(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), out.data());
    return out;
}

std::string Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    auto digest = Digest(bytes);
    std::string out;
    out.reserve(40);
    // The high nibble goes first, so byte 0x0f becomes "0f", leading zero kept.
    for (std::uint8_t b : digest) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

}  // namespace velmora::Sha1
