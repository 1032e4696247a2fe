/*
 * Turns bytes into Base64 text and back. Both directions rest on one alphabet: Encode indexes it
 * directly, while Decode uses a reverse table built from it at compile time. Decode first drops
 * white space, then checks length and padding, and only then turns symbols into bytes, so a
 * rejected text yields no partial result.
 */
#include "engine/formats/Base64.h"

#include <array>
#include <cstdint>

namespace velmora::Base64 {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Every byte value gets an entry, with -1 marking those outside the alphabet; '=' is one of them.
constexpr std::array<std::int8_t, 256> MakeTable() {
    std::array<std::int8_t, 256> t{};
    for (auto& v : t)
        v = -1;
    for (int i = 0; i < 64; ++i)
        t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    return t;
}
constexpr auto kTable = MakeTable();

bool IsSkipped(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::string Encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        std::uint32_t v = (static_cast<unsigned char>(bytes[i]) << 16) |
                          (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                          static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    size_t left = bytes.size() - i;
    if (left > 0) {
        // One or two bytes remain, placed at the top of the 24-bit group as if zeros followed. The
        // single byte 'M' (77) gives indexes 19 and 16, hence "TQ==".
        std::uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
        if (left == 2)
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += left == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::string> Decode(std::string_view text) {
    std::string symbols;
    symbols.reserve(text.size());
    for (char c : text)
        if (!IsSkipped(c))
            symbols += c;
    if (symbols.size() % 4 != 0)
        return std::nullopt;

    size_t padding = 0;
    while (padding < symbols.size() && symbols[symbols.size() - 1 - padding] == '=')
        ++padding;
    if (padding > 2)
        return std::nullopt;

    std::string out;
    out.reserve(symbols.size() / 4 * 3);
    // Only the low `bits` bits of acc are still pending; older ones are shifted out harmlessly
    // because it is unsigned. For "TQ==" 12 bits arrive, the top 8 give 77 and the last 4 are
    // dropped. Empty input gives an empty string, not nullopt.
    std::uint32_t acc = 0;
    int bits = 0;
    const size_t dataEnd = symbols.size() - padding;
    for (size_t i = 0; i < dataEnd; ++i) {
        std::int8_t v = kTable[static_cast<unsigned char>(symbols[i])];
        if (v < 0)
            return std::nullopt;  // also catches '=' in the middle
        acc = (acc << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    return out;
}

}  // namespace velmora::Base64
