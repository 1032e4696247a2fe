#pragma once

#include <functional>

#include <SDL2/SDL.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/ui/Graphic.h"

namespace velmora {

// Pictures by resource name: SVG (rasterised by SDL_image's nanosvg at the size they
// are shown) and PNG. An SVG's declared width and height are its native size in
// layout units; a PNG's pixels are. A missing or unreadable picture is logged once
// and reads as absent. "file:///abs/path.png?v" names a PNG outside the resources
// (pictures the game downloaded); the part after "?" only tells versions apart.
class PictureLibrary : public PictureSizes {
  public:
    std::optional<Vec2> SizeOf(std::string_view picture) const override;
    bool IsVector(std::string_view picture) const;
    // The picture as an RGBA surface: an SVG rasterised to width × height pixels, a
    // PNG as stored. Null when it is missing or cannot be read. The caller frees it.
    SDL_Surface* Load(std::string_view picture, int width, int height) const;
    // The same work in two halves, for rasterising off the main thread: the job (safe
    // to run on any thread, touches nothing shared) and, back on the main thread,
    // Finish with its result (null marks the picture broken, once). An empty job:
    // the picture is missing or broken.
    std::function<SDL_Surface*()> LoadJob(std::string_view picture, int width, int height) const;
    SDL_Surface* Finish(std::string_view picture, SDL_Surface* loaded) const;

    // Reads a PNG or JPEG, or rasterises an SVG to width × height pixels, from `rw`,
    // which it closes: the RGBA surface, or null when the bytes are not a picture of
    // that format. Only that format's decoder sees the bytes (a "JPEG" holding an SVG
    // document is not a picture). The caller frees it.
    enum class Format { Png, Jpeg, Svg };
    static SDL_Surface* Decode(SDL_RWops* rw, Format format, int width, int height);
    // Declared size of an SVG document from its text (width/height, else the
    // viewBox); none when it declares neither.
    static std::optional<Vec2> SvgDeclaredSize(std::string_view svg);

  private:
    struct Entry {
        std::optional<std::filesystem::path> path;
        bool svg = false;
        bool sized = false;
        std::optional<Vec2> size;
        bool broken = false;
    };
    Entry& Find(std::string_view picture) const;
    void Broken(Entry& e, std::string_view picture, const std::string& why) const;

    mutable std::unordered_map<std::string, Entry> entries_;
};

}  // namespace velmora
