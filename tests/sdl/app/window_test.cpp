/*
 * Opens the game's window several times over and checks its size and place, then checks when the
 * renderer may leave a frame undrawn. The GameWindow fixture points the saved settings at a
 * temporary folder, so one app can write the window's place and the next one read it. The
 * idle-frame test needs no window: it changes one thing at a time on an off-screen app and looks
 * at skipped() after each frame.
 */
#include <gtest/gtest.h>

#include "engine/io/Files.h"
#include "engine/io/Settings.h"
#include "sdl/SdlTestUtil.h"
#include "support/TestApp.h"

// The game's window under SDL's dummy video driver: where it opens, what it keeps
// for the next start, and frames that are not drawn again.
namespace velmora {
namespace {

constexpr double kFrame = 1.0 / 60;

class GameWindow : public ::testing::Test {
  protected:
    // The path has to be set before Reload, so that the settings are read from this test's own
    // folder and nothing carries over from another test.
    void SetUp() override {
        test::UseDummyDrivers();
        Application::Reset();
        PersistentData::SetPath(dir.path());
        Settings::Reload();
    }
    std::unique_ptr<SdlApp> Open() {
        SdlAppOptions o;
        o.audio = false;
        o.vsync = false;
        o.rememberWindow = true;
        return std::make_unique<SdlApp>(o);
    }
    test::TempDir dir;
};

// Tries ids 1 to 15 rather than counting on id 1. With no window found the rectangle stays all
// zero.
SDL_Rect WindowRect(SdlApp&) {
    SDL_Rect r{};
    // The app's window is the only one.
    for (Uint32 id = 1; id < 16; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) {
            SDL_GetWindowPosition(w, &r.x, &r.y);
            SDL_GetWindowSize(w, &r.w, &r.h);
        }
    return r;
}

TEST_F(GameWindow, FirstStartIsPortraitAndAsTallAsTheDisplayAllows) {
    auto app = Open();
    ASSERT_TRUE(app->ok());
    SDL_Rect usable{};
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
    SDL_Rect r = WindowRect(*app);
    // The dummy driver cannot tell the decoration, so a title bar's worth is left.
    EXPECT_EQ(r.h, FirstWindowSize(usable.w, usable.h, 40).height);
    // Exact only while the display's height decides the size. A width of 300 would give height
    // 533, and 533 × 9 / 16 is 299 in whole numbers.
    EXPECT_EQ(r.w, r.h * 9 / 16);
}

TEST_F(GameWindow, SizeAndPlaceComeBackAtTheNextStart) {
    {
        auto app = Open();
        ASSERT_TRUE(app->ok());
        SDL_Window* w = SDL_GetWindowFromID(1);
        for (Uint32 id = 1; id < 16 && !w; ++id)
            w = SDL_GetWindowFromID(id);
        ASSERT_NE(w, nullptr);
        SDL_SetWindowSize(w, 300, 540);
        SDL_SetWindowPosition(w, 40, 30);
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        // The event carries no size of its own, as its data fields are zero: 300 × 540 has to be
        // asked of the window.
        e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
        app->HandleEvent(e);
        e.type = SDL_QUIT;
        app->HandleEvent(e);
        app->Frame(kFrame);
    }
    EXPECT_EQ(Settings::GetInt("WindowWidth"), 300);
    EXPECT_EQ(Settings::GetInt("WindowHeight"), 540);
    Settings::Reload();  // as a new process would read it
    auto app = Open();
    SDL_Rect r = WindowRect(*app);
    EXPECT_EQ(r.w, 300);
    EXPECT_EQ(r.h, 540);
    EXPECT_EQ(r.x, 40);
    EXPECT_EQ(r.y, 30);
}

TEST_F(GameWindow, ARememberedPlaceOffEveryDisplayOrTooSmallStartsAfresh) {
    SDL_Rect usable{};
    // No app is open yet, and SDL can tell the display's bounds only once video is started. SDL
    // counts these starts, so the one here is paired with the quit at the end.
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
    struct Case {
        int x, y, w, h;
    };
    // In turn: far off to the right, too small to use, and far off to the left.
    for (Case c : {Case{50000, 50000, 300, 540}, Case{0, 0, 20, 30}, Case{-9000, 10, 300, 540}}) {
        Settings::SetInt("WindowX", c.x);
        Settings::SetInt("WindowY", c.y);
        Settings::SetInt("WindowWidth", c.w);
        Settings::SetInt("WindowHeight", c.h);
        auto app = Open();
        SDL_Rect r = WindowRect(*app);
        EXPECT_EQ(r.h, FirstWindowSize(usable.w, usable.h, 40).height)
            << c.x << "," << c.y << " " << c.w << "x" << c.h;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(IdleFrames, AnUnchangedListIsNotDrawnAgainAndADecorationWaitsItsTurn) {
    auto app = test::OffscreenApp(360, 640);
    ASSERT_TRUE(app->ok());
    Node* canvas = test::ScreenCanvas(app->world());
    Text* text = test::AddText(canvas, "Text", {360, 640}, {600, 80}, "one", 40);
    SdlRenderer& r = app->renderer();
    r.skipUnchanged = true;
    app->Frame(kFrame);
    EXPECT_FALSE(r.skipped());
    // stats().frames counts drawn frames only, so it must stand still over a skipped one.
    const auto drawn = r.stats().frames;
    app->Frame(kFrame);
    EXPECT_TRUE(r.skipped());
    EXPECT_EQ(r.stats().frames, drawn);

    text->text = "two";
    app->Frame(kFrame);
    EXPECT_FALSE(r.skipped()) << "a changed text is drawn";

    // Held back: a change of a decoration alone waits, any other change does not.
    Image* glow = test::AddImage(canvas, "Glow", {360, 300}, {100, 100});
    glow->ambient = true;
    app->Frame(kFrame);
    r.holdBack = true;
    glow->color.a = 0.5f;
    app->Frame(kFrame);
    EXPECT_TRUE(r.skipped()) << "only the glow changed";
    text->text = "three";
    app->Frame(kFrame);
    EXPECT_FALSE(r.skipped()) << "a text changed too";
    glow->color.a = 0.25f;
    app->Frame(kFrame);
    EXPECT_TRUE(r.skipped());
    r.holdBack = false;
    // Nothing changed since the last frame, yet this one must draw. The comparison therefore has
    // to be with the picture last drawn, not with the frame before, or the glow's 0.25 would never
    // reach the screen.
    app->Frame(kFrame);
    EXPECT_FALSE(r.skipped()) << "the glow's change is drawn at the next chance";
    app->Frame(kFrame);
    EXPECT_TRUE(r.skipped());

    // The frame before was skipped and nothing has changed since, so only this call can cause the
    // draw.
    r.ForceRedraw();
    app->Frame(kFrame);
    EXPECT_FALSE(r.skipped());
}

}  // namespace
}  // namespace velmora
