// Downloaded photos all the way through the decoder, not only their headers: stored
// when the header passes, then decoded as the renderer does. What decodes has the
// size its header declared, in the renderer's pixel format.
#include <SDL2/SDL.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/backend/sdl/Pictures.h"
#include "engine/core/Log.h"
#include "engine/ui/RuntimePictures.h"

using namespace velmora;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::AddSink([](LogLevel, std::string_view) {});  // undecodable photos are logged
    // SDL keeps its error text in a buffer made on first use and never freed; made
    // here, it is not taken for a leak of the first input that fails.
    SDL_SetError("none");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    auto declared = RuntimePictures::DeclaredSize(bytes);
    if (!RuntimePictures::Add("fuzz", std::move(bytes)))
        return 0;
    static PictureLibrary library;
    if (SDL_Surface* s = library.Load("fuzz", 0, 0)) {
        if (!declared || s->w != static_cast<int>(declared->x) ||
            s->h != static_cast<int>(declared->y) || s->format->format != SDL_PIXELFORMAT_ABGR8888)
            __builtin_trap();
        SDL_FreeSurface(s);
    }
    RuntimePictures::Remove("fuzz");
    return 0;
}
