#pragma once

namespace velmora {

class World;

// The whole game as the app runs it: the three scenes and the run-wide services.
namespace GameScenes {
// Registers "LoadingScene", "MainMenu" and "GameRoom" on the world.
void RegisterAll(World& world);
// The run-wide services every scene relies on, created now where missing; the
// configuration's creation adds the back-navigation service and the platform
// sign-in facade to its host.
void EnsureServices();
}  // namespace GameScenes

}  // namespace velmora
