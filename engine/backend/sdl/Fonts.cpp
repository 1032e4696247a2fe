/*
 * Opens fonts on demand, checks texts for characters the face lacks and measures text blocks.
 * FontLibrary::Get is the common entry: CheckCoverage and SdlTextMeasurer::Measure both take their
 * font from it and handle null. CheckCoverage walks the text with NextCodePoint and remembers its
 * findings across calls, while Measure keeps finished sizes in a memo of its own.
 */
#include "engine/backend/sdl/Fonts.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/io/Resources.h"

namespace velmora {
namespace {

std::filesystem::path Pick(std::string_view resource, const char* system) {
    if (auto shipped = Resources::FindFile(resource, {".ttf", ".otf"}))
        return *shipped;
    return system;
}

std::string CodePointName(char32_t c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
    return buf;
}

}  // namespace

// Needs i < s.size(). The lead byte gives the number of continuation bytes, and each of those adds
// six bits: E2 82 AC has extra = 2, so cp starts as E2 & 0x0F = 2, becomes 0x82, then 0x20AC, and
// i moves by 3.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra == 0) {
        ++i;
        return c;
    }
    // A sequence cut off by the end of the text lands here too, so the loop below cannot read past
    // it.
    if (extra < 0 || i + extra >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        // Only the lead byte is skipped, so the byte that broke the sequence is decoded afresh on
        // the next call.
        if ((b(i + k) & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    i += extra + 1;
    return cp;
}

FontLibrary::FontLibrary()
    : FontLibrary(Pick("Fonts/Regular", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
                  Pick("Fonts/Bold", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")) {}

FontLibrary::FontLibrary(std::filesystem::path regular, std::filesystem::path bold)
    : paths_{std::move(regular), std::move(bold)} {
    if (!TTF_WasInit())
        TTF_Init();
}

FontLibrary::~FontLibrary() {
    for (auto& [key, font] : fonts_)
        if (font)
            TTF_CloseFont(font);
}

TTF_Font* FontLibrary::Get(int pixelSize, bool bold) {
    if (pixelSize < 1)
        pixelSize = 1;
    auto key = std::make_pair(pixelSize, bold);
    if (auto it = fonts_.find(key); it != fonts_.end())
        return it->second;
    int w = bold ? 1 : 0;
    TTF_Font* font = nullptr;
    // One failure counts for the face at every size, so its file is not tried again.
    if (!failed_[w]) {
        font = TTF_OpenFont(paths_[w].c_str(), pixelSize);
        if (!font) {
            failed_[w] = true;
            Log::Error("Font cannot be opened: " + paths_[w].string() + " (" + TTF_GetError() +
                       ")");
        } else {
            ++opened_;
            TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
        }
    }
    if (!font && bold)
        font = Get(pixelSize, false);  // a missing bold face draws regular
    fonts_[key] = font;
    return font;
}

int FontLibrary::CheckCoverage(std::string_view utf8, bool bold) {
    TTF_Font* font = Get(16, bold);
    if (!font)
        return 0;
    int missing = 0;
    auto& checked = checked_[bold ? 1 : 0];
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = NextCodePoint(utf8, i);
        // Control characters that are not drawn as glyphs would otherwise be reported as missing.
        if (c == '\n' || c == '\r' || c == '\t')
            continue;
        if (checked.count(c)) {
            if (missing_.count(c))
                ++missing;
            continue;
        }
        checked.insert(c);
        if (!TTF_GlyphIsProvided32(font, c)) {
            ++missing;
            if (missing_.insert(c).second)
                Log::Warning("Font has no glyph for " + CodePointName(c) + " in \"" +
                             std::string(utf8) + "\"");
        }
    }
    return missing;
}

Vec2 SdlTextMeasurer::Measure(std::string_view text, float fontSize, bool bold) const {
    int px = std::max(1, static_cast<int>(std::lround(fontSize)));
    std::string key;
    key.reserve(text.size() + 8);
    // The weight letter also ends the number, so a text starting with digits cannot blur into the
    // size. The key is built now because the loop below consumes text.
    key.append(std::to_string(fontSize)).push_back(bold ? 'b' : 'r');
    key.append(text);
    if (auto it = memo_.find(key); it != memo_.end())
        return it->second;
    TTF_Font* font = fonts_.Get(px, bold);
    if (!font)
        return HeadlessTextMeasurer{}.Measure(text, fontSize, bold);
    float scale = fontSize / static_cast<float>(px);
    int widest = 0, lines = 0;
    std::string line;
    while (true) {
        auto nl = text.find('\n');
        line.assign(text.substr(0, nl));
        int w = 0, h = 0;
        // An empty line adds height but no width: "a\n" counts two lines, and an empty text one.
        if (!line.empty() && TTF_SizeUTF8(font, line.c_str(), &w, &h) == 0)
            widest = std::max(widest, w);
        ++lines;
        if (nl == std::string_view::npos)
            break;
        text.remove_prefix(nl + 1);
    }
    Vec2 size{widest * scale, static_cast<float>(lines * TTF_FontLineSkip(font)) * scale};
    // Bounds the memo when texts keep changing; sizes are returned by value, so clearing it
    // invalidates nothing a caller holds.
    if (memo_.size() > 4096)
        memo_.clear();
    memo_.emplace(std::move(key), size);
    return size;
}

}  // namespace velmora
