#include <cstdio>
#include <string>

#include "engine/scene/World.h"

#ifdef VELMORA_HAS_SDL
#include "app/velmora/Placeholder.h"
#include "engine/backend/sdl/App.h"
#endif

namespace {

using velmora::World;

// Every scene of the game, by name. The game's subsystems add theirs here as they
// land ("LoadingScene", "MainMenu", "GameRoom").
void RegisterGameScenes(World& world) {
    (void)world;
}

// Where a run begins: the start-up scene once it exists, else the game room alone.
std::string FirstScene(const World& world) {
    for (const char* name : {"LoadingScene", "GameRoom"})
        if (world.HasScene(name))
            return name;
    return {};
}

}  // namespace

int main() {
#ifdef VELMORA_HAS_SDL
    velmora::SdlApp app;
    if (!app.ok()) {
        std::fprintf(stderr, "velmora: the window cannot be opened (is there a display?).\n");
        return 1;
    }
    RegisterGameScenes(app.world());
    std::string first = FirstScene(app.world());
    if (first.empty()) {
        app.world().RegisterScene("Placeholder", velmora::placeholder::Build);
        first = "Placeholder";
    }
    app.world().LoadScene(first);
    return app.Run();
#else
    // Without the window there is nothing to show until a scene is registered, and we
    // say so rather than pretend.
    velmora::World world;
    RegisterGameScenes(world);
    if (FirstScene(world).empty()) {
        std::fprintf(stderr, "velmora: no scene is registered yet; nothing to run.\n");
        return 1;
    }
    return 0;
#endif
}
