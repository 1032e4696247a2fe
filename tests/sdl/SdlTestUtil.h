#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/backend/sdl/App.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace velmora::test {

// No display and no sound card: SDL's dummy drivers. Called before any SDL start.
inline void UseDummyDrivers() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

// An off-screen app of the given pixel size, stepped by hand.
inline std::unique_ptr<SdlApp> OffscreenApp(int width = 360, int height = 640, bool audio = false) {
    UseDummyDrivers();
    Application::Reset();
    SdlAppOptions o;
    o.offscreen = true;
    o.width = width;
    o.height = height;
    o.audio = audio;
    return std::make_unique<SdlApp>(o);
}

inline Node* ScreenCanvas(World& world, std::string name = "Canvas") {
    Node* c = world.sceneRoot().AddChild(std::move(name));
    c->rect().SetStretch();
    c->AddComponent<velmora::Canvas>();
    return c;
}

// A node centred at `centre` from the parent's lower-left corner.
inline Node* Placed(Node* parent, std::string name, Vec2 centre, Vec2 size) {
    Node* n = parent->AddChild(std::move(name));
    n->rect().SetPlaced({0, 0}, centre, size);
    return n;
}

inline Image* AddImage(Node* parent, std::string name, Vec2 centre, Vec2 size,
                       std::string picture = {}, Color color = Color::White()) {
    auto* img = Placed(parent, std::move(name), centre, size)->AddComponent<Image>();
    img->picture = std::move(picture);
    img->color = color;
    return img;
}

inline Text* AddText(Node* parent, std::string name, Vec2 centre, Vec2 size, std::string text,
                     float fontSize = 28, TextAnchor align = TextAnchor::MiddleCenter) {
    auto* t = Placed(parent, std::move(name), centre, size)->AddComponent<Text>();
    t->text = std::move(text);
    t->fontSize = fontSize;
    t->alignment = align;
    return t;
}

struct Tolerance {
    int channel = 40;         // a pixel differs when a channel moves more than this
    double fraction = 0.004;  // of all pixels
};

// Compares what the app drew with tests/sdl/render/references/<name>.png. With
// VELMORA_UPDATE_SCREENSHOTS=1 the reference is written instead
// (scripts/update_screenshots.sh) and the check fails all the same: a run that
// rewrote its references compared nothing, and must never read as green. A mismatch
// leaves the picture drawn beside the build for a look.
inline ::testing::AssertionResult MatchesReference(SdlApp& app, const std::string& name,
                                                   Tolerance tol = {}) {
    namespace fs = std::filesystem;
    fs::path ref = fs::path(VELMORA_TESTS_DIR) / "sdl" / "render" / "references" / (name + ".png");
    SDL_Surface* drawn = app.offscreen() ? app.offscreen()->surface() : nullptr;
    if (!drawn)
        return ::testing::AssertionFailure() << "nothing was drawn off screen";
    const char* update = std::getenv("VELMORA_UPDATE_SCREENSHOTS");
    if (update && std::string(update) == "1") {
        fs::create_directories(ref.parent_path());
        if (!app.offscreen()->SavePng(ref))
            return ::testing::AssertionFailure() << "cannot write " << ref;
        return ::testing::AssertionFailure()
               << "reference rewritten, nothing compared (VELMORA_UPDATE_SCREENSHOTS=1): " << ref;
    }
    fs::path out = fs::path(VELMORA_BINARY_DIR) / "screenshots";
    fs::create_directories(out);
    app.offscreen()->SavePng(out / (name + ".png"));

    SDL_Surface* loaded = IMG_Load(ref.c_str());
    if (!loaded)
        return ::testing::AssertionFailure()
               << "no reference " << ref << " (run scripts/update_screenshots.sh)";
    SDL_Surface* a = SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_Surface* b = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    if (a->w != b->w || a->h != b->h) {
        result = ::testing::AssertionFailure()
                 << "size " << a->w << "x" << a->h << ", reference " << b->w << "x" << b->h;
    } else {
        long differing = 0;
        int worst = 0;
        for (int y = 0; y < a->h; ++y) {
            auto* pa = static_cast<const Uint8*>(a->pixels) + y * a->pitch;
            auto* pb = static_cast<const Uint8*>(b->pixels) + y * b->pitch;
            for (int x = 0; x < a->w * 4; x += 4) {
                int d = 0;
                for (int k = 0; k < 4; ++k)
                    d = std::max(d, std::abs(pa[x + k] - pb[x + k]));
                worst = std::max(worst, d);
                if (d > tol.channel)
                    ++differing;
            }
        }
        double share = static_cast<double>(differing) / (static_cast<double>(a->w) * a->h);
        if (share > tol.fraction)
            result = ::testing::AssertionFailure()
                     << name << ": " << differing << " pixels (" << share * 100
                     << "%) differ by more than " << tol.channel << " (worst " << worst << "); see "
                     << (out / (name + ".png"));
    }
    SDL_FreeSurface(a);
    SDL_FreeSurface(b);
    return result;
}

}  // namespace velmora::test
