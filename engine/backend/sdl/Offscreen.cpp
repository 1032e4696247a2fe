/*
 * Creates an in-memory surface with a software renderer on top and saves the surface as PNG. If
 * either creation fails, the constructor logs it and leaves renderer_ null, which ok() reports.
 */
#include "engine/backend/sdl/Offscreen.h"

#include <SDL2/SDL_image.h>

#include <string>

#include "engine/core/Log.h"

namespace velmora {

OffscreenTarget::OffscreenTarget(int width, int height) {
    // Sizes below 1 are raised to 1, so a zero or negative request still gets a surface.
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, height), 32,
                                              SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) {
        Log::Error(std::string("Off-screen surface cannot be created: ") + SDL_GetError());
        return;
    }
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_)
        Log::Error(std::string("Software renderer cannot be created: ") + SDL_GetError());
}

OffscreenTarget::~OffscreenTarget() {
    // The renderer goes first because it draws into the surface.
    if (renderer_)
        SDL_DestroyRenderer(renderer_);
    if (surface_)
        SDL_FreeSurface(surface_);
}

bool OffscreenTarget::SavePng(const std::filesystem::path& file) const {
    if (!surface_ || IMG_SavePNG(surface_, file.c_str()) != 0) {
        Log::Error("Screenshot cannot be written: " + file.string() + " (" + IMG_GetError() + ")");
        return false;
    }
    return true;
}

}  // namespace velmora
