#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/ui/Graphic.h"

namespace velmora {

class Node;

// Small builders the lobby panels share: a text in a box, a picture, a button with a
// picture and a label, and a panel root with its own canvas over the menu.
namespace LobbyWidgets {

Node* AddText(Node& parent, const std::string& name, const std::string& text, float size, Vec2 pos,
              Vec2 box, TextAnchor alignment = TextAnchor::MiddleCenter,
              Color color = Color{1, 1, 1, 1});
Node* AddImage(Node& parent, const std::string& name, const std::string& picture, Vec2 pos,
               Vec2 size);
Node* AddButton(Node& parent, const std::string& name, const std::string& picture,
                const std::string& label, Vec2 pos, Vec2 size, float fontSize = 34);
// A full-screen root with a canvas at `sortingOrder`, a raycaster, a group and a shade
// that takes the touches meant for what lies below.
Node* AddPanelRoot(Node& parent, const std::string& name, int sortingOrder);

}  // namespace LobbyWidgets
}  // namespace velmora
