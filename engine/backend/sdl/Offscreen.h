#pragma once

#include <SDL2/SDL.h>

#include <filesystem>

namespace velmora {

// A software renderer drawing into a surface: no window and no display needed, and
// the same pixels on every run. Screenshot tests and benchmarks draw here.
class OffscreenTarget {
  public:
    OffscreenTarget(int width, int height);
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    bool ok() const { return renderer_ != nullptr; }
    SDL_Renderer* renderer() const { return renderer_; }
    SDL_Surface* surface() const { return surface_; }
    int width() const { return surface_ ? surface_->w : 0; }
    int height() const { return surface_ ? surface_->h : 0; }
    // False (and one log line) when the file cannot be written.
    bool SavePng(const std::filesystem::path& file) const;

  private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

}  // namespace velmora
