#pragma once

#include <string_view>

namespace velmora {

class Node;
class World;

// A scene of the fast game's search alone, for programs that play online games without
// the menu (the online tests' clients): it opens at once, and the game room follows
// when the room starts. Players reach the search from the multiplayer page.
namespace FastGameScene {

inline constexpr std::string_view kSceneName = "FastGame";

void Register(World& world);
void Build(Node& root);

}  // namespace FastGameScene
}  // namespace velmora
