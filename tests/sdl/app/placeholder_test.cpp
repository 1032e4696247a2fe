#include <gtest/gtest.h>

#include "app/velmora/Placeholder.h"
#include "sdl/SdlTestUtil.h"

namespace velmora {
namespace {

// Until the game room lands the window shows the game's name and says plainly that
// the room is not ready; back quits.
TEST(Placeholder, SaysTheGameRoomIsNotReadyAndQuitsOnBack) {
    auto app = test::OffscreenApp();
    ASSERT_TRUE(app->ok());
    app->world().RegisterScene("Placeholder", placeholder::Build);
    ASSERT_TRUE(app->world().LoadScene("Placeholder"));
    LogCapture log;
    app->Frame(1.0 / 60);
    app->Frame(1.0 / 60);
    std::vector<std::string> shown;
    for (auto* t : app->world().FindComponents<Text>())
        shown.push_back(t->text);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "The game room is not ready yet."),
              shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Velmora"), shown.end());
    EXPECT_EQ(app->renderer().stats().placeholders, 0u) << "its pictures are shipped";
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0);
    EXPECT_TRUE(test::MatchesReference(*app, "placeholder"));

    SDL_Event esc{};
    esc.type = SDL_KEYDOWN;
    esc.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    app->HandleEvent(esc);
    app->Frame(1.0 / 60);
    app->Frame(1.0 / 60);
    EXPECT_FALSE(app->running());
}

}  // namespace
}  // namespace velmora
