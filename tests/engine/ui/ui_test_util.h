#pragma once

#include <string>

#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "support/TestApp.h"

namespace velmora::test {

// A node centred at `centre` (from the parent's lower-left corner) with an image that
// catches touches.
inline Node* Box(Node* parent, std::string name, Vec2 centre, Vec2 size) {
    Node* n = parent->AddChild(std::move(name));
    n->rect().SetPlaced({0, 0}, centre, size);
    n->AddComponent<Image>();
    return n;
}

// A full-screen canvas under the scene root.
inline Node* ScreenCanvas(TestApp& app, std::string name = "Canvas") {
    Node* c = app.root().AddChild(std::move(name));
    c->rect().SetStretch();
    c->AddComponent<Canvas>();
    return c;
}

}  // namespace velmora::test
