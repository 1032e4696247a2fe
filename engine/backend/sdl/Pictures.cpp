#include "engine/backend/sdl/Pictures.h"

#include <SDL2/SDL_image.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/formats/Png.h"
#include "engine/io/Resources.h"
#include "engine/ui/RuntimePictures.h"

namespace velmora {
namespace {

// The value of attribute `name` inside the tag text, when present. The name must
// follow whitespace, so "stroke-width" never reads as "width".
std::optional<std::string_view> Attribute(std::string_view tag, std::string_view name) {
    for (std::size_t at = tag.find(name); at != std::string_view::npos;
         at = tag.find(name, at + 1)) {
        if (at == 0 || !std::isspace(static_cast<unsigned char>(tag[at - 1])))
            continue;
        std::size_t i = at + name.size();
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i])))
            ++i;
        if (i >= tag.size() || tag[i] != '=')
            continue;
        ++i;
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i])))
            ++i;
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\''))
            continue;
        char quote = tag[i++];
        std::size_t end = tag.find(quote, i);
        if (end == std::string_view::npos)
            return std::nullopt;
        return tag.substr(i, end - i);
    }
    return std::nullopt;
}

// A length in pixels (nanosvg's 96 per inch); none for percentages and garbage, and
// for lengths too large for a float ("1e39" reads as infinity).
std::optional<float> Length(std::string_view v) {
    std::string s(v);
    char* end = nullptr;
    float n = std::strtof(s.c_str(), &end);
    if (end == s.c_str() || !(n > 0))
        return std::nullopt;
    std::string_view unit(end);
    while (!unit.empty() && unit.front() == ' ')
        unit.remove_prefix(1);
    float px = 0;
    if (unit.empty() || unit == "px")
        px = n;
    else if (unit == "pt")
        px = n * 96.f / 72.f;
    else if (unit == "in")
        px = n * 96.f;
    else if (unit == "mm")
        px = n * 96.f / 25.4f;
    else if (unit == "cm")
        px = n * 96.f / 2.54f;
    else
        return std::nullopt;
    if (!std::isfinite(px))
        return std::nullopt;
    return px;
}

std::optional<Vec2> Usable(Vec2 size) {
    if (std::isfinite(size.x) && std::isfinite(size.y) && size.x > 0 && size.y > 0)
        return size;
    return std::nullopt;
}

}  // namespace

std::optional<Vec2> PictureLibrary::SvgDeclaredSize(std::string_view svg) {
    std::size_t open = svg.find("<svg");
    if (open == std::string_view::npos)
        return std::nullopt;
    std::size_t close = svg.find('>', open);
    if (close == std::string_view::npos)
        return std::nullopt;
    std::string_view tag = svg.substr(open + 4, close - open - 4);
    std::optional<float> w, h;
    if (auto a = Attribute(tag, "width"))
        w = Length(*a);
    if (auto a = Attribute(tag, "height"))
        h = Length(*a);
    if (w && h)
        return Vec2{*w, *h};
    if (auto box = Attribute(tag, "viewBox")) {
        std::string s(*box);
        for (char& c : s)
            if (c == ',')
                c = ' ';
        std::istringstream in(s);
        float x, y, bw, bh;
        if (in >> x >> y >> bw >> bh && bw > 0 && bh > 0) {
            // One side declared: the other follows the box's proportions.
            if (w)
                return Usable(Vec2{*w, *w * bh / bw});
            if (h)
                return Usable(Vec2{*h * bw / bh, *h});
            return Usable(Vec2{bw, bh});
        }
    }
    return std::nullopt;
}

PictureLibrary::Entry& PictureLibrary::Find(std::string_view picture) const {
    auto it = entries_.find(std::string(picture));
    if (it != entries_.end())
        return it->second;
    Entry e;
    if (picture.starts_with("file://")) {
        // A PNG the game stored itself (downloaded pictures), by its full path. What
        // follows a "?" only tells versions of one file apart, for the caches.
        std::string_view path = picture.substr(7);
        path = path.substr(0, path.find('?'));
        std::error_code ec;
        if (path.ends_with(".png") && std::filesystem::is_regular_file(path, ec))
            e.path = std::filesystem::path(path);
    } else {
        e.path = Resources::FindFile(picture, {".svg", ".png"});
    }
    if (e.path)
        e.svg = e.path->extension() == ".svg";
    auto& stored = entries_[std::string(picture)] = std::move(e);
    if (!stored.path)
        Broken(stored, picture, "not found");
    return stored;
}

void PictureLibrary::Broken(Entry& e, std::string_view picture, const std::string& why) const {
    if (e.broken)
        return;
    e.broken = true;
    Log::Warning("Picture " + std::string(picture) + ": " + why);
}

bool PictureLibrary::IsVector(std::string_view picture) const {
    if (RuntimePictures::Has(picture))
        return false;
    return Find(picture).svg;
}

std::optional<Vec2> PictureLibrary::SizeOf(std::string_view picture) const {
    // Downloaded pictures are never cached here: a new download may replace one.
    if (RuntimePictures::Has(picture))
        return RuntimePictures::Size(picture);
    Entry& e = Find(picture);
    if (!e.path || e.sized)
        return e.size;
    e.sized = true;
    if (e.svg) {
        std::ifstream in(*e.path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        e.size = SvgDeclaredSize(text.str());
    }
    if (!e.size) {
        // A PNG, or an SVG without a declared size: what the decoder makes of it.
        if (SDL_Surface* s = IMG_Load(e.path->c_str())) {
            e.size = Vec2{static_cast<float>(s->w), static_cast<float>(s->h)};
            SDL_FreeSurface(s);
        } else {
            Broken(e, picture, std::string("cannot be read (") + IMG_GetError() + ")");
        }
    }
    return e.size;
}

SDL_Surface* PictureLibrary::Load(std::string_view picture, int width, int height) const {
    if (const std::string* bytes = RuntimePictures::Bytes(picture)) {
        // Downloaded bytes: decoded as what their header says they are, never as
        // whatever SDL_image would guess from their contents.
        const Format format = bytes->starts_with("\x89PNG") ? Format::Png : Format::Jpeg;
        // A PNG must be whole before libpng sees it: SDL_image's reader does not stop
        // at the end of the data, and a file cut inside a chunk makes libpng read that
        // chunk again for ever.
        SDL_Surface* rgba =
            format == Format::Png && !CheckPng(*bytes)
                ? nullptr
                : Decode(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), format,
                         0, 0);
        if (!rgba) {
            Log::Warning("Picture " + std::string(picture) + ": cannot be decoded");
            RuntimePictures::Remove(picture);
        }
        return rgba;
    }
    auto job = LoadJob(picture, width, height);
    return job ? Finish(picture, job()) : nullptr;
}

std::function<SDL_Surface*()> PictureLibrary::LoadJob(std::string_view picture, int width,
                                                      int height) const {
    Entry& e = Find(picture);
    if (!e.path || e.broken)
        return {};
    return [path = *e.path, svg = e.svg, width = std::max(1, width),
            height = std::max(1, height)]() -> SDL_Surface* {
        return Decode(SDL_RWFromFile(path.c_str(), "rb"), svg ? Format::Svg : Format::Png, width,
                      height);
    };
}

SDL_Surface* PictureLibrary::Decode(SDL_RWops* rw, Format format, int width, int height) {
    if (!rw)
        return nullptr;
    SDL_Surface* raw = nullptr;
    switch (format) {
        case Format::Png:
            raw = IMG_isPNG(rw) ? IMG_LoadPNG_RW(rw) : nullptr;
            break;
        case Format::Jpeg:
            raw = IMG_isJPG(rw) ? IMG_LoadJPG_RW(rw) : nullptr;
            break;
        case Format::Svg:
            raw = IMG_LoadSizedSVG_RW(rw, std::max(1, width), std::max(1, height));
            break;
    }
    SDL_RWclose(rw);
    if (!raw || raw->w <= 0 || raw->h <= 0) {
        if (raw)
            SDL_FreeSurface(raw);
        return nullptr;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(raw);
    return rgba;
}

SDL_Surface* PictureLibrary::Finish(std::string_view picture, SDL_Surface* loaded) const {
    if (!loaded)
        Broken(Find(picture), picture, "cannot be read");
    return loaded;
}

}  // namespace velmora
