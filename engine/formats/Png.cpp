/*
 * Walks a PNG chunk by chunk, without decoding the picture, to tell whether the file is whole.
 * CheckPng takes width and height from the first chunk and steps over the others until IEND; Crc
 * and ReadBe32 serve it on the way. Fail sends each refusal back with its text.
 */
#include "engine/formats/Png.h"

#include <array>

namespace velmora {
namespace {

constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);

const std::array<std::uint32_t, 256>& CrcTable() {
    // Entry n is the byte n put through eight steps of the reflected polynomial; built once, on
    // the first call.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

std::uint32_t Crc(std::string_view data) {
    std::uint32_t c = 0xffffffffu;
    for (unsigned char b : data)
        c = CrcTable()[(c ^ b) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

// Has no bounds check: the caller makes sure that four bytes are there.
std::uint32_t ReadBe32(std::string_view s, std::size_t at) {
    auto b = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + i]));
    };
    return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

std::optional<PngInfo> Fail(std::string* why, const char* text) {
    if (why)
        *why = text;
    return std::nullopt;
}

}  // namespace

std::optional<PngInfo> CheckPng(std::string_view bytes, std::string* why, std::uint32_t maxSide) {
    if (bytes.size() < kSignature.size() || bytes.substr(0, kSignature.size()) != kSignature)
        return Fail(why, "not a PNG file");
    std::size_t at = kSignature.size();
    PngInfo info;
    bool first = true;
    while (true) {
        // A chunk has 12 bytes around its data: length, type and CRC. A 13-byte IHDR thus moves at
        // from 8 to 33.
        if (bytes.size() - at < 12)
            return Fail(why, "truncated PNG");
        const std::uint32_t length = ReadBe32(bytes, at);
        // Subtracting here, not adding to length, keeps a huge length from overflowing; the check
        // above rules out wrapping below zero.
        if (length > bytes.size() - at - 12)
            return Fail(why, "truncated PNG");
        const std::string_view type = bytes.substr(at + 4, 4);
        const std::string_view typeAndData = bytes.substr(at + 4, 4 + length);
        if (Crc(typeAndData) != ReadBe32(bytes, at + 8 + length))
            return Fail(why, "damaged PNG (bad checksum)");
        if (first) {
            if (type != "IHDR" || length != 13)
                return Fail(why, "PNG without a header");
            info.width = ReadBe32(bytes, at + 8);
            info.height = ReadBe32(bytes, at + 12);
            if (info.width == 0 || info.height == 0)
                return Fail(why, "PNG of no size");
            if (info.width > maxSide || info.height > maxSide)
                return Fail(why, "PNG too large");
            first = false;
        }
        at += 12 + length;
        if (type == "IEND") {
            if (at != bytes.size())
                return Fail(why, "data after the end of the PNG");
            return info;
        }
    }
}

}  // namespace velmora
