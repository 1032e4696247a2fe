/*
 * Turns a list of draw items into batches of triangles and sends them to SDL, keeping pictures and
 * texts cached between frames. Submit hashes the list and may skip the frame; otherwise it clears
 * the target, sets clip_ for each item and passes the item to DrawText or DrawImage. These find a
 * texture, work out corners in pixels and hand the pieces to Quad or Fan, which append to the
 * batch BatchFor picks. Flush then sends the batches in order, and Sweep drops what has long gone
 * unused. Two counters tie the caches together: frame_ dates each use, and the atlas generation
 * tells whether a place in the shared texture still holds what was put there.
 */
#include "engine/backend/sdl/Renderer.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string_view>
#include <type_traits>

#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"

namespace velmora {
namespace {

// When a picture already has this many rasters, a new one takes the place of the least recently
// used.
constexpr int kRastersPerPicture = 8;
// Pictures up to this size (pixels, each side) share the atlas with the glyphs.
constexpr int kAtlasPictureSide = 160;
constexpr std::int64_t kTextIdleFrames = 600;  // ten seconds unseen and a text's texture goes
// A picture's raster unseen for this long goes too (a band made during a zoom, a
// panel's picture once the panel is closed); showing it again rasterises it again.
constexpr std::int64_t kPictureIdleFrames = 600;

Uint8 Byte(float v) {
    return static_cast<Uint8>(std::lround(Clamp01(v) * 255.f));
}
SDL_Color ToSdl(const Color& c) {
    return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
}

// The size a picture is rasterised at when it is already cached at another size:
// rounded up to a band of about an eighth, so a picture that grows during a tween
// makes a handful of textures, not one per frame.
int Band(int n) {
    // Small sizes are kept exact, and zero or less becomes 1, so a raster has at least one pixel.
    if (n <= 8)
        return std::max(n, 1);
    // The largest power of two not above n sets the step, so bands widen with the size.
    int top = 1;
    while (top * 2 <= n)
        top *= 2;
    // For n = 100, top is 64 and the step 8, so the result is 104; for n = 300, top is 256 and the
    // step 32, which gives 320. From 9 to 15 the step is 1 and n stays as it is.
    int q = std::max(1, top / 8);
    return (n + q - 1) / q * q;
}

float Distance(Vec2 a, Vec2 b) {
    return (a - b).Length();
}

// FNV-1a over everything of a draw list that shows on screen: two lists with the same
// signature draw the same pixels (the node pointers are left out: a rebuilt node that
// looks the same draws the same).
class Signature {
  public:
    // Hashes the bytes as they lie in memory, so values are compared by bit pattern: 0.0 and -0.0
    // count as different.
    template <typename T>
    void Add(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        Bytes(&value, sizeof(T));
    }
    // A string_view is trivially copyable too, but this overload wins over the template, so the
    // characters are hashed and not the address they lie at.
    void Add(std::string_view text) {
        // The length goes in first so that neighbouring strings cannot run together: "ab" then "c"
        // differs from "a" then "bc".
        Add(text.size());
        Bytes(text.data(), text.size());
    }
    std::uint64_t value() const { return h_; }

  private:
    // The result depends on the order of the bytes, so the order of the Add calls is part of the
    // signature. The unsigned product wraps, which is well defined.
    void Bytes(const void* data, std::size_t n) {
        auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) {
            h_ ^= p[i];
            h_ *= 1099511628211ull;
        }
    }
    std::uint64_t h_ = 1469598103934665603ull;
};

void AddItem(Signature& s, const DrawItem& i) {
    s.Add(i.graphic);  // a text's cached layout belongs to its graphic
    s.Add(i.kind);
    s.Add(i.world);
    s.Add(i.local);
    s.Add(i.color);
    s.Add(i.content);
    s.Add(i.clipped);
    // The rectangle counts only while it is in use; a leftover value in an unclipped item must not
    // cause a redraw.
    if (i.clipped)
        s.Add(i.clip);
    s.Add(i.brightness);
    s.Add(i.preserveAspect);
    // Whether there is a fill at all is hashed on its own, and the amount and origin only with
    // one, as they have no effect without it.
    s.Add(i.fillMethod.has_value());
    if (i.fillMethod) {
        s.Add(*i.fillMethod);
        s.Add(i.fillAmount);
        s.Add(i.fillOrigin);
    }
    s.Add(i.fontSize);
    s.Add(i.bold);
    s.Add(i.alignment);
}

}  // namespace

// Builds both hashes in one pass. When only ambient items changed, the first differs from the last
// frame's and the second does not, which is how Submit recognises such a frame.
SdlRenderer::Signatures SdlRenderer::SignaturesOf(const std::vector<DrawItem>& items) {
    Signature all, essential;
    for (const DrawItem& i : items) {
        AddItem(all, i);
        // An item without a graphic cannot be marked ambient, so it counts as essential.
        if (!i.graphic || !i.graphic->ambient)
            AddItem(essential, i);
    }
    return {all.value(), essential.value()};
}

namespace {}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, FontLibrary& fonts, PictureLibrary& pictures)
    : r_(renderer), fonts_(fonts), pictures_(pictures) {
    // This mode applies to fills and to geometry without a texture, such as the translucent
    // placeholder; textures carry their own mode, set in MakeTexture.
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
    atlas_ = std::make_unique<SharedAtlas>(r_);
    if (atlas_->texture()) {
        ++stats_.texturesCreated;
        // Queued quads refer to places in the atlas by coordinates, so they have to be drawn
        // before those places are wiped. The hook keeps this object's address, which stays valid
        // because the class cannot be copied.
        atlas_->beforeClear = [this] { Flush(); };
    } else {
        // A null atlas_ is a supported state: Upload then gives each picture a texture of its own
        // and DrawAtlasText passes each text on to TextFor.
        atlas_.reset();
    }
}

// The SDL renderer must still exist here, because the textures made from it are destroyed one by
// one.
SdlRenderer::~SdlRenderer() {
    // get() waits for a worker that is still running; the surface it hands over has no other
    // owner, so it is freed here.
    for (auto& [key, job] : pending_)
        if (SDL_Surface* s = job.get())
            SDL_FreeSurface(s);
    for (auto& [name, e] : pictureCache_)
        for (auto& r : e.rasters)
            Release(r);
    for (auto& [g, t] : textCache_)
        if (t.texture)
            SDL_DestroyTexture(t.texture);
}

// Counts the textures held now, not those ever made. Rasters placed in the atlas add nothing
// themselves, since the atlas counts once as a whole.
std::size_t SdlRenderer::cachedTextures() const {
    std::size_t n = 0;
    for (auto& [name, e] : pictureCache_)
        for (auto& r : e.rasters)
            if (r.atlasGeneration == 0)
                n += (r.texture ? 1 : 0) + (r.silhouette ? 1 : 0);
    for (auto& [g, t] : textCache_)
        n += t.texture ? 1 : 0;
    return n + (atlas_ ? 1 : 0);
}

// Destroys only textures the raster owns. One with an atlas generation merely borrows the atlas
// texture, and destroying that would take the glyphs and other pictures with it.
void SdlRenderer::Release(Raster& r) {
    // Places in the atlas are given back when it is emptied, never one by one.
    if (r.atlasGeneration == 0) {
        if (r.texture)
            SDL_DestroyTexture(r.texture);
        if (r.silhouette)
            SDL_DestroyTexture(r.silhouette);
    }
    // Cleared in both cases, so releasing the same raster twice does no harm.
    r.texture = r.silhouette = nullptr;
}

// True when the atlas has been emptied since the raster was placed: its coordinates may now show
// something else. Rasters with generation 0 own their textures and do not go stale.
bool SdlRenderer::Stale(const Raster& r) const {
    return r.atlasGeneration != 0 && (!atlas_ || r.atlasGeneration != atlas_->generation());
}

// The generation works both ways. A caller passes 0 for a new picture, or the picture's own
// generation for its silhouette; on success a value other than 0 means uv is a place in the atlas,
// and 0 means an own texture used whole. The surface stays the caller's to free.
SDL_Texture* SdlRenderer::Upload(SDL_Surface* surface, SDL_FRect& uv, std::uint64_t& generation) {
    if (atlas_ && surface->w <= kAtlasPictureSide && surface->h <= kAtlasPictureSide &&
        (generation == 0 || generation == atlas_->generation())) {
        // Converted only when the format differs; the copy is freed right after placing, while the
        // caller's surface is left alone.
        SDL_Surface* argb = surface->format->format == SDL_PIXELFORMAT_ARGB8888
                                ? surface
                                : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_Rect at{};
        // Taken before Place, which may empty the atlas. If a silhouette comes with generation 5
        // and placing it moves the atlas on to 6, the comparison below fails and null is returned.
        const std::uint64_t before = atlas_->generation();
        bool placed = argb && atlas_->Place(argb, at);
        if (argb && argb != surface)
            SDL_FreeSurface(argb);
        // A silhouette must share its picture's generation: if placing it emptied the
        // atlas, the picture is gone and both are made again next time.
        if (placed && (generation == 0 || atlas_->generation() == before)) {
            // Pixels divided by the atlas side give the 0 to 1 range that texture coordinates use.
            const float inv = 1.f / SharedAtlas::kSize;
            uv = {at.x * inv, at.y * inv, at.w * inv, at.h * inv};
            generation = atlas_->generation();
            return atlas_->texture();
        }
        if (placed)
            return nullptr;
    }
    uv = {0, 0, 1, 1};
    if (generation != 0)
        return nullptr;  // the picture is in the atlas, its silhouette must be too
    return MakeTexture(surface);
}

// The surface stays the caller's. A failure is logged and returned as null, and only textures
// really made are counted.
SDL_Texture* SdlRenderer::MakeTexture(SDL_Surface* surface) {
    SDL_Texture* t = SDL_CreateTextureFromSurface(r_, surface);
    if (!t) {
        Log::Error(std::string("Texture cannot be created: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    ++stats_.texturesCreated;
    return t;
}

void SdlRenderer::Submit(const std::vector<DrawItem>& items) {
    skipped_ = false;
    if (skipUnchanged) {
        // After ForceRedraw haveSignature_ is false, so both tests below fail and the list is
        // drawn whatever it holds.
        Signatures now = SignaturesOf(items);
        const bool same = haveSignature_ && now.all == signature_.all;
        const bool ambientOnly = haveSignature_ && now.essential == signature_.essential;
        if (same || (ambientOnly && holdBack)) {
            // Unchanged, or only a decoration changed and it is not yet time to show
            // it: the signatures stay, so the next frame that draws shows the latest.
            skipped_ = true;
            ++stats_.framesSkipped;
            return;
        }
        signature_ = now;
        haveSignature_ = true;
    }
    // A skipped frame returns before this, so ages measured with frame_ count drawn frames only
    // and nothing grows old while the picture stands still.
    ++frame_;
    // The rasterising budget starts afresh with each drawn frame; PictureRaster and TextFor add to
    // it.
    frameRasterMs_ = 0;
    stats_.geometryCalls = stats_.itemsDrawn = stats_.placeholders = 0;
    // A clip left over from earlier drawing would cut the background fill.
    SDL_RenderSetClipRect(r_, nullptr);
    // The whole target gets the bar colour first and the layout area is painted over it, so the
    // bars are simply what remains.
    SDL_SetRenderDrawColor(r_, barColor.r, barColor.g, barColor.b, barColor.a);
    SDL_RenderClear(r_);
    auto view = box_.Viewport();
    SDL_Rect area{view.x, view.y, view.w, view.h};
    SDL_SetRenderDrawColor(r_, backgroundColor.r, backgroundColor.g, backgroundColor.b,
                           backgroundColor.a);
    SDL_RenderFillRect(r_, &area);
    batchCount_ = 0;
    for (const DrawItem& item : items) {
        // Must come before the item is drawn, as BatchFor reads clip_ both to trim the piece and
        // to choose its batch.
        SetClip(item);
        if (item.kind == DrawKind::Text)
            DrawText(item);
        else
            DrawImage(item);
        ++stats_.itemsDrawn;
    }
    Flush();
    SDL_RenderSetClipRect(r_, nullptr);
    Sweep();
    ++stats_.frames;
}

void SdlRenderer::SetClip(const DrawItem& item) {
    // Nothing is drawn on the bars, whatever sticks out of the layout.
    Rect area{0, 0, box_.reference.x, box_.reference.y};
    // The item's clip is narrowed to the layout area before it becomes pixels, so a clip that
    // reaches past the layout cannot open up the bars.
    auto px = box_.ToPixelRect(item.clipped ? IntersectRects(item.clip, area) : area);
    clip_ = SDL_Rect{px.x, px.y, px.w, px.h};
}

// Walks back from the newest batch to one with the same texture and clip, and stops at a batch the
// piece overlaps, since joining anything older would draw the piece beneath it. With a tile at x 0
// to 10, a letter on it and a second tile at 20 to 30, the second tile passes the letter and joins
// the first. The returned reference holds only until the next call, which may move the vector.
SdlRenderer::Batch& SdlRenderer::BatchFor(SDL_Texture* tex, float x0, float y0, float x1,
                                          float y1) {
    x0 = std::max(x0, static_cast<float>(clip_.x));
    y0 = std::max(y0, static_cast<float>(clip_.y));
    x1 = std::min(x1, static_cast<float>(clip_.x + clip_.w));
    y1 = std::min(y1, static_cast<float>(clip_.y + clip_.h));
    auto sameClip = [this](const SDL_Rect& c) {
        return c.x == clip_.x && c.y == clip_.y && c.w == clip_.w && c.h == clip_.h;
    };
    // A short look back keeps the search cheap; most joins are one or two back.
    constexpr std::size_t kLookBack = 16;
    Batch* target = nullptr;
    for (std::size_t k = batchCount_, steps = 0; k > 0 && steps < kLookBack; --k, ++steps) {
        Batch& b = batches_[k - 1];
        // Tested before the overlap: a piece may cover its own batch, because it is appended at
        // the end and so still drawn last.
        if (b.texture == tex && sameClip(b.clip)) {
            target = &b;
            break;
        }
        // Strict comparisons, so pieces that only share an edge, like tiles side by side, do not
        // block each other.
        bool overlaps = x0 < b.x1 && b.x0 < x1 && y0 < b.y1 && b.y0 < y1;
        if (overlaps)
            break;
    }
    if (!target) {
        // The vector grows only when a frame needs more batches than any before it; otherwise an
        // old one is reused and clear() keeps its storage.
        if (batchCount_ == batches_.size())
            batches_.emplace_back();
        target = &batches_[batchCount_++];
        target->texture = tex;
        target->clip = clip_;
        target->vertices.clear();
        target->indices.clear();
        target->x0 = x0;
        target->y0 = y0;
        target->x1 = x1;
        target->y1 = y1;
        return *target;
    }
    // The box becomes the union of its pieces and may cover gaps between them. That can prevent a
    // join that would have been possible, but never allow one that breaks the order.
    target->x0 = std::min(target->x0, x0);
    target->y0 = std::min(target->y0, y0);
    target->x1 = std::max(target->x1, x1);
    target->y1 = std::max(target->y1, y1);
    return *target;
}

// Sends the batches oldest first, which is the draw order BatchFor preserved. It may also run in
// the middle of a frame through the atlas hook; it leaves clip_ alone, and later pieces start new
// batches.
void SdlRenderer::Flush() {
    bool first = true;
    SDL_Rect current{};
    for (std::size_t k = 0; k < batchCount_; ++k) {
        Batch& b = batches_[k];
        if (b.vertices.empty())
            continue;
        // The clip is set only when it changes. The first batch needs its own flag, since a clip
        // of all zeros would otherwise look as if it were set already.
        if (first || b.clip.x != current.x || b.clip.y != current.y || b.clip.w != current.w ||
            b.clip.h != current.h) {
            current = b.clip;
            first = false;
            SDL_RenderSetClipRect(r_, &current);
        }
        SDL_RenderGeometry(r_, b.texture, b.vertices.data(), static_cast<int>(b.vertices.size()),
                           b.indices.data(), static_cast<int>(b.indices.size()));
        ++stats_.geometryCalls;
    }
    batchCount_ = 0;
}

namespace {
// The box starts inside out, so the first point sets all four sides; with no points it stays that
// way.
template <typename Points>
void Bounds(const Points& pts, std::size_t n, float& x0, float& y0, float& x1, float& y1) {
    x0 = y0 = 1e30f;
    x1 = y1 = -1e30f;
    for (std::size_t i = 0; i < n; ++i) {
        x0 = std::min(x0, pts[i].x);
        y0 = std::min(y0, pts[i].y);
        x1 = std::max(x1, pts[i].x);
        y1 = std::max(y1, pts[i].y);
    }
}
}  // namespace

// Corners and texture coordinates come in the same order around the quad, so that the diagonal
// from 0 to 2 splits it into two triangles. A null texture draws the plain colour.
void SdlRenderer::Quad(SDL_Texture* tex, const Vec2 pixel[4], const Vec2 uv[4], SDL_Color color) {
    float x0, y0, x1, y1;
    Bounds(pixel, 4, x0, y0, x1, y1);
    // Drops a quad that has shrunk to a single point; one that still has a width or a height goes
    // on.
    if (x1 <= x0 && y1 <= y0)
        return;
    Batch& b = BatchFor(tex, x0, y0, x1, y1);
    // Indices count from the start of the batch, not of the quad: with 8 vertices already there,
    // this quad uses 8, 9, 10 and 8, 10, 11.
    int base = static_cast<int>(b.vertices.size());
    for (int i = 0; i < 4; ++i)
        b.vertices.push_back({{pixel[i].x, pixel[i].y}, color, {uv[i].x, uv[i].y}});
    for (int i : {0, 1, 2, 0, 2, 3})
        b.indices.push_back(base + i);
}

// The first point is shared by all triangles and the rest run along the rim, so n points make n -
// 2 triangles: 5 points give 0 1 2, 0 2 3 and 0 3 4. Both vectors must be equally long.
void SdlRenderer::Fan(SDL_Texture* tex, const std::vector<Vec2>& pixel, const std::vector<Vec2>& uv,
                      SDL_Color color) {
    if (pixel.size() < 3)
        return;
    float x0, y0, x1, y1;
    Bounds(pixel, pixel.size(), x0, y0, x1, y1);
    Batch& b = BatchFor(tex, x0, y0, x1, y1);
    int base = static_cast<int>(b.vertices.size());
    for (std::size_t i = 0; i < pixel.size(); ++i)
        b.vertices.push_back({{pixel[i].x, pixel[i].y}, color, {uv[i].x, uv[i].y}});
    for (int i = 1; i + 1 < static_cast<int>(pixel.size()); ++i) {
        b.indices.push_back(base);
        b.indices.push_back(base + i);
        b.indices.push_back(base + i + 1);
    }
}

// Finds a cached raster fit for the wanted size, or makes one. Null means that the picture failed
// or is left for a later frame, and deferred_ is set for the latter. The width must be at least 1,
// as the proportions are divided by it. The pointer is good until the picture's rasters next
// change.
SdlRenderer::Raster* SdlRenderer::PictureRaster(std::string_view picture, int w, int h,
                                                bool silhouette) {
    auto it = pictureCache_.find(std::string(picture));
    if (it == pictureCache_.end())
        it = pictureCache_.emplace(std::string(picture), PictureEntry{}).first;
    PictureEntry& e = it->second;
    if (e.broken)
        return nullptr;
    bool vector = pictures_.IsVector(picture);
    Raster* pick = nullptr;
    // Bands go by width; the height follows the shown proportions, so a uniform
    // scale walks one band at a time.
    float aspect = static_cast<float>(h) / static_cast<float>(w);
    // Done before the search, so that a raster whose place in the atlas is gone cannot be picked.
    std::erase_if(e.rasters, [&](Raster& r) {
        if (!Stale(r))
            return false;
        Release(r);
        return true;
    });
    for (auto& r : e.rasters) {
        // A bitmap has one raster that serves all sizes. A vector picture must be at least as wide
        // as asked and not much wider: for 100 pixels, 100 to 116 will do. The proportions may
        // differ by 2 percent plus about a pixel of rounding.
        bool fits = !vector || (r.w >= w && r.w <= w * 1.15f + 1 &&
                                std::fabs(static_cast<float>(r.h) / r.w - aspect) <=
                                    0.02f * aspect + 1.f / r.w);
        // Of those that fit, the narrowest is nearest to the size shown.
        if (fits && (!pick || r.w < pick->w))
            pick = &r;
    }
    deferred_ = false;
    if (!pick) {
        const double budget = PictureLoading::FrameBudgetMs();
        // The first raster has the exact size, later ones a band: a picture first shown at another
        // size and now wanted at 100 by 50 is made at 104 by 52.
        int rw = e.rasters.empty() ? w : Band(w);
        int rh = e.rasters.empty() ? h : std::max(1, static_cast<int>(std::lround(rw * aspect)));
        // The size is part of the key, so two bands of one picture can be in progress at once.
        const std::string key =
            std::string(picture) + "|" + std::to_string(rw) + "|" + std::to_string(rh);
        auto job = pending_.find(key);
        if (budget > 0) {
            // Behind a loading screen: rasterised on a worker, shown once it is done,
            // so no frame waits for a large picture.
            if (job == pending_.end()) {
                if (pending_.size() < kMaxPending)
                    if (auto load = pictures_.LoadJob(picture, rw, rh))
                        pending_.emplace(key, std::async(std::launch::async, std::move(load)));
                // A full queue also means a later frame. If there was room but no job to run,
                // neither condition holds and the picture is loaded directly below.
                deferred_ = pending_.count(key) > 0 || pending_.size() >= kMaxPending;
                if (deferred_)
                    return nullptr;
            } else if (job->second.wait_for(std::chrono::seconds(0)) != std::future_status::ready ||
                       frameRasterMs_ >= budget) {
                // Waiting zero seconds only asks whether the job is done. A finished one is held
                // over too once the frame has used up its budget, and is taken up in a later
                // frame.
                deferred_ = true;
                return nullptr;
            }
        }
        const auto started = std::chrono::steady_clock::now();
        SDL_Surface* s = nullptr;
        job = pending_.find(key);
        // A job started while the budget was on is used even if the budget is now off; get() then
        // waits for it rather than rasterising the picture twice.
        if (job != pending_.end()) {
            s = pictures_.Finish(picture, job->second.get());
            pending_.erase(job);
        } else {
            s = pictures_.Load(picture, rw, rh);
        }
        SDL_FRect uv{0, 0, 1, 1};
        std::uint64_t generation = 0;
        SDL_Texture* t = s ? Upload(s, uv, generation) : nullptr;
        if (!t) {
            if (s)
                SDL_FreeSurface(s);
            // The mark stays with the entry, which is not removed from the cache, so a picture
            // that failed is not loaded again in later frames.
            e.broken = true;
            return nullptr;
        }
        if (generation == 0)
            ++stats_.pictureTexturesCreated;
        if (static_cast<int>(e.rasters.size()) >= kRastersPerPicture) {
            auto old = std::min_element(
                e.rasters.begin(), e.rasters.end(),
                [](const Raster& a, const Raster& b) { return a.lastUsed < b.lastUsed; });
            Release(*old);
            e.rasters.erase(old);
        }
        // A vector picture is recorded at the size asked for, which later searches compare
        // against; a bitmap at the size it really has.
        Raster made{t, nullptr, vector ? rw : s->w, vector ? rh : s->h, frame_};
        made.uv = uv;
        made.atlasGeneration = generation;
        e.rasters.push_back(made);
        SDL_FreeSurface(s);
        // Taken after push_back, which may move the rasters and leave older pointers dangling.
        pick = &e.rasters.back();
        frameRasterMs_ +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                .count();
    }
    pick->lastUsed = frame_;
    // Made only once brightness is first asked for, from a fresh load at the raster's own size, so
    // that both cover the same shape. If it fails, pick->silhouette stays null and the next bright
    // draw tries again.
    if (silhouette && !pick->silhouette) {
        if (SDL_Surface* s = pictures_.Load(picture, pick->w, pick->h)) {
            SDL_LockSurface(s);
            for (int y = 0; y < s->h; ++y) {
                // Rows are stepped by pitch because they may be padded; pixels are read as 32
                // bits, so the surface must have four bytes to a pixel.
                auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
                for (int x = 0; x < s->w; ++x) {
                    Uint32* p = reinterpret_cast<Uint32*>(row) + x;
                    Uint8 r, g, b, a;
                    SDL_GetRGBA(*p, s->format, &r, &g, &b, &a);
                    *p = SDL_MapRGBA(s->format, 255, 255, 255, a);
                }
            }
            SDL_UnlockSurface(s);
            // Beside its picture: in the atlas of the same generation, or its own.
            std::uint64_t generation = pick->atlasGeneration;
            pick->silhouette =
                generation ? Upload(s, pick->silhouetteUv, generation) : MakeTexture(s);
            if (pick->silhouette && generation == 0)
                ++stats_.pictureTexturesCreated;
            SDL_FreeSurface(s);
        }
    }
    return pick;
}

// Picks a texture, or none for a plain colour, then draws the shape once, and a second time in
// white for a brightened picture.
void SdlRenderer::DrawImage(const DrawItem& item) {
    const Rect& l = item.local;
    if (l.width <= 0 || l.height <= 0)
        return;
    SDL_Color color = ToSdl(item.color);
    SDL_Texture* tex = nullptr;
    SDL_Texture* bright = nullptr;
    SDL_FRect texUv{0, 0, 1, 1}, brightUv{0, 0, 1, 1};
    if (!item.content.empty()) {
        auto c = item.Corners();
        // Measured between the transformed corners, so a node's scale counts and its rotation does
        // not: 100 units at node scale 1.5 and screen scale 2 ask for 300 pixels. The minimum of 1
        // protects the division in PictureRaster.
        int w = std::max(1, static_cast<int>(std::lround(Distance(c[0], c[1]) * box_.scale)));
        int h = std::max(1, static_cast<int>(std::lround(Distance(c[0], c[3]) * box_.scale)));
        Raster* r = PictureRaster(item.content, w, h, item.brightness > 0);
        if (!r) {
            // A picture left for a later frame is not missing.
            if (!deferred_)
                DrawPlaceholder(item);
            return;
        }
        tex = r->texture;
        texUv = r->uv;
        bright = item.brightness > 0 ? r->silhouette : nullptr;
        brightUv = r->silhouetteUv;
    } else if (item.brightness > 0) {
        // Without a picture the colour itself can be mixed towards white, so no second layer is
        // needed: at brightness 0.5 a channel of 0.2 becomes 0.6. Alpha is kept.
        Color c = Lerp(item.color, Color{1, 1, 1, item.color.a}, Clamp01(item.brightness));
        color = ToSdl(c);
    }

    // Corners in the order lower left, lower right, upper right, upper left, as
    // fractions of the rectangle (y up); texture v runs down.
    auto emit = [&](SDL_Texture* t, const SDL_FRect& place, SDL_Color col) {
        auto at = [&](float fx, float fy) {
            return ToPixels(item, {l.x + fx * l.width, l.y + fy * l.height});
        };
        auto uvAt = [&](float fx, float fy) {
            return Vec2{place.x + fx * place.w, place.y + (1 - fy) * place.h};
        };
        float a = item.fillMethod ? Clamp01(item.fillAmount) : 1;
        if (a <= 0)
            return;
        // A full radial fill is the whole rectangle, so it takes the simple path with four
        // corners.
        if (!item.fillMethod || *item.fillMethod != FillMethod::Radial360 || a >= 1) {
            float x0 = 0, x1 = 1, y0 = 0, y1 = 1;
            // The same fractions cut both the shape and the texture, so a fill uncovers the
            // picture instead of squeezing it. With origin 1 an amount of 0.3 shows x from 0.7 to
            // 1, otherwise from 0 to 0.3.
            if (item.fillMethod == FillMethod::Horizontal) {
                if (item.fillOrigin == 1)
                    x0 = 1 - a;
                else
                    x1 = a;
            } else if (item.fillMethod == FillMethod::Vertical) {
                if (item.fillOrigin == 1)
                    y0 = 1 - a;
                else
                    y1 = a;
            }
            Vec2 p[4] = {at(x0, y0), at(x1, y0), at(x1, y1), at(x0, y1)};
            Vec2 uv[4] = {uvAt(x0, y0), uvAt(x1, y0), uvAt(x1, y1), uvAt(x0, y1)};
            Quad(t, p, uv, col);
            return;
        }
        // Radial: a fan from the centre, from the origin's edge clockwise. The
        // rectangle's boundary is straight between its corners, so the corners the
        // sweep passes are the only points needed between its two ends.
        float start = 90.f - 90.f * static_cast<float>(((item.fillOrigin % 4) + 4) % 4);
        // Angles fall as the sweep goes clockwise, since y points up here. Origin 0 starts at 90
        // degrees, the top, and origin 1 at 0, the right; the double remainder above turns -1 into
        // 3.
        float end = start - 360.f * a;
        // Dividing by the larger of the two components pushes the point from the circle out to the
        // edge of the unit square: 45 degrees gives (1, 1). That component is at least about 0.7,
        // so the division is sound.
        auto edgePoint = [](float deg) {
            float rad = deg * 3.14159265358979f / 180.f;
            float cx = std::cos(rad), cy = std::sin(rad);
            float m = std::max(std::fabs(cx), std::fabs(cy));
            return Vec2{0.5f + 0.5f * cx / m, 0.5f + 0.5f * cy / m};
        };
        std::vector<Vec2> frac{{0.5f, 0.5f}, edgePoint(start)};
        // Corners sit at odd multiples of 45 degrees.
        float corner = std::floor((start - 45.f) / 90.f) * 90.f + 45.f;
        // A corner lying exactly on the start is already in the list, so the walk begins at the
        // next one.
        if (corner >= start)
            corner -= 90.f;
        // From the top with amount 0.5, start is 90 and end -90: the corners at 45 and -45 are
        // added and -135 is past the end. With the centre and both ends that makes five points, or
        // three triangles.
        for (; corner > end; corner -= 90.f)
            frac.push_back(edgePoint(corner));
        frac.push_back(edgePoint(end));
        std::vector<Vec2> px, uv;
        for (Vec2 f : frac) {
            px.push_back(at(f.x, f.y));
            uv.push_back(uvAt(f.x, f.y));
        }
        Fan(t, px, uv, col);
    };
    emit(tex, texUv, color);
    // Drawn over the picture with the same fill, its alpha being the brightness times the item's
    // own, so a faded picture does not glow at full strength.
    if (bright)
        emit(bright, brightUv,
             SDL_Color{255, 255, 255, Byte(item.color.a * Clamp01(item.brightness))});
}

// Gives a text its own texture, kept per graphic. Null means it is left for a later frame; an
// entry without a texture is either an empty text or, with broken set, one that failed. A broken
// entry still matches, so the failure is not repeated each frame.
SdlRenderer::TextEntry* SdlRenderer::TextFor(const DrawItem& item, int px) {
    // Horizontal fractions of 0, 0.5 and 1 become 0, 1 and 2 for left, centre and right; the added
    // half guards against truncation.
    int align = static_cast<int>(AnchorFraction(item.alignment).x * 2 + 0.5f);
    TextEntry& e = textCache_[item.graphic];
    e.lastUsed = frame_;
    // A fresh entry has px 0, so it never matches.
    if (e.text == item.content && e.px == px && e.bold == item.bold && e.align == align)
        return &e;
    // Over the frame's budget for new textures: drawn in a later frame.
    if (const double budget = PictureLoading::FrameBudgetMs();
        budget > 0 && frameRasterMs_ >= budget)
        return nullptr;
    const auto started = std::chrono::steady_clock::now();
    // The destructor adds the elapsed time to the frame's total on each way out, early returns
    // included.
    struct Clock {
        double& total;
        std::chrono::steady_clock::time_point from;
        ~Clock() {
            total +=
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from)
                    .count();
        }
    } clock{frameRasterMs_, started};
    if (e.texture)
        SDL_DestroyTexture(e.texture);
    // The whole entry is replaced, which also clears broken, so a changed text gets a new attempt.
    e = TextEntry{std::string(item.content), px, item.bold, align, nullptr, 0, 0, false, frame_};
    if (e.text.empty())
        return &e;
    TTF_Font* font = fonts_.Get(px, item.bold);
    if (!font) {
        e.broken = true;
        return &e;
    }
    fonts_.CheckCoverage(e.text, item.bold);
    SDL_Color white{255, 255, 255, 255};
    SDL_Surface* s = nullptr;
    // The plain call draws a single line, so a text with line breaks needs the wrapped one, where
    // a width of 0 breaks at newlines only. The alignment belongs to the font and not to the call,
    // so it is set each time.
    if (e.text.find('\n') != std::string::npos) {
        TTF_SetFontWrappedAlign(font, align == 0   ? TTF_WRAPPED_ALIGN_LEFT
                                      : align == 1 ? TTF_WRAPPED_ALIGN_CENTER
                                                   : TTF_WRAPPED_ALIGN_RIGHT);
        s = TTF_RenderUTF8_Blended_Wrapped(font, e.text.c_str(), white, 0);
    } else {
        s = TTF_RenderUTF8_Blended(font, e.text.c_str(), white);
    }
    if (!s) {
        Log::Warning("Text cannot be drawn: \"" + e.text + "\" (" + TTF_GetError() + ")");
        e.broken = true;
        return &e;
    }
    e.texture = MakeTexture(s);
    e.w = s->w;
    e.h = s->h;
    SDL_FreeSurface(s);
    if (!e.texture)
        e.broken = true;
    else
        ++stats_.textTexturesCreated;
    return &e;
}

// Returns true when the text is dealt with, even if there was no glyph to draw, and false when
// DrawText must fall back to a texture of its own.
bool SdlRenderer::DrawAtlasText(const DrawItem& item, int px, int align) {
    if (!atlas_)
        return false;
    AtlasText& t = atlasTexts_[item.graphic];
    t.lastUsed = frame_;
    // A new generation counts as a change like any other: the cached glyph places went with the
    // old contents.
    if (t.generation != atlas_->generation() || t.text != item.content || t.px != px ||
        t.bold != item.bold || t.align != align) {
        TTF_Font* font = fonts_.Get(px, item.bold);
        if (!font)
            return false;
        // A text laid out again only for its size or because the atlas was emptied has been
        // checked already.
        if (t.text != item.content || t.px == 0)
            fonts_.CheckCoverage(item.content, item.bold);
        t.text.assign(item.content);
        t.px = px;
        t.bold = item.bold;
        t.align = align;
        // Size and weight share one key: 20 pixels gives 40 for regular and 41 for bold, so no two
        // pairs collide.
        t.layout = atlas_->LayOut(font, px * 2 + (item.bold ? 1 : 0), t.text, align);
        // Read after laying out, so it names the generation the glyphs are in even if the atlas
        // was emptied on the way.
        t.generation = atlas_->generation();
    }
    // The incomplete layout stays cached, so the text goes straight to the fallback until it
    // changes or the atlas is emptied.
    if (!t.layout.complete)
        return false;
    if (t.layout.glyphs.empty())
        return true;
    const Rect& l = item.local;
    const float s = box_.scale;
    float tw = t.layout.width / s, th = t.layout.height / s;
    Vec2 f = AnchorFraction(item.alignment);
    // The fraction shares out the spare room: a text 40 wide in a box of 100 starts at 0, 30 or
    // 60. A text larger than its box sticks out by the same rule.
    float x0 = l.x + (l.width - tw) * f.x;
    float y0 = l.y + (l.height - th) * f.y;
    const Affine& m = item.world;
    const bool upright = m.b == 0 && m.c == 0 && m.a == 1 && m.d == 1;
    // Upright and unscaled: the text starts on a whole pixel, so glyphs stay sharp.
    Vec2 topLeft = ToPixels(item, {x0, y0 + th});
    topLeft = {std::round(topLeft.x), std::round(topLeft.y)};
    const SDL_Color color = ToSdl(item.color);
    for (const SharedAtlas::Placed& g : t.layout.glyphs) {
        Vec2 p[4];
        if (upright) {
            // Glyph places are in pixels from the text's upper left corner with y down, so here
            // they are simply added to the rounded corner.
            float left = topLeft.x + g.target.x, top = topLeft.y + g.target.y;
            p[0] = {left, top + g.target.h};
            p[1] = {left + g.target.w, top + g.target.h};
            p[2] = {left + g.target.w, top};
            p[3] = {left, top};
        } else {
            // A turned or scaled text goes through the item's transform, so pixels are first
            // turned back into layout units and y is flipped to point up.
            float gx0 = x0 + g.target.x / s, gx1 = x0 + (g.target.x + g.target.w) / s;
            float gy1 = y0 + th - g.target.y / s, gy0 = y0 + th - (g.target.y + g.target.h) / s;
            p[0] = ToPixels(item, {gx0, gy0});
            p[1] = ToPixels(item, {gx1, gy0});
            p[2] = ToPixels(item, {gx1, gy1});
            p[3] = ToPixels(item, {gx0, gy1});
        }
        const float u0 = g.uv.x, v0 = g.uv.y, u1 = g.uv.x + g.uv.w, v1 = g.uv.y + g.uv.h;
        Vec2 uv[4] = {{u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}};
        Quad(atlas_->texture(), p, uv, color);
    }
    return true;
}

// Tries the shared atlas first and a texture of its own second. The graphic is the key of both
// caches, so an item without one is not drawn.
void SdlRenderer::DrawText(const DrawItem& item) {
    if (!item.graphic)
        return;
    // Only the screen scale enters the glyph size: 24 at scale 1.5 gives 36. A node's own scale
    // stretches the finished glyphs, so animating it needs no new ones.
    int px = std::max(1, static_cast<int>(std::lround(item.fontSize * box_.scale)));
    int align = static_cast<int>(AnchorFraction(item.alignment).x * 2 + 0.5f);
    if (item.content.empty() || DrawAtlasText(item, px, align))
        return;
    TextEntry* e = TextFor(item, px);
    if (!e)
        return;
    if (e->broken) {
        DrawPlaceholder(item);
        return;
    }
    if (!e->texture)
        return;
    const Rect& l = item.local;
    float tw = e->w / box_.scale, th = e->h / box_.scale;
    Vec2 f = AnchorFraction(item.alignment);
    float x0 = l.x + (l.width - tw) * f.x;
    float y0 = l.y + (l.height - th) * f.y;
    Vec2 p[4] = {ToPixels(item, {x0, y0}), ToPixels(item, {x0 + tw, y0}),
                 ToPixels(item, {x0 + tw, y0 + th}), ToPixels(item, {x0, y0 + th})};
    const Affine& m = item.world;
    if (m.b == 0 && m.c == 0 && m.a == 1 && m.d == 1) {
        // Upright and unscaled: whole pixels, so glyphs stay sharp.
        float left = std::round(p[3].x), top = std::round(p[3].y);
        // Taking the texture's own size gives one texel to a pixel; going back through the scale
        // could be off by a fraction.
        float w = static_cast<float>(e->w), h = static_cast<float>(e->h);
        p[0] = {left, top + h};
        p[1] = {left + w, top + h};
        p[2] = {left + w, top};
        p[3] = {left, top};
    }
    Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    Quad(e->texture, p, uv, ToSdl(item.color));
}

// Needs neither a texture nor a font, so it works when loading those has failed.
void SdlRenderer::DrawPlaceholder(const DrawItem& item) {
    ++stats_.placeholders;
    auto c = item.Corners();
    Vec2 p[4];
    for (int i = 0; i < 4; ++i)
        p[i] = box_.ToPixels(c[i]);
    Vec2 uv[4] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
    Quad(nullptr, p, uv, SDL_Color{255, 0, 255, 48});
    // A two-pixel outline, one thin quad per side.
    for (int i = 0; i < 4; ++i) {
        Vec2 a = p[i], b = p[(i + 1) % 4];
        Vec2 d = (b - a).Normalized();
        // A unit vector across the side; moving one pixel each way makes the outline two pixels
        // wide, centred on the edge.
        Vec2 n{-d.y, d.x};
        Vec2 q[4] = {a - n, b - n, b + n, a + n};
        Quad(nullptr, q, uv, SDL_Color{255, 0, 255, 255});
    }
}

// Looks only at every 60th drawn frame, so things go a little after their limit: a text last used
// in frame 100 is kept at 660, being 560 old, and dropped at 720.
void SdlRenderer::Sweep() {
    if (frame_ % 60 != 0)
        return;
    for (auto& [name, e] : pictureCache_)
        std::erase_if(e.rasters, [&](Raster& r) {
            // Stale rasters go whatever their age. The picture's entry itself stays, and with it
            // the mark of a failed load.
            if (frame_ - r.lastUsed <= kPictureIdleFrames && !Stale(r))
                return false;
            Release(r);
            return true;
        });
    // These entries own no texture, so erasing them is enough; their glyphs stay in the atlas.
    std::erase_if(atlasTexts_, [&](const auto& entry) {
        return frame_ - entry.second.lastUsed > kTextIdleFrames;
    });
    for (auto it = textCache_.begin(); it != textCache_.end();) {
        if (frame_ - it->second.lastUsed > kTextIdleFrames) {
            // The entry does not destroy its texture itself, so that has to happen before it is
            // erased. Keys are compared and never followed, so an entry may outlive its graphic.
            if (it->second.texture)
                SDL_DestroyTexture(it->second.texture);
            it = textCache_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace velmora
