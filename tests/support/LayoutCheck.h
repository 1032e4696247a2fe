#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace velmora {
class World;
}

namespace velmora::test {

// What a player would trip over on the screen as it stands this frame, one sentence
// per fault (empty when none):
// - a control the player sees and may press that is not wholly inside the screen;
// - two such controls that overlap (a control inside another counts as one);
// - a text wider or taller than its box, as the installed font metrics measure it
//   after best fit.
// A control is a node with a press or click handler, under groups that are
// interactable and catch touches, with something of it visibly drawn.
std::vector<std::string> CheckLayout(World& world, Rect screen = {0, 0, 720, 1280});

}  // namespace velmora::test
