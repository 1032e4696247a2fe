#pragma once

#include <functional>

namespace velmora {

class Node;

// Asks before the back key takes the player out of a level: "LEAVE" goes, the close
// button or another back press stays.
namespace LeaveLevelPanel {
inline constexpr const char* kTemplate = "UI_LeaveLevelPanel";
void RegisterTemplate();
// Opens the question over `parent`; `leave` runs when the player confirms.
Node* Open(Node& parent, std::function<void()> leave);
}  // namespace LeaveLevelPanel

}  // namespace velmora
