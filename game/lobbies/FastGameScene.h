#pragma once

#include <string_view>

namespace velmora {

class Node;
class World;

// A scene of the fast game's search alone, until the multiplayer menu holds the
// creator: it opens at once, and the game room follows when the room starts.
namespace FastGameScene {

inline constexpr std::string_view kSceneName = "FastGame";

void Register(World& world);
void Build(Node& root);

}  // namespace FastGameScene
}  // namespace velmora
