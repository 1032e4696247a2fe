#pragma once

#include <string>

#include "engine/core/Event.h"
#include "engine/platform/Application.h"
#include "engine/scene/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace velmora::placeholder {

// Quits on the back key: the only way on from the placeholder.
class QuitOnBack : public Behaviour {
  protected:
    void Awake() override {
        back_ = Application::onBack().Subscribe([] { Application::Quit(); });
    }

  private:
    Subscription back_;
};

inline Node* AddText(Node* parent, std::string name, std::string text, Vec2 centre, Vec2 size,
                     float fontSize, const char* colour, bool bold) {
    Node* n = parent->AddChild(std::move(name));
    n->rect().SetPlaced({0.5f, 0}, centre, size);
    auto* t = n->AddComponent<Text>();
    t->text = std::move(text);
    t->fontSize = fontSize;
    t->bold = bold;
    t->alignment = TextAnchor::MiddleCenter;
    t->color = Color::FromHex(colour);
    t->raycastTarget = false;
    return n;
}

// Shown until the game's own scenes exist: the game's name and an honest word that
// the game room is not ready, in the game's colours.
inline void Build(Node& root) {
    Node* canvas = root.AddChild("Canvas");
    canvas->rect().SetStretch();
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<QuitOnBack>();

    Node* backdrop = canvas->AddChild("Backdrop");
    backdrop->rect().SetStretch();
    backdrop->AddComponent<Image>()->picture = "UI/Backdrop";

    AddText(canvas, "Title", "Velmora", {0, 860}, {680, 140}, 96, "#ff8806", true);
    AddText(canvas, "Tagline", "a word-puzzle game", {0, 770}, {680, 50}, 30, "#f3d9ff", false);

    Node* panel = canvas->AddChild("Panel");
    panel->rect().SetPlaced({0.5f, 0}, {0, 540}, {560, 240});
    panel->AddComponent<Image>()->picture = "UI/PanelRounded";
    AddText(panel, "Loading", "Loading\u2026", {0, 160}, {520, 70}, 44, "#3a1a6e", true);
    AddText(panel, "NotReady", "The game room is not ready yet.", {0, 80}, {520, 50}, 26, "#735a7d",
            false);

    AddText(canvas, "Hint", "Esc quits", {0, 90}, {680, 40}, 22, "#c9b8e8", false);
}

}  // namespace velmora::placeholder
