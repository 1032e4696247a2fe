/*
 * Keeps encoded pictures in one map from name to bytes and size, reading the size from the PNG or
 * JPEG header without decoding pixels. Entries get in only through that header check, so each
 * stored size has both sides from 1 to 4096. Lookup and removal share the map and treat an unknown
 * name as an ordinary case.
 */
#include "engine/ui/RuntimePictures.h"

#include <map>

namespace velmora::RuntimePictures {
namespace {

struct Stored {
    std::string bytes;
    Vec2 size;
};

// The transparent comparator std::less<> lets lookups take a string_view without building a
// std::string.
std::map<std::string, Stored, std::less<>>& Store() {
    static std::map<std::string, Stored, std::less<>> store;
    return store;
}

unsigned Byte(std::string_view s, size_t i) {
    return static_cast<unsigned char>(s[i]);
}

// Pictures wider or taller than this are not photos we show; refusing them keeps a
// hostile answer from asking the decoder for gigabytes.
constexpr unsigned kMaxSide = 4096;

std::optional<Vec2> Plausible(unsigned w, unsigned h) {
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide)
        return std::nullopt;
    return Vec2{static_cast<float>(w), static_cast<float>(h)};
}

std::optional<Vec2> PngSize(std::string_view s) {
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // 24 bytes reach just past the height: the width is read from bytes 16 to 19, the height from
    // 20 to 23.
    if (s.size() < 24)
        return std::nullopt;
    for (size_t i = 0; i < 8; ++i)
        if (Byte(s, i) != kSignature[i])
            return std::nullopt;
    if (s.substr(12, 4) != "IHDR")
        return std::nullopt;
    auto be32 = [&](size_t at) {
        return (Byte(s, at) << 24) | (Byte(s, at + 1) << 16) | (Byte(s, at + 2) << 8) |
               Byte(s, at + 3);
    };
    return Plausible(be32(16), be32(20));
}

// Walks the JPEG markers up to the first start-of-frame, which holds the size.
std::optional<Vec2> JpegSize(std::string_view s) {
    if (s.size() < 4 || Byte(s, 0) != 0xFF || Byte(s, 1) != 0xD8)
        return std::nullopt;
    size_t at = 2;
    while (at + 4 <= s.size()) {
        if (Byte(s, at) != 0xFF)
            return std::nullopt;
        unsigned marker = Byte(s, at + 1);
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        // The length counts its own two bytes but not the two of the marker, so a segment at 2
        // with length 16 puts the next marker at 2 + 2 + 16 = 20.
        size_t length = (Byte(s, at + 2) << 8) | Byte(s, at + 3);
        if (length < 2)
            return std::nullopt;
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (at + 9 > s.size())
                return std::nullopt;
            unsigned h = (Byte(s, at + 5) << 8) | Byte(s, at + 6);
            unsigned w = (Byte(s, at + 7) << 8) | Byte(s, at + 8);
            return Plausible(w, h);
        }
        at += 2 + length;
    }
    return std::nullopt;
}

}  // namespace

std::optional<Vec2> DeclaredSize(std::string_view bytes) {
    if (auto size = PngSize(bytes))
        return size;
    return JpegSize(bytes);
}

bool Add(const std::string& name, std::string bytes) {
    auto size = DeclaredSize(bytes);
    if (!size)
        return false;
    // Replaces an earlier picture of the same name; a refused one leaves it untouched. The size
    // had to be read before the bytes are moved away.
    Store()[name] = {std::move(bytes), *size};
    return true;
}

bool Has(std::string_view name) {
    return Store().find(name) != Store().end();
}

// The pointer leads into the map's own entry: adding other names keeps it valid, removing this
// name ends it.
const std::string* Bytes(std::string_view name) {
    auto it = Store().find(name);
    return it == Store().end() ? nullptr : &it->second.bytes;
}

std::optional<Vec2> Size(std::string_view name) {
    auto it = Store().find(name);
    if (it == Store().end())
        return std::nullopt;
    return it->second.size;
}

void Remove(std::string_view name) {
    auto it = Store().find(name);
    if (it != Store().end())
        Store().erase(it);
}

}  // namespace velmora::RuntimePictures
