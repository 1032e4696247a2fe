#pragma once

#include <SDL2/SDL_ttf.h>

#include <cstddef>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/ui/Graphic.h"

namespace velmora {

// The game's typeface at every size in use: one TTF_Font per pixel size and weight,
// opened on first use and kept. SDL_ttf has no fallback font, so texts are checked
// for characters the face lacks; each missing one is logged once.
class FontLibrary {
  public:
    // Debian's DejaVu Sans unless a font is shipped in the resources ("Fonts/Regular",
    // "Fonts/Bold").
    FontLibrary();
    FontLibrary(std::filesystem::path regular, std::filesystem::path bold);
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // Null (and one log line for the file) when the font cannot be opened.
    TTF_Font* Get(int pixelSize, bool bold);
    // Logs the characters of `utf8` the face does not have, once per character.
    // Returns how many distinct characters of the text are missing.
    int CheckCoverage(std::string_view utf8, bool bold);

    const std::set<char32_t>& missingGlyphs() const { return missing_; }
    std::size_t fontsOpened() const { return opened_; }

  private:
    std::filesystem::path paths_[2];
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
    std::set<char32_t> missing_;
    std::set<char32_t> checked_[2];
    bool failed_[2] = {false, false};
    std::size_t opened_ = 0;
};

// Text sizes from the real font, in layout units: the font opened at the font size
// in pixels, lines as tall as the font's line skip. Falls back to the headless
// estimate when no font can be opened.
class SdlTextMeasurer : public TextMeasurer {
  public:
    explicit SdlTextMeasurer(FontLibrary& fonts) : fonts_(fonts) {}
    Vec2 Measure(std::string_view text, float fontSize, bool bold) const override;

  private:
    FontLibrary& fonts_;
    // Layouts ask for the same few strings every frame; shaping is not cheap.
    mutable std::unordered_map<std::string, Vec2> memo_;
};

// Decodes one code point of UTF-8 at `i` and moves past it; malformed bytes read as
// U+FFFD, one byte each.
char32_t NextCodePoint(std::string_view s, std::size_t& i);

}  // namespace velmora
