#pragma once

#include <filesystem>

#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/backend/sdl/Audio.h"
#include "engine/backend/sdl/Fonts.h"
#include "engine/backend/sdl/Letterbox.h"
#include "engine/backend/sdl/Offscreen.h"
#include "engine/backend/sdl/Pictures.h"
#include "engine/backend/sdl/Renderer.h"
#include "engine/core/Event.h"
#include "engine/scene/World.h"
#include "engine/ui/DrawList.h"

namespace velmora {

// The first window's size in pixels on a screen whose usable area is usableW ×
// usableH, with `frame` pixels of window decoration above and below: portrait 9:16,
// as tall as the screen allows (at most 1280), narrower than the screen.
struct WindowSize {
    int width = 0, height = 0;
};
WindowSize FirstWindowSize(int usableW, int usableH, int frame);

struct SdlAppOptions {
    std::string title = "Velmora";
    // Window size in points; zero picks a portrait window that fits the display.
    int width = 0;
    int height = 0;
    bool vsync = true;
    double framesPerSecond = 60;
    bool audio = true;
    // The window's size, position and full-screen state are kept in the settings
    // and restored at the next start (the game's window; tests leave it off).
    bool rememberWindow = false;
    // Frames that would draw what the window shows already are not drawn again.
    bool skipUnchangedFrames = true;
    // With it: frames in which only ambient graphics (a glow) changed are drawn at
    // this rate (0: every frame).
    double idleFramesPerSecond = 10;
    // No window: a software renderer on a surface of width × height (tests).
    bool offscreen = false;
};

// The desktop (and later phone) program around a World: a portrait window showing
// the 720 × 1280 layout letter-boxed at any size and density, a loop of one world
// step per frame at 60 frames a second (vertical sync, or a limiter where there is
// none), input turned into the one pointer, the back key, typed text, and focus.
//
// Losing focus pauses the world and mutes the sound; the world gets one more frame
// to hear about it. On regaining focus the first frame counts as one frame's time,
// whatever the clock says, so no timer jumps.
class SdlApp {
  public:
    explicit SdlApp(SdlAppOptions options = {});
    ~SdlApp();
    SdlApp(const SdlApp&) = delete;
    SdlApp& operator=(const SdlApp&) = delete;

    // The window (or surface) and its renderer are up.
    bool ok() const { return renderer_ != nullptr; }
    World& world() { return world_; }
    // Runs frames until the program is asked to end. Returns the exit code.
    int Run();

    // The loop's pieces, also driven directly by tests.
    void HandleEvent(const SDL_Event& event);
    // One frame: the world steps by `measured` seconds of real time (or not at all
    // while paused) and the result is shown.
    void Frame(double measured);
    // What the world is handed for a measured frame time.
    double DeltaFor(double measured);
    void Resize(Vec2 points, Vec2 pixels);

    bool running() const { return running_; }
    bool paused() const { return paused_; }
    const Letterbox& letterbox() const { return box_; }
    SdlRenderer& renderer() { return *renderer_; }
    FontLibrary& fonts() { return fonts_; }
    PictureLibrary& pictures() { return pictures_; }
    SdlAudioDevice* audio() { return audio_.get(); }
    OffscreenTarget* offscreen() { return offscreen_.get(); }
    // Frames the world was stepped.
    std::int64_t steppedFrames() const { return stepped_; }
    // Writes the next frame drawn as a PNG, read back before it is shown (a window's
    // buffer is undefined after that). The result is in lastScreenshotOk().
    void RequestScreenshot(std::filesystem::path file) { screenshot_ = std::move(file); }
    bool lastScreenshotOk() const { return screenshotOk_; }

  private:
    void OpenWindow();
    // Where the window opens: the remembered place when it still fits a display,
    // else centred, portrait, as tall as the display's usable area allows.
    SDL_Rect InitialWindowRect(bool& fullscreen) const;
    void ToggleFullscreen();
    void RememberWindow();  // notes the windowed place (not while full screen)
    void SaveWindow() const;
    void FocusChanged(bool focused);
    void BeginQuit();
    void PointerDown(Vec2 layout, bool touch);
    void PointerMove(Vec2 layout);
    void PointerUp(Vec2 layout);
    void UpdateTextInput();

    SdlAppOptions options_;
    bool ownsSdl_ = false;
    World world_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* windowRenderer_ = nullptr;
    std::unique_ptr<OffscreenTarget> offscreen_;
    FontLibrary fonts_;
    PictureLibrary pictures_;
    SdlTextMeasurer measurer_{fonts_};
    std::unique_ptr<SdlRenderer> renderer_;
    std::unique_ptr<UiRenderer> ui_;
    std::unique_ptr<SdlAudioDevice> audio_;
    Subscription appEvents_;
    Letterbox box_;
    bool vsync_ = false;
    double sinceDrawn_ = 0;  // real seconds since a frame was last drawn
    SDL_Rect windowed_{};    // the last place of the window while not full screen
    bool fullscreen_ = false;

    bool running_ = true;
    bool quitting_ = false;
    bool paused_ = false;
    bool pauseDelivered_ = false;
    bool clampNext_ = false;
    bool textInput_ = false;
    // The finger that is the pointer, while one is down.
    bool fingerDown_ = false;
    SDL_FingerID finger_ = 0;
    bool mouseDown_ = false;
    std::int64_t stepped_ = 0;
    std::filesystem::path screenshot_;
    bool screenshotOk_ = false;

    bool SaveScreenshot(const std::filesystem::path& file);
};

}  // namespace velmora
