/*
 * Feeds hand-made SDL events to an SdlApp and checks the clicks, back presses, typed text, pauses
 * and quits that come out. The helpers build zeroed events with just the fields a case needs.
 * HandleEvent takes them in, and clicks, back presses, text and quits take effect in the next
 * Frame call, so the order of the two calls matters in each test. Pausing and muting are the
 * exception: they already show when HandleEvent returns. The layout is 720 × 1280 units, so on a
 * 360 × 640 app one pixel is two units.
 */
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "sdl/SdlTestUtil.h"

// The loop and its input, driven with synthetic SDL events and measured frame
// times: no window, no clock.
namespace velmora {
namespace {

// Only the scancode is filled in and keysym.sym stays 0, so these tests hold as long as the app
// picks keys by scancode.
SDL_Event Key(SDL_Scancode sc, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = sc;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}
SDL_Event Window(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = id;
    return e;
}
// SDL_Event is a union, so the position goes into the member that belongs to the type: motion for
// a move, button for a press or release. Passing SDL_TOUCH_MOUSEID as `which` makes it the mouse
// event SDL derives from a touch.
SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.which = which;
    } else {
        e.button.x = x;
        e.button.y = y;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.which = which;
    }
    return e;
}
// SDL gives finger positions as fractions of the window: 0.5, 0.5 on 360 × 640 pixels is pixel
// 180, 320, the middle of a button centred at layout 360, 640.
SDL_Event Finger(Uint32 type, float x, float y, SDL_FingerID id = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.fingerId = id;
    e.tfinger.touchId = 1;
    return e;
}

constexpr double kFrame = 1.0 / 60;

// A button that counts its own clicks. The callback holds `this`, so an instance must stay where
// it was built, and it is declared after the app so that the subscription ends before the app
// goes.
struct Counted {
    explicit Counted(SdlApp& app, Vec2 centre = {360, 640}) {
        Node* canvas = test::ScreenCanvas(app.world());
        button =
            test::AddImage(canvas, "Button", centre, {200, 100})->node()->AddComponent<Button>();
        sub = button->onClick.Subscribe([this] { ++clicks; });
    }
    Button* button;
    int clicks = 0;
    Subscription sub;
};

TEST(SdlWindow, TheFirstWindowIsAsTallAsTheScreenAllows) {
    // `frame` is the height lost to decoration: 1040 - 37 leaves 1003, and 1003 × 9 / 16 = 564.2
    // is cut to 564. Where the width decides, the height follows from it: 300 × 16 / 9 = 533.3
    // gives 533.
    struct Case {
        int usableW, usableH, frame, width, height;
    } cases[] = {
        {1280, 720, 0, 405, 720},     // a landscape screen without decoration
        {1920, 1040, 37, 564, 1003},  // a desktop with a title bar
        {2560, 1600, 30, 720, 1280},  // never more than the reference layout
        {300, 1000, 0, 300, 533},     // a narrow screen: the width decides
    };
    for (const Case& c : cases) {
        const WindowSize size = FirstWindowSize(c.usableW, c.usableH, c.frame);
        EXPECT_EQ(size.width, c.width) << c.usableW << "x" << c.usableH;
        EXPECT_EQ(size.height, c.height) << c.usableW << "x" << c.usableH;
    }
}

TEST(SdlInput, AMouseClickIsOneClickAtTheLetterboxedPoint) {
    // 400 × 640 pixels: the layout is half size with 20-pixel bars at the sides.
    auto app = test::OffscreenApp(400, 640);
    ASSERT_TRUE(app->ok());
    Counted b(*app);
    app->Frame(kFrame);
    // The button spans layout x 260..460, y 590..690: pixels x 150..250, y 295..345.
    app->HandleEvent(Mouse(SDL_MOUSEBUTTONDOWN, 200, 320));
    app->Frame(kFrame);
    app->HandleEvent(Mouse(SDL_MOUSEBUTTONUP, 200, 320));
    app->Frame(kFrame);
    EXPECT_EQ(b.clicks, 1);
    EXPECT_FALSE(EventSystem::Current()->touchInput) << "a mouse hovers";

    // Just outside the button, on either side of its left edge.
    app->HandleEvent(Mouse(SDL_MOUSEBUTTONDOWN, 147, 320));
    // Pixel 147 is layout (147 - 20) × 2 = 254, 6 units left of the button's edge at 260.
    app->HandleEvent(Mouse(SDL_MOUSEBUTTONUP, 147, 320));
    app->Frame(kFrame);
    EXPECT_EQ(b.clicks, 1);
    app->HandleEvent(Mouse(SDL_MOUSEBUTTONDOWN, 153, 320));
    // Pixel 153 is layout 266, 6 units inside. Press and release both arrive before a single
    // frame, and the click must still not be lost.
    app->HandleEvent(Mouse(SDL_MOUSEBUTTONUP, 153, 320));
    app->Frame(kFrame);
    EXPECT_EQ(b.clicks, 2);
}

TEST(SdlInput, ATouchAndItsSyntheticMouseEventsPressOnce) {
    auto app = test::OffscreenApp(360, 640);
    ASSERT_TRUE(app->ok());
    Counted b(*app);
    app->Frame(kFrame);
    // SDL reports a tap as a finger and again as a mouse marked SDL_TOUCH_MOUSEID.
    app->HandleEvent(Finger(SDL_FINGERDOWN, 0.5f, 0.5f));
    // Dropping this copy keeps the tap at one click and leaves touchInput true.
    app->HandleEvent(Mouse(SDL_MOUSEBUTTONDOWN, 180, 320, SDL_TOUCH_MOUSEID));
    app->Frame(kFrame);
    EXPECT_TRUE(EventSystem::Current()->pointer().pressed);
    EXPECT_TRUE(EventSystem::Current()->touchInput);
    app->HandleEvent(Mouse(SDL_MOUSEMOTION, 181, 321, SDL_TOUCH_MOUSEID));
    app->HandleEvent(Finger(SDL_FINGERUP, 0.5f, 0.5f));
    app->HandleEvent(Mouse(SDL_MOUSEBUTTONUP, 180, 320, SDL_TOUCH_MOUSEID));
    app->Frame(kFrame);
    EXPECT_EQ(b.clicks, 1);

    // A second finger while the first is down is not a second pointer.
    app->HandleEvent(Finger(SDL_FINGERDOWN, 0.5f, 0.5f, 7));
    // Finger 8 lands at pixel 36, 64, away from the button. Its release must not end the press,
    // because the pointer belongs to finger 7 until that one lifts.
    app->HandleEvent(Finger(SDL_FINGERDOWN, 0.1f, 0.1f, 8));
    app->HandleEvent(Finger(SDL_FINGERUP, 0.1f, 0.1f, 8));
    app->Frame(kFrame);
    EXPECT_TRUE(EventSystem::Current()->pointer().pressed) << "the first finger still holds";
    app->HandleEvent(Finger(SDL_FINGERUP, 0.5f, 0.5f, 7));
    app->Frame(kFrame);
    EXPECT_EQ(b.clicks, 2);
}

TEST(SdlInput, EscapeAndTheSystemBackKeyAreOneBackPressEach) {
    auto app = test::OffscreenApp();
    ASSERT_TRUE(app->ok());
    int backs = 0;
    bool sawKeyDown = false;
    auto sub = Application::onBack().Subscribe([&] {
        ++backs;
        // Read inside the callback, since a listener may ask for the key state while it handles
        // the press: the flag has to be set before onBack is raised.
        sawKeyDown = Application::BackKeyDown();
    });
    app->Frame(kFrame);
    app->HandleEvent(Key(SDL_SCANCODE_ESCAPE));
    app->HandleEvent(Key(SDL_SCANCODE_ESCAPE, true));  // held: key repeat is not a press
    EXPECT_EQ(backs, 0) << "delivered inside the next frame, not from the event handler";
    app->Frame(kFrame);
    EXPECT_EQ(backs, 1);
    EXPECT_TRUE(sawKeyDown);
    EXPECT_TRUE(Application::BackKeyDown());
    app->Frame(kFrame);
    EXPECT_FALSE(Application::BackKeyDown()) << "only in the frame it went down";
    app->HandleEvent(Key(SDL_SCANCODE_AC_BACK));
    app->Frame(kFrame);
    EXPECT_EQ(backs, 2);
}

TEST(SdlLoop, LosingFocusPausesAndTheFirstFrameBackIsClamped) {
    auto app = test::OffscreenApp();
    ASSERT_TRUE(app->ok());
    std::vector<bool> focus;
    auto sub = Application::onFocus().Subscribe([&](bool f) { focus.push_back(f); });
    app->Frame(kFrame);
    app->Frame(kFrame);
    double before = Time::time();

    app->HandleEvent(Window(SDL_WINDOWEVENT_FOCUS_LOST));
    app->HandleEvent(Window(SDL_WINDOWEVENT_MINIMIZED));  // platforms say it twice
    EXPECT_TRUE(app->paused());
    // This frame still steps the world, so that listeners get the focus change. That is why the
    // time below is one kFrame past `before`, and why the frame count is taken only afterwards.
    app->Frame(kFrame);  // the world hears of it
    // Two window events, one notification: the second finds the app already paused.
    EXPECT_EQ(focus, std::vector<bool>{false});
    std::int64_t frames = app->steppedFrames();
    double paused = Time::time();
    EXPECT_NEAR(paused, before + kFrame, 1e-9);
    // Thirty seconds go by in all, and neither the step count nor the game time may move.
    for (int i = 0; i < 10; ++i)
        app->Frame(3.0);
    EXPECT_EQ(app->steppedFrames(), frames) << "nothing moves in the background";
    EXPECT_EQ(Time::time(), paused);

    app->HandleEvent(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_FALSE(app->paused());
    // The 45 s are cut to one kFrame. Without that, each timer and animation in the world would
    // leap ahead by the length of the pause.
    app->Frame(45.0);  // the clock says 45 s went by
    EXPECT_EQ(focus, (std::vector<bool>{false, true}));
    EXPECT_NEAR(Time::unscaledDeltaTimeD(), kFrame, 1e-9) << "no timer jumps on resume";
    EXPECT_NEAR(Time::time(), paused + kFrame, 1e-9);
    // 0.02 differs from kFrame on purpose: a clamp still in force would show up as 1/60.
    app->Frame(0.02);
    EXPECT_NEAR(Time::unscaledDeltaTimeD(), 0.02, 1e-9) << "only the first frame is clamped";
}

TEST(SdlLoop, LosingFocusMutesTheSound) {
    auto app = test::OffscreenApp(360, 640, /*audio=*/true);
    ASSERT_TRUE(app->ok());
    ASSERT_NE(app->audio(), nullptr);
    EXPECT_EQ(AudioMixer::Instance().device(), app->audio());
    // No Frame call follows, so the mute has to happen in HandleEvent itself. A paused app must
    // not depend on a later step to fall silent.
    app->HandleEvent(Window(SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_TRUE(app->audio()->muted());
    app->HandleEvent(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_FALSE(app->audio()->muted());
}

TEST(SdlLoop, ClosingTheWindowOrAskingToQuitEndsAfterTheWorldHeardIt) {
    for (bool fromGame : {false, true}) {
        SCOPED_TRACE(fromGame ? "Application::Quit" : "window closed");
        auto app = test::OffscreenApp();
        ASSERT_TRUE(app->ok());
        int quits = 0;
        auto sub = Application::onQuit().Subscribe([&] { ++quits; });
        app->Frame(kFrame);
        if (fromGame) {
            Application::Quit();
            // A quit asked for by the game takes one frame more than a closed window: this frame
            // leaves the app running, and the next one tells the listeners and ends it.
            app->Frame(kFrame);  // the frame in which the game asked
        } else {
            SDL_Event e{};
            e.type = SDL_QUIT;
            app->HandleEvent(e);
        }
        // Still running here on both paths, which leaves the world one more frame to hear onQuit,
        // for instance to save.
        EXPECT_TRUE(app->running());
        app->Frame(kFrame);
        EXPECT_EQ(quits, 1);
        EXPECT_FALSE(app->running());
    }
}

TEST(SdlInput, TypedTextAndKeysReachTheFocusedField) {
    auto app = test::OffscreenApp();
    ASSERT_TRUE(app->ok());
    Node* canvas = test::ScreenCanvas(app->world());
    Node* n = test::Placed(canvas, "Nick", {360, 640}, {400, 80});
    n->AddComponent<Image>();
    auto* field = n->AddComponent<InputField>();
    std::string ended;
    auto sub = field->onEndEdit.Subscribe([&](const std::string& t) { ended = t; });
    app->Frame(kFrame);
    EventSystem::Current()->SetFocus(field);
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The event holds its text in a small fixed array, so snprintf bounds the copy. "Zoś" is three
    // characters but four bytes in UTF-8.
    std::snprintf(e.text.text, sizeof e.text.text, "%s", "Zoś");
    app->HandleEvent(e);
    // The same event is filled again before any frame has run, so the app has to copy the text out
    // in HandleEvent. Keeping a pointer to it would yield "ka" twice.
    std::snprintf(e.text.text, sizeof e.text.text, "%s", "ka");
    app->HandleEvent(e);
    app->Frame(kFrame);
    EXPECT_EQ(field->text(), "Zośka");
    app->HandleEvent(Key(SDL_SCANCODE_BACKSPACE));
    // Unlike the back key, a repeat counts here: the two events take off "a" and then "k".
    app->HandleEvent(Key(SDL_SCANCODE_BACKSPACE, true));  // held backspace repeats
    app->Frame(kFrame);
    EXPECT_EQ(field->text(), "Zoś");
    app->HandleEvent(Key(SDL_SCANCODE_RETURN));
    app->Frame(kFrame);
    EXPECT_EQ(ended, "Zoś");
}

}  // namespace
}  // namespace velmora
