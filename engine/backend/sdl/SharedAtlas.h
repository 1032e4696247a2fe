#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velmora {

// One texture shared by every glyph of every text (all sizes and weights) and by the
// small pictures, so texts and small pictures make no textures of their own and
// neighbouring pieces go out in one draw call. Glyphs are drawn in white and
// tinted per vertex. When the texture is full it is emptied and refilled with what
// is drawn from then on: generation() changes, and whatever was placed before
// (laid-out texts, pictures) is placed again.
class SharedAtlas {
  public:
    static constexpr int kSize = 1024;

    struct Glyph {
        SDL_Rect source{};  // in the texture; empty for a blank glyph (a space)
        int offsetX = 0;    // from the pen position to the left of `source`
        int advance = 0;
    };
    // One glyph of a laid-out text: where it goes relative to the text's top left,
    // in pixels, and where it comes from.
    struct Placed {
        SDL_FRect target{};
        SDL_FRect uv{};
    };
    struct Layout {
        std::vector<Placed> glyphs;
        int width = 0, height = 0;
        bool complete = true;  // false: the atlas could not hold it even when emptied
    };

    explicit SharedAtlas(SDL_Renderer* renderer);
    ~SharedAtlas();
    SharedAtlas(const SharedAtlas&) = delete;
    SharedAtlas& operator=(const SharedAtlas&) = delete;

    SDL_Texture* texture() const { return texture_; }
    std::uint64_t generation() const { return generation_; }
    std::size_t glyphCount() const { return glyphs_.size(); }
    // Lays out `utf8` (lines split at '\n', each aligned by `align`: 0 left, 1
    // centre, 2 right) in `font`, adding the glyphs it lacks.
    Layout LayOut(TTF_Font* font, int fontKey, std::string_view utf8, int align);
    // Copies an ARGB8888 surface into the texture; false when it cannot fit even in
    // an emptied texture. `source` is where it went.
    bool Place(SDL_Surface* surface, SDL_Rect& source);

    // Called before the texture is emptied to make room: draw what uses it now.
    std::function<void()> beforeClear;

  private:
    const Glyph* Find(TTF_Font* font, int fontKey, char32_t c);
    bool Pack(int w, int h, SDL_Rect& out);
    void Clear();

    SDL_Renderer* renderer_;
    SDL_Texture* texture_ = nullptr;
    std::unordered_map<std::uint64_t, Glyph> glyphs_;
    std::uint64_t generation_ = 1;
    // Shelf packing: rows of glyphs, the current row's top and height, the pen in it.
    int shelfY_ = 0, shelfH_ = 0, penX_ = 0;
};

}  // namespace velmora
