#pragma once

#include <future>
#include <unordered_map>

#include <SDL2/SDL.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/backend/sdl/Fonts.h"
#include "engine/backend/sdl/Letterbox.h"
#include "engine/backend/sdl/Pictures.h"
#include "engine/backend/sdl/SharedAtlas.h"
#include "engine/ui/DrawList.h"

namespace velmora {

// Draws the frame's draw list with an SDL_Renderer (a window's, or a software one on
// a surface for screenshots). Quads are triangles through SDL_RenderGeometry, so
// rotation and scale come for free; neighbouring quads of one texture and one clip
// go out in one call.
//
// Caches: a picture is rasterised once per size band it is shown at (SVG) or once
// (PNG); texts are glyphs of one shared atlas texture, drawn in white and tinted per
// vertex, laid out again only when their string, size, weight or alignment changes,
// so a changed text makes no texture and texts join one draw call. (A text the atlas
// cannot hold gets a texture of its own.) Nothing is created per frame in steady
// state.
class SdlRenderer : public DrawListSink {
  public:
    SdlRenderer(SDL_Renderer* renderer, FontLibrary& fonts, PictureLibrary& pictures);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    void SetLetterbox(const Letterbox& box) { box_ = box; }
    const Letterbox& letterbox() const { return box_; }
    // Fills the bars and, behind the scene, the layout area.
    SDL_Color barColor{0, 0, 0, 255};
    SDL_Color backgroundColor{0, 0, 0, 255};

    // Clears the target and draws the items (does not present). With
    // skipUnchanged, a list identical to the last one drawn is not drawn again and
    // the frame reports skipped(): the window keeps showing what it shows.
    void Submit(const std::vector<DrawItem>& items) override;
    bool skipUnchanged = false;
    // With skipUnchanged: a list in which only ambient graphics changed is not drawn
    // either (the window is between the frames decorations are drawn at).
    bool holdBack = false;
    bool skipped() const { return skipped_; }
    // The next list is drawn whatever it holds (the window's size changed, or its
    // contents were lost).
    void ForceRedraw() { haveSignature_ = false; }

    struct Stats {
        std::size_t frames = 0;
        std::size_t texturesCreated = 0;      // every texture ever made, pictures and texts
        std::size_t textTexturesCreated = 0;  // texts the atlas could not hold
        std::size_t pictureTexturesCreated = 0;
        // Of the last frame.
        std::size_t geometryCalls = 0;
        std::size_t itemsDrawn = 0;
        std::size_t placeholders = 0;
        std::size_t framesSkipped = 0;  // identical lists not drawn again
    };
    const Stats& stats() const { return stats_; }
    std::size_t cachedTextures() const;
    const SharedAtlas* atlas() const { return atlas_.get(); }

  private:
    struct Raster {
        SDL_Texture* texture = nullptr;
        SDL_Texture* silhouette = nullptr;  // white with the picture's alpha, for brightness
        int w = 0, h = 0;
        std::int64_t lastUsed = 0;
        // Where in its texture: the whole of an own texture, or a place in the shared
        // atlas of that generation (0: own textures).
        SDL_FRect uv{0, 0, 1, 1};
        SDL_FRect silhouetteUv{0, 0, 1, 1};
        std::uint64_t atlasGeneration = 0;
    };
    // Rasterises into the shared atlas when small enough, else into a texture of its
    // own; null when it cannot be made.
    SDL_Texture* Upload(SDL_Surface* surface, SDL_FRect& uv, std::uint64_t& generation);
    bool Stale(const Raster& r) const;
    void Release(Raster& r);
    struct PictureEntry {
        std::vector<Raster> rasters;  // SVG: one per size band; PNG: one
        bool broken = false;
    };
    struct TextEntry {
        std::string text;
        int px = 0;
        bool bold = false;
        int align = 0;
        SDL_Texture* texture = nullptr;  // null for an empty or undrawable text
        int w = 0, h = 0;
        bool broken = false;
        std::int64_t lastUsed = 0;
    };

    void DrawImage(const DrawItem& item);
    void DrawText(const DrawItem& item);
    bool DrawAtlasText(const DrawItem& item, int px, int align);
    void DrawPlaceholder(const DrawItem& item);
    Raster* PictureRaster(std::string_view picture, int w, int h, bool silhouette);
    // Time spent rasterising new pictures in this frame, and whether one was left
    // for a later frame (PictureLoading's budget).
    double frameRasterMs_ = 0;
    bool deferred_ = false;
    // Pictures being rasterised on worker threads while the budget is on, by
    // "name|width|height"; their textures are made here when they are done.
    std::unordered_map<std::string, std::future<SDL_Surface*>> pending_;
    static constexpr std::size_t kMaxPending = 4;
    TextEntry* TextFor(const DrawItem& item, int px);
    SDL_Texture* MakeTexture(SDL_Surface* surface);

    // Batching. Pieces (quads, fans) join an earlier batch of the same texture and
    // clip when nothing drawn after that batch overlaps them, so tiles and their
    // letters still go out as one call for the tiles; draw order is kept wherever
    // it shows.
    struct Batch {
        SDL_Texture* texture = nullptr;
        SDL_Rect clip{};
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // pixels covered, clip applied
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
    };
    void Quad(SDL_Texture* tex, const Vec2 pixel[4], const Vec2 uv[4], SDL_Color color);
    void Fan(SDL_Texture* tex, const std::vector<Vec2>& pixel, const std::vector<Vec2>& uv,
             SDL_Color color);
    // Finds or opens the batch for a piece covering the given pixel box.
    Batch& BatchFor(SDL_Texture* tex, float x0, float y0, float x1, float y1);
    void SetClip(const DrawItem& item);
    void Flush();
    void Sweep();

    Vec2 ToPixels(const DrawItem& item, Vec2 local) const {
        return box_.ToPixels(item.world.Apply(local));
    }

    SDL_Renderer* r_;
    FontLibrary& fonts_;
    PictureLibrary& pictures_;
    Letterbox box_;
    Stats stats_;
    std::int64_t frame_ = 0;
    // Of everything drawn, and of everything but ambient graphics.
    struct Signatures {
        std::uint64_t all = 0, essential = 0;
    };
    static Signatures SignaturesOf(const std::vector<DrawItem>& items);
    Signatures signature_;
    bool haveSignature_ = false;
    bool skipped_ = false;

    std::unordered_map<std::string, PictureEntry> pictureCache_;
    std::unordered_map<const Graphic*, TextEntry> textCache_;
    struct AtlasText {
        std::string text;
        int px = 0;
        bool bold = false;
        int align = 0;
        std::uint64_t generation = 0;
        SharedAtlas::Layout layout;
        std::int64_t lastUsed = 0;
    };
    std::unique_ptr<SharedAtlas> atlas_;
    std::unordered_map<const Graphic*, AtlasText> atlasTexts_;

    std::vector<Batch> batches_;  // kept between frames for their storage
    std::size_t batchCount_ = 0;
    SDL_Rect clip_{};
};

}  // namespace velmora
