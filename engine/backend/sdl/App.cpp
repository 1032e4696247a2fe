/*
 * Runs a World in an SDL window or on an off-screen surface, from start-up to an ordered shutdown.
 * Run passes SDL events to HandleEvent, which turns them into pointer, key, focus and quit calls,
 * then gives the measured time to Frame, which steps the world at most once and presents what was
 * drawn. Pausing and quitting are flags, so both reach the world through one more step before the
 * loop sleeps or ends. The letterbox set by Resize serves drawing and pointer mapping alike. Frame
 * and Run give up at once when the constructor made no renderer.
 */
#include "engine/backend/sdl/App.h"

#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/io/Settings.h"
#include "engine/platform/Application.h"
#include "engine/platform/InputRecorder.h"
#include "engine/platform/OpenUrl.h"
#include "engine/ui/EventSystem.h"

namespace velmora {

// An early return leaves renderer_ null, so ok() is false; the destructor still runs and copes
// with whatever was made.
SdlApp::SdlApp(SdlAppOptions options) : options_(std::move(options)) {
    // The rate is a divisor in DeltaFor, Frame and Run, so it must be above zero.
    if (options_.framesPerSecond <= 0)
        options_.framesPerSecond = 60;
    // Off screen needs no display, so no video subsystem either.
    if (!options_.offscreen) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
            Log::Error(std::string("SDL cannot start: ") + SDL_GetError());
            return;
        }
        // Set only after a successful start: SDL counts subsystem starts, and the destructor must
        // undo exactly this one.
        ownsSdl_ = true;
    }
    IMG_Init(IMG_INIT_PNG);
    if (!TTF_WasInit())
        TTF_Init();

    if (options_.offscreen) {
        // Each side falls back by itself: a width of 360 with height 0 gives 360 × 1280.
        int w = options_.width > 0 ? options_.width : 720;
        int h = options_.height > 0 ? options_.height : 1280;
        offscreen_ = std::make_unique<OffscreenTarget>(w, h);
        if (!offscreen_->ok())
            return;
        renderer_ = std::make_unique<SdlRenderer>(offscreen_->renderer(), fonts_, pictures_);
        Resize({static_cast<float>(w), static_cast<float>(h)},
               {static_cast<float>(w), static_cast<float>(h)});
    } else {
        OpenWindow();
        if (!windowRenderer_)
            return;
        renderer_ = std::make_unique<SdlRenderer>(windowRenderer_, fonts_, pictures_);
        // A frame that would draw what the window already shows is not drawn: an idle
        // game then costs a world step, not a render.
        renderer_->skipUnchanged = options_.skipUnchangedFrames;
        // On a dense screen these differ: 360 × 640 points may be 720 × 1280 pixels. Mouse events
        // come in points, drawing is in pixels.
        int pw = 0, ph = 0, ww = 0, wh = 0;
        SDL_GetRendererOutputSize(windowRenderer_, &pw, &ph);
        SDL_GetWindowSize(window_, &ww, &wh);
        Resize({static_cast<float>(ww), static_cast<float>(wh)},
               {static_cast<float>(pw), static_cast<float>(ph)});
        // Typed text flows only while something takes it (a phone shows its keyboard
        // then).
        SDL_StopTextInput();
        // Links leave through the desktop's browser; an off-screen app opens nothing.
        UrlOpener::Set([](const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; });
    }
    // The layout's backdrop where the scene draws nothing: the deep violet of the look.
    renderer_->backgroundColor = SDL_Color{0x1d, 0x10, 0x3f, 0xff};

    // These are registered by address, so the destructor has to withdraw them before the members
    // go.
    TextMeasurer::Set(&measurer_);
    PictureSizes::Set(&pictures_);
    ui_ = std::make_unique<UiRenderer>(world_, *renderer_);
    appEvents_ = Application::AttachTo(world_);
    if (options_.audio) {
        audio_ = std::make_unique<SdlAudioDevice>();
        AudioMixer::Instance().SetDevice(audio_.get());
    }
}

SdlApp::~SdlApp() {
    // A device that someone else has set since then stays in place.
    if (audio_ && AudioMixer::Instance().device() == audio_.get())
        AudioMixer::Instance().SetDevice(nullptr);
    // The scene goes before what draws and measures it.
    world_.Quit();
    appEvents_.Reset();
    // Built on the world and the renderer, so it goes before renderer_, which in turn goes before
    // the SDL renderer it draws with.
    ui_.reset();
    if (PictureSizes::Current() == &pictures_)
        PictureSizes::Set(nullptr);
    TextMeasurer::Set(nullptr);
    renderer_.reset();
    audio_.reset();
    if (windowRenderer_)
        SDL_DestroyRenderer(windowRenderer_);
    if (window_)
        SDL_DestroyWindow(window_);
    offscreen_.reset();
    if (ownsSdl_)
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
}

namespace {
constexpr int kGuessedFrame = 40;
// The minimum is itself 9:16: 180 × 16 / 9 = 320. A remembered window smaller than this is
// rejected.
constexpr int kMinWidth = 180, kMinHeight = 320;
constexpr const char* kWindowX = "WindowX";
constexpr const char* kWindowY = "WindowY";
constexpr const char* kWindowW = "WindowWidth";
constexpr const char* kWindowH = "WindowHeight";
constexpr const char* kWindowFull = "WindowFullscreen";

// The display whose usable area holds the rectangle's centre, or -1.
int DisplayHolding(const SDL_Rect& r) {
    // The centre decides, so a window partly over an edge still counts: x = -100 with width 400
    // has its centre at 100, on a display that starts at 0.
    SDL_Point centre{r.x + r.w / 2, r.y + r.h / 2};
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(i, &usable) == 0 && SDL_PointInRect(&centre, &usable))
            return i;
    }
    return -1;
}

}  // namespace

// Height is chosen first and width follows. Usable 1920 × 1040 with a frame of 40 gives 562 ×
// 1000. Usable 400 × 1000 gives 540 × 960 at first, too wide, so it becomes 400 × 711.
WindowSize FirstWindowSize(int usableW, int usableH, int frame) {
    // A negative frame counts as none. The lower bound wins on a tiny screen, so the window may
    // then be taller than the usable area.
    int h = std::clamp(usableH - std::max(frame, 0), kMinHeight, 1280);
    int w = h * 9 / 16;
    // A usable width of zero or less sets no limit.
    if (usableW > 0 && w > usableW) {
        w = std::max(usableW, kMinWidth);
        h = w * 16 / 9;
    }
    return {w, h};
}

// The first match wins: a size given in the options, then the remembered place, then a computed
// portrait size. Only the remembered place can set fullscreen.
SDL_Rect SdlApp::InitialWindowRect(bool& fullscreen) const {
    fullscreen = false;
    // These values count when the display query fails.
    SDL_Rect usable{0, 0, 800, 1000};
    SDL_GetDisplayUsableBounds(0, &usable);
    // Both sides must be given; one alone is ignored here.
    if (options_.width > 0 && options_.height > 0)
        return {SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options_.width, options_.height};
    if (options_.rememberWindow && Settings::HasKey(kWindowW)) {
        SDL_Rect r{Settings::GetInt(kWindowX), Settings::GetInt(kWindowY),
                   Settings::GetInt(kWindowW), Settings::GetInt(kWindowH)};
        int display = DisplayHolding(r);
        if (display >= 0 && r.w >= kMinWidth && r.h >= kMinHeight) {
            SDL_GetDisplayUsableBounds(display, &usable);
            // The display may have less room than when the place was saved: 900 × 1600 on a usable
            // height of 1080 opens as 900 × 1080.
            r.w = std::min(r.w, usable.w);
            r.h = std::min(r.h, usable.h);
            fullscreen = Settings::GetInt(kWindowFull) != 0;
            return r;
        }
        // Remembered on a display that is gone, or nonsense: start afresh.
    }
    // Portrait, as tall as the screen allows: a title bar's worth off until the real
    // decoration is known, once the window exists.
    const WindowSize size = FirstWindowSize(usable.w, usable.h, kGuessedFrame);
    const int w = size.width, h = size.height;
    return {SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h};
}

// On failure windowRenderer_ stays null, which is how the constructor learns of it.
void SdlApp::OpenWindow() {
    bool fullscreen = false;
    SDL_Rect place = InitialWindowRect(fullscreen);
    // A remembered window has real coordinates, while a requested size is centred too; only a
    // computed size passes all three tests.
    const bool fresh = place.x == static_cast<int>(SDL_WINDOWPOS_CENTERED) && options_.width <= 0 &&
                       options_.height <= 0;
    window_ = SDL_CreateWindow(options_.title.c_str(), place.x, place.y, place.w, place.h,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        Log::Error(std::string("Window cannot be opened: ") + SDL_GetError());
        return;
    }
    if (fresh) {
        // The decoration is known now: as tall as the screen allows with it.
        SDL_Rect usable{0, 0, 800, 1000};
        SDL_GetDisplayUsableBounds(0, &usable);
        int top = 0, left = 0, bottom = 0, right = 0;
        if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0) {
            // With a usable height of 1040 the guess gave 1000; a real frame of 30 gives 1010, and
            // the window is resized.
            const WindowSize size = FirstWindowSize(usable.w, usable.h, top + bottom);
            if (size.height != place.h) {
                SDL_SetWindowSize(window_, size.width, size.height);
                SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
            }
        }
    }
    // Noted before any switch to full screen, so SaveWindow has a windowed place even if the
    // window is never moved.
    RememberWindow();
    if (fullscreen)
        ToggleFullscreen();
    SDL_SetWindowMinimumSize(window_, kMinWidth, kMinHeight);
    Uint32 flags = SDL_RENDERER_ACCELERATED | (options_.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    windowRenderer_ = SDL_CreateRenderer(window_, -1, flags);
    // The fallback does not ask for vertical sync.
    if (!windowRenderer_)
        windowRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!windowRenderer_) {
        Log::Error(std::string("Renderer cannot be created: ") + SDL_GetError());
        return;
    }
    // The renderer that was made is asked, since vertical sync may not be granted as requested.
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(windowRenderer_, &info) == 0)
        vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    // A fast screen's vertical sync would run the game faster than it is paced for;
    // the limiter takes over there.
    SDL_DisplayMode mode;
    // At 60 frames a second the limit is 75 Hz: a 75 Hz screen keeps its sync, a 120 Hz one goes
    // to the limiter. This changes only how Run waits, not the renderer.
    if (vsync_ && SDL_GetWindowDisplayMode(window_, &mode) == 0 &&
        mode.refresh_rate > options_.framesPerSecond + 15)
        vsync_ = false;
}

void SdlApp::ToggleFullscreen() {
    if (!window_)
        return;
    // Must come before the flag flips, because RememberWindow does nothing in full screen.
    if (!fullscreen_)
        RememberWindow();
    fullscreen_ = !fullscreen_;
    if (SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning(std::string("Full screen cannot be switched: ") + SDL_GetError());
        fullscreen_ = !fullscreen_;
    }
}

void SdlApp::RememberWindow() {
    if (!window_ || fullscreen_)
        return;
    // Such a place is not one to restore, so the last normal one is kept.
    if (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED))
        return;
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
}

// Called on focus loss as well as on quit, so a program ended in the background has its place
// saved. A width of zero means no place was ever noted, and the settings stay as they are.
void SdlApp::SaveWindow() const {
    if (!window_ || !options_.rememberWindow || windowed_.w <= 0)
        return;
    Settings::SetInt(kWindowX, windowed_.x);
    Settings::SetInt(kWindowY, windowed_.y);
    Settings::SetInt(kWindowW, windowed_.w);
    Settings::SetInt(kWindowH, windowed_.h);
    Settings::SetInt(kWindowFull, fullscreen_ ? 1 : 0);
    Settings::Flush();
}

void SdlApp::Resize(Vec2 points, Vec2 pixels) {
    box_ = Letterbox::Fit(points, pixels);
    if (renderer_)
        renderer_->SetLetterbox(box_);
}

// The clamp is used up by one call: after five seconds away the first call returns 1/60 at 60
// frames a second, the next returns what was measured. A shorter time passes unchanged.
double SdlApp::DeltaFor(double measured) {
    double frame = 1.0 / options_.framesPerSecond;
    if (clampNext_) {
        clampNext_ = false;
        return std::min(measured, frame);
    }
    return measured;
}

void SdlApp::Frame(double measured) {
    if (!ok())
        return;
    // True while running, and for the single frame that tells the world of a pause or a quit.
    bool step = !paused_ || !pauseDelivered_;
    // A frame in which only decorations (a glow, a shimmer) changed is drawn at a
    // lower rate: the world keeps its 60 steps a second, fewer of them are shown.
    sinceDrawn_ += measured;
    // At 10 idle frames a second, decoration-only changes wait until 0.1 s have passed since the
    // last drawn frame, about six frames at 60.
    if (!offscreen_)
        renderer_->holdBack =
            options_.idleFramesPerSecond > 0 && sinceDrawn_ < 1.0 / options_.idleFramesPerSecond;
    if (!screenshot_.empty()) {
        // The picture is read from what this frame draws: it must draw.
        renderer_->ForceRedraw();
        renderer_->holdBack = false;
    }
    if (step) {
        if (paused_)
            pauseDelivered_ = true;
        world_.Step(InputRecorder::Pace(DeltaFor(measured), 1.0 / options_.framesPerSecond));
        ++stepped_;
        // A request made while paused stays pending until a frame steps. The picture must be read
        // before the present below.
        if (!screenshot_.empty()) {
            screenshotOk_ = SaveScreenshot(screenshot_);
            screenshot_.clear();
        }
    }
    // A skipped frame has nothing new in the back buffer, so presenting it could replace the good
    // picture. sinceDrawn_ then keeps growing.
    if (step && !renderer_->skipped()) {
        sinceDrawn_ = 0;
        if (offscreen_ == nullptr)
            SDL_RenderPresent(windowRenderer_);
    }
    UpdateTextInput();
    // Quitting takes two passes when the world asks for it: this frame notes the request, and the
    // next one steps the world before the loop ends. A quit from an event is noted before Frame,
    // so one pass is enough.
    if (quitting_) {
        running_ = false;  // this frame delivered the quit
    } else if (Application::quitRequested()) {
        BeginQuit();
    }
}

bool SdlApp::SaveScreenshot(const std::filesystem::path& file) {
    if (offscreen_)
        return offscreen_->SavePng(file);
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(windowRenderer_, &w, &h) != 0 || w <= 0 || h <= 0)
        return false;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface)
        return false;
    // The surface and the read use the same pixel format and row pitch, so the bytes land as the
    // PNG writer expects them.
    bool ok = SDL_RenderReadPixels(windowRenderer_, nullptr, SDL_PIXELFORMAT_RGBA32,
                                   surface->pixels, surface->pitch) == 0 &&
              IMG_SavePNG(surface, file.c_str()) == 0;
    if (!ok)
        Log::Error("Screenshot cannot be written to " + file.string() + ": " + SDL_GetError());
    SDL_FreeSurface(surface);
    return ok;
}

void SdlApp::BeginQuit() {
    // A second close request must not report the quit twice.
    if (quitting_)
        return;
    quitting_ = true;
    SaveWindow();
    Application::ReportQuit();
    // A paused world still hears that it ends.
    pauseDelivered_ = false;
}

void SdlApp::FocusChanged(bool focused) {
    // Minimising can send both a minimise and a focus-loss event; only the first one acts.
    if (focused == !paused_)
        return;
    Application::ReportFocus(focused);
    if (audio_)
        audio_->SetMuted(!focused);
    if (focused) {
        paused_ = false;
        clampNext_ = true;
    } else {
        paused_ = true;
        pauseDelivered_ = false;
        SaveWindow();
    }
}

void SdlApp::PointerDown(Vec2 layout, bool touch) {
    if (auto* es = EventSystem::Current()) {
        // Set before the press, so whatever handles the press already sees which kind of input it
        // is. Without an event system the press is dropped.
        es->touchInput = touch;
        es->PointerDown(layout);
    }
}
void SdlApp::PointerMove(Vec2 layout) {
    if (auto* es = EventSystem::Current())
        es->PointerMove(layout);
}
void SdlApp::PointerUp(Vec2 layout) {
    if (auto* es = EventSystem::Current())
        es->PointerUp(layout);
}

void SdlApp::UpdateTextInput() {
    if (offscreen_)
        return;
    auto* es = EventSystem::Current();
    // A focused field, or a screen that takes keys from a physical keyboard (where
    // text input would open an on-screen keyboard, only the field).
    bool want = es && (es->focusedField() || (es->WantsKeys() && !SDL_HasScreenKeyboardSupport()));
    // Frame asks after each frame, as a step can move the focus; SDL is called only on a change.
    // The starting false matches the stop in the constructor.
    if (want == textInput_)
        return;
    textInput_ = want;
    if (want)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

void SdlApp::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            BeginQuit();
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            FocusChanged(false);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            FocusChanged(true);
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            // The scene may be unchanged, but its pixels are lost, so the frame must not be
            // skipped.
            renderer_->ForceRedraw();
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED:
                    FocusChanged(false);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_RESTORED:
                    FocusChanged(true);
                    break;
                case SDL_WINDOWEVENT_MOVED:
                    RememberWindow();
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    renderer_->ForceRedraw();
                    break;
                // SDL sends this for size changes made by the program as well as by the user, so
                // full-screen switches also update the letterbox.
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    renderer_->ForceRedraw();
                    RememberWindow();
                    if (window_ && windowRenderer_) {
                        int pw = 0, ph = 0, ww = 0, wh = 0;
                        SDL_GetRendererOutputSize(windowRenderer_, &pw, &ph);
                        SDL_GetWindowSize(window_, &ww, &wh);
                        Resize({static_cast<float>(ww), static_cast<float>(wh)},
                               {static_cast<float>(pw), static_cast<float>(ph)});
                    }
                    break;
                default:
                    break;
            }
            break;
        // Held keys repeat. Backspace accepts repeats to go on deleting; the others ignore them,
        // or a held F11 would flip the window back and forth.
        case SDL_KEYDOWN: {
            auto sc = e.key.keysym.scancode;
            if (sc == SDL_SCANCODE_F11) {
                if (!e.key.repeat && !offscreen_)
                    ToggleFullscreen();
            } else if (sc == SDL_SCANCODE_ESCAPE || sc == SDL_SCANCODE_AC_BACK) {
                if (!e.key.repeat)
                    Application::ReportBack();
            } else if (sc == SDL_SCANCODE_BACKSPACE) {
                if (auto* es = EventSystem::Current())
                    es->KeyBackspace();
            } else if (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) {
                if (!e.key.repeat)
                    if (auto* es = EventSystem::Current())
                        es->KeySubmit();
            }
            break;
        }
        case SDL_TEXTINPUT:
            if (auto* es = EventSystem::Current())
                es->TextInput(e.text.text);
            break;
        // A touch also arrives as a mouse event marked SDL_TOUCH_MOUSEID, and a mouse
        // may arrive as a touch marked SDL_MOUSE_TOUCHID: each press is taken once,
        // from its own device.
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT &&
                !fingerDown_) {
                mouseDown_ = true;
                PointerDown(box_.PointToLayout(
                                {static_cast<float>(e.button.x), static_cast<float>(e.button.y)}),
                            false);
            }
            break;
        case SDL_MOUSEMOTION:
            // Passed on with no button held too, so the pointer can hover. A finger that is down
            // blocks it.
            if (e.motion.which != SDL_TOUCH_MOUSEID && !fingerDown_) {
                if (auto* es = EventSystem::Current())
                    es->touchInput = false;
                PointerMove(box_.PointToLayout(
                    {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)}));
            }
            break;
        case SDL_MOUSEBUTTONUP:
            // A release counts only if its press was taken, so presses and releases stay paired.
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT &&
                mouseDown_) {
                mouseDown_ = false;
                PointerUp(box_.PointToLayout(
                    {static_cast<float>(e.button.x), static_cast<float>(e.button.y)}));
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID)
                break;
            // Finger positions are fractions of the window.
            Vec2 points = box_.pixels;
            // Pixels go back to points, the unit PointToLayout takes: 1440 pixels at 2 per point
            // are 720 points, so a finger at 0.5 is at 360.
            points = {points.x / box_.pointsToPixels.x, points.y / box_.pointsToPixels.y};
            Vec2 at = box_.PointToLayout({e.tfinger.x * points.x, e.tfinger.y * points.y});
            if (e.type == SDL_FINGERDOWN) {
                if (fingerDown_ || mouseDown_)
                    break;  // one pointer: a second finger is ignored
                fingerDown_ = true;
                finger_ = e.tfinger.fingerId;
                PointerDown(at, true);
            } else if (fingerDown_ && e.tfinger.fingerId == finger_) {
                if (e.type == SDL_FINGERMOTION) {
                    PointerMove(at);
                } else {
                    fingerDown_ = false;
                    PointerUp(at);
                }
            }
            break;
        }
        default:
            break;
    }
}

int SdlApp::Run() {
    if (!ok())
        return 1;
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const double period = 1.0 / options_.framesPerSecond;
    Uint64 last = SDL_GetPerformanceCounter();
    while (running_) {
        Uint64 frameStart = SDL_GetPerformanceCounter();
        SDL_Event e;
        if (paused_ && pauseDelivered_ && !quitting_) {
            // Nothing moves while the app is in the background: sleep until something
            // happens.
            if (SDL_WaitEventTimeout(&e, 250))
                HandleEvent(e);
        }
        // The wait removes one event at most; the rest of the queue is emptied here, so the step
        // sees all input so far.
        while (SDL_PollEvent(&e))
            HandleEvent(e);
        Uint64 now = SDL_GetPerformanceCounter();
        // Measured from the same point of the previous pass, so waits and drawing are included and
        // no time is lost between frames.
        double measured = static_cast<double>(now - last) / frequency;
        last = now;
        Frame(measured);
        // Vertical sync paces a presented frame; a skipped one, or a window without
        // sync, waits here for the rest of the period. Input ends the wait early so a
        // touch on an idle screen is answered in the next frame.
        bool presented = vsync_ && !renderer_->skipped();
        // A paused app already waits at the top of the loop and must not wait twice.
        if (!presented && !(paused_ && pauseDelivered_)) {
            double spent =
                static_cast<double>(SDL_GetPerformanceCounter() - frameStart) / frequency;
            if (spent < period) {
                // Rounded down: a 16.67 ms period with 4.2 ms spent waits 12 ms. With less than a
                // millisecond left there is no wait.
                int ms = static_cast<int>((period - spent) * 1000.0);
                if (ms > 0 && SDL_WaitEventTimeout(&e, ms))
                    HandleEvent(e);
            }
        }
    }
    return 0;
}

}  // namespace velmora
