#include "game/content/DES.h"

#include "engine/core/Log.h"
#include "engine/formats/Base64.h"
#include "engine/formats/Nrbf.h"

namespace velmora {

std::string DES::DecryptBase64(std::string_view scrambled) {
    // Base64 text is ASCII, where a UTF-16 code unit is one byte; anything else cannot
    // decode after swapping either, so it fails the same way FromBase64 would.
    for (char c : scrambled) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            Log::Info(Base64::kInvalidMessage);
            return {};
        }
    }
    std::string text(scrambled);
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        std::swap(text[i], text[i + 1]);
    while (text.size() % 4 != 0)
        text += '=';
    return FromBase64(text);
}

std::string DES::FromBase64(std::string_view text) {
    auto bytes = Base64::Decode(text);
    if (!bytes) {
        Log::Info(Base64::kInvalidMessage);
        return {};
    }
    // Invalid sequences read as U+FFFD, as on the platform the texts come from.
    return nrbf::ValidUtf8(*bytes);
}

}  // namespace velmora
