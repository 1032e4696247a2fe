/*
 * Packs glyph pictures and small surfaces into one square texture and lays texts out as quads that
 * sample it. LayOut walks the UTF-8 text, Find returns a cached glyph or renders and uploads it,
 * and Pack hands out the space, as it does for Place. When room runs out, LayOut and Place run
 * beforeClear, call Clear and try once more. Clear raises generation_, so a rectangle or uv handed
 * out under an earlier generation no longer points at its picture.
 */
#include "engine/backend/sdl/SharedAtlas.h"

#include <algorithm>
#include <string>

#include "engine/backend/sdl/Fonts.h"
#include "engine/core/Log.h"

namespace velmora {
namespace {

constexpr int kPadding = 1;  // clear pixels between glyphs, so linear filtering never bleeds

// The font key fills the high 32 bits and the code point the low 32, so one character in two fonts
// has two entries: key 2 with 'A' (0x41) gives 0x200000041.
std::uint64_t KeyOf(int fontKey, char32_t c) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(fontKey)) << 32) | c;
}

}  // namespace

SharedAtlas::SharedAtlas(SDL_Renderer* renderer) : renderer_(renderer) {
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                 kSize, kSize);
    // texture_ stays null after a failure, and LayOut and Place return early on that.
    if (!texture_) {
        Log::Error(std::string("Glyph texture cannot be created: ") + SDL_GetError());
        return;
    }
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
    Clear();
}

SharedAtlas::~SharedAtlas() {
    if (texture_)
        SDL_DestroyTexture(texture_);
}

void SharedAtlas::Clear() {
    glyphs_.clear();
    shelfY_ = shelfH_ = penX_ = 0;
    ++generation_;
    // A cleared texture, so padding and unused space are transparent.
    std::vector<Uint32> zero(static_cast<std::size_t>(kSize) * 64, 0);
    // Zeroes the texture in 16 bands of 64 rows, so the buffer takes 256 KB instead of 4 MB. kSize
    // has to stay a multiple of 64, or the last band would reach past the edge.
    for (int y = 0; y < kSize; y += 64) {
        SDL_Rect band{0, y, kSize, 64};
        SDL_UpdateTexture(texture_, &band, zero.data(), kSize * 4);
    }
}

// Gives out space from left to right on the current shelf and opens a new shelf below when the row
// is full. With the pen at 1020, a 10 pixel wide glyph needs 11, which passes 1024, so it goes to
// x 0 of the next shelf.
bool SharedAtlas::Pack(int w, int h, SDL_Rect& out) {
    w += kPadding;
    h += kPadding;
    // Padding counts here, so the largest piece that fits is 1023 by 1023.
    if (w > kSize || h > kSize)
        return false;
    if (penX_ + w > kSize) {
        shelfY_ += shelfH_;
        shelfH_ = 0;
        penX_ = 0;
    }
    if (shelfY_ + h > kSize)
        return false;
    // The padding is left out of the result, so uv rectangles cover the picture alone.
    out = {penX_, shelfY_, w - kPadding, h - kPadding};
    penX_ += w;
    // A shelf is as high as its tallest piece, and the next shelf starts below that.
    shelfH_ = std::max(shelfH_, h);
    return true;
}

bool SharedAtlas::Place(SDL_Surface* surface, SDL_Rect& source) {
    if (!texture_ || !surface)
        return false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (Pack(surface->w, surface->h, source)) {
            SDL_UpdateTexture(texture_, &source, surface->pixels, surface->pitch);
            return true;
        }
        if (attempt == 0) {
            // Has to run before Clear: draws still queued would otherwise sample wiped pixels.
            if (beforeClear)
                beforeClear();
            Clear();
        }
    }
    return false;
}

// Returns null when measuring, rendering, converting or packing fails, and caches nothing then.
// The pointer leads into glyphs_: later insertions leave it valid, Clear does not.
const SharedAtlas::Glyph* SharedAtlas::Find(TTF_Font* font, int fontKey, char32_t c) {
    auto key = KeyOf(fontKey, c);
    if (auto it = glyphs_.find(key); it != glyphs_.end())
        return &it->second;
    Glyph g;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (TTF_GlyphMetrics32(font, c, &minx, &maxx, &miny, &maxy, &advance) != 0)
        return nullptr;
    g.advance = advance;
    // A glyph without width skips rendering but is still cached with its advance.
    if (maxx > minx) {
        SDL_Surface* s = TTF_RenderGlyph32_Blended(font, c, SDL_Color{255, 255, 255, 255});
        if (!s)
            return nullptr;
        // argb may be the same surface as s, so the paths below free it separately only when it
        // differs.
        SDL_Surface* argb = s->format->format == SDL_PIXELFORMAT_ARGB8888
                                ? s
                                : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_Rect at{};
        if (!argb || !Pack(argb->w, argb->h, at)) {
            if (argb && argb != s)
                SDL_FreeSurface(argb);
            SDL_FreeSurface(s);
            return nullptr;
        }
        SDL_UpdateTexture(texture_, &at, argb->pixels, argb->pitch);
        g.source = at;
        // The glyph's picture starts left of the pen when its left bearing is negative.
        g.offsetX = std::min(0, minx);
        if (argb != s)
            SDL_FreeSurface(argb);
        SDL_FreeSurface(s);
    }
    return &glyphs_.emplace(key, g).first->second;
}

SharedAtlas::Layout SharedAtlas::LayOut(TTF_Font* font, int fontKey, std::string_view utf8,
                                        int align) {
    Layout out;
    if (!texture_ || !font)
        return out;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Each attempt starts from nothing, because uvs gathered before a Clear refer to pixels
        // that are gone.
        out = Layout{};
        const int lineSkip = TTF_FontLineSkip(font), height = TTF_FontHeight(font);
        struct Line {
            std::size_t first, count;
            int width;
        };
        std::vector<Line> lines;
        std::size_t lineStart = 0;
        int pen = 0;
        char32_t previous = 0;
        bool failed = false;
        // Runs one step past the last byte so that the end of the text closes a line just as '\n'
        // does. An empty text therefore has one line, and "a\n" has two.
        for (std::size_t i = 0; i <= utf8.size() && !failed;) {
            if (i == utf8.size() || utf8[i] == '\n') {
                lines.push_back({lineStart, out.glyphs.size() - lineStart, pen});
                out.width = std::max(out.width, pen);
                pen = 0;
                previous = 0;
                lineStart = out.glyphs.size();
                ++i;
                continue;
            }
            char32_t c = NextCodePoint(utf8, i);
            if (c == '\r')
                continue;
            // previous is 0 at the start of a line, so no kerning reaches across a line break.
            if (previous)
                pen += TTF_GetFontKerningSizeGlyphs32(font, previous, c);
            previous = c;
            const Glyph* g = Find(font, fontKey, c);
            if (!g) {
                failed = true;
                break;
            }
            if (g->source.w > 0) {
                Placed p;
                p.target = {static_cast<float>(pen + g->offsetX),
                            static_cast<float>(static_cast<int>(lines.size()) * lineSkip),
                            static_cast<float>(g->source.w), static_cast<float>(g->source.h)};
                const float inv = 1.f / kSize;
                p.uv = {g->source.x * inv, g->source.y * inv, g->source.w * inv, g->source.h * inv};
                out.glyphs.push_back(p);
            }
            pen += g->advance;
        }
        if (!failed) {
            // Line tops are lineSkip apart and the last line adds the full font height: three
            // lines with skip 20 and height 18 give 2 * 20 + 18 = 58.
            out.height = lines.empty() ? 0 : static_cast<int>(lines.size() - 1) * lineSkip + height;
            for (const Line& l : lines) {
                // Shifts can be known only now, once the widest line is. In a text 101 wide, a
                // line of 50 moves by 25 when centred (25.5 floored to a whole pixel) and by 51
                // when right-aligned.
                float shift = align == 0   ? 0.f
                              : align == 1 ? std::floor((out.width - l.width) / 2.f)
                                           : static_cast<float>(out.width - l.width);
                for (std::size_t k = l.first; k < l.first + l.count; ++k)
                    out.glyphs[k].target.x += shift;
            }
            return out;
        }
        // Full: start the texture afresh and try once more. What was queued with
        // the old glyphs is drawn first.
        if (beforeClear)
            beforeClear();
        Clear();
    }
    // The second failure has cleared the texture again, so glyphs left in `out` have no pixels
    // behind them. Check `complete` before drawing.
    out.complete = false;
    return out;
}

}  // namespace velmora
