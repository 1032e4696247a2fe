// Keys that no input field takes go to the screen's key listeners, and the window
// turns typed text on while anybody listens, not only for a focused field.
#include <gtest/gtest.h>

#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "sdl/SdlTestUtil.h"

namespace velmora {
namespace {

// Text longer than the event's fixed array is cut by snprintf, so keep the strings short. Within
// this file the name Text means this function, not the UI component.
SDL_Event Text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
    return e;
}
SDL_Event Key(SDL_Scancode sc) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = sc;
    return e;
}

TEST(SdlKeys, KeysWithoutAFocusedFieldReachTheListeners) {
    auto app = test::OffscreenApp();
    ASSERT_TRUE(app->ok());
    app->Frame(1.0 / 60);
    EventSystem* es = EventSystem::Current();
    std::vector<std::string> seen;
    // Each key is written down as a word, so one comparison checks both kind and order. Whatever
    // is neither text nor backspace is noted as "enter".
    Subscription keys = es->onKey.Subscribe([&](const KeyInput& k) {
        seen.push_back(k.kind == KeyInput::Kind::Text        ? "text " + k.text
                       : k.kind == KeyInput::Kind::Backspace ? "backspace"
                                                             : "enter");
    });
    app->HandleEvent(Text("ą"));
    app->HandleEvent(Text(" "));
    app->HandleEvent(Key(SDL_SCANCODE_BACKSPACE));
    // The keypad's Enter must arrive as the same kind as the main one.
    app->HandleEvent(Key(SDL_SCANCODE_KP_ENTER));
    app->Frame(1.0 / 60);
    EXPECT_EQ(seen, (std::vector<std::string>{"text ą", "text  ", "backspace", "enter"}));

    // A focused field takes them first.
    Node* n = test::Placed(test::ScreenCanvas(app->world()), "Nick", {360, 640}, {400, 80});
    n->AddComponent<Image>();
    auto* field = n->AddComponent<InputField>();
    app->Frame(1.0 / 60);
    es->SetFocus(field);
    // The listener stays subscribed, so an empty list afterwards shows that the field kept the key
    // to itself.
    seen.clear();
    app->HandleEvent(Text("ż"));
    app->Frame(1.0 / 60);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(field->text(), "ż");
}

TEST(SdlKeys, TheWindowTakesTypedTextWhileTheScreenListens) {
    test::UseDummyDrivers();
    SdlAppOptions options;
    options.width = 180;
    options.height = 320;
    options.audio = false;
    options.vsync = false;
    // Built without the offscreen option, because the test asks SDL itself whether text input is
    // on for the window.
    SdlApp app(options);
    ASSERT_TRUE(app.ok()) << SDL_GetError();
    app.Frame(1.0 / 60);
    EXPECT_FALSE(SDL_IsTextInputActive());
    {
        // The subscription lives only for this block. The app looks for listeners once a frame, so
        // a Frame call is needed after subscribing and again after the block ends before SDL's
        // state follows.
        Subscription keys = EventSystem::Current()->onKey.Subscribe([](const KeyInput&) {});
        app.Frame(1.0 / 60);
        EXPECT_TRUE(SDL_IsTextInputActive());
    }
    app.Frame(1.0 / 60);
    EXPECT_FALSE(SDL_IsTextInputActive());
}

}  // namespace
}  // namespace velmora
