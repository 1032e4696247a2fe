#include <cstdio>

#include "engine/scene/World.h"

// The game window comes with the SDL back-end. Until a scene is registered there is
// nothing to show, and we say so rather than open an empty window.
int main() {
    velmora::World world;
    if (!world.HasScene("LoadingScene") && !world.HasScene("GameRoom")) {
        std::fprintf(stderr, "velmora: no scene is registered yet; nothing to run.\n");
        return 1;
    }
    return 0;
}
