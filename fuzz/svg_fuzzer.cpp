// Any text as an SVG picture: its declared size is positive and finite or none, and
// it rasterises at a small size from the first two bytes, as a button or sign would.
// SDL_image's SVG reader loses a few bytes on some broken documents (`<svg width="10
// ">` for one); that is the system library's, the game reads only its own pictures as
// SVG, and a leak check on every such run would cost nearly all the time, so leaks
// are not checked here (the photo decoder's target checks them).
#include <SDL2/SDL.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/backend/sdl/Pictures.h"

using namespace velmora;

extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    std::string_view svg(reinterpret_cast<const char*>(data + 2), size - 2);
    if (auto declared = PictureLibrary::SvgDeclaredSize(svg))
        if (!(declared->x > 0 && declared->y > 0 && std::isfinite(declared->x) &&
              std::isfinite(declared->y)))
            __builtin_trap();
    const int width = 1 + data[0] % 96, height = 1 + data[1] % 96;
    if (SDL_Surface* s =
            PictureLibrary::Decode(SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size())),
                                   PictureLibrary::Format::Svg, width, height))
        SDL_FreeSurface(s);
    return 0;
}
