/*
 * Adds ready-made text, picture, button and panel nodes under a given parent. Each builder names
 * its child, places or stretches it, attaches the components and returns the node, so the caller
 * can look it up by name or go on configuring it.
 */
#include "game/lobbies/LobbyWidgets.h"

#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"

namespace velmora::LobbyWidgets {

Node* AddText(Node& parent, const std::string& name, const std::string& text, float size, Vec2 pos,
              Vec2 box, TextAnchor alignment, Color color) {
    Node* n = parent.AddChild(name);
    n->rect().SetPlaced({0.5f, 0.5f}, pos, box);
    auto* t = n->AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->alignment = alignment;
    t->color = color;
    // Text lets touches through; otherwise a label would catch those meant for the button beneath
    // it.
    t->raycastTarget = false;
    return n;
}

Node* AddImage(Node& parent, const std::string& name, const std::string& picture, Vec2 pos,
               Vec2 size) {
    Node* n = parent.AddChild(name);
    n->rect().SetPlaced({0.5f, 0.5f}, pos, size);
    auto* image = n->AddComponent<Image>();
    image->picture = picture;
    image->raycastTarget = false;
    return n;
}

Node* AddButton(Node& parent, const std::string& name, const std::string& picture,
                const std::string& label, Vec2 pos, Vec2 size, float fontSize) {
    Node* n = parent.AddChild(name);
    n->rect().SetPlaced({0.5f, 0.5f}, pos, size);
    auto* image = n->AddComponent<Image>();
    image->picture = picture;
    n->AddComponent<Button>();
    // An empty label adds no child, so code looking for "Label" must allow for null. The text box
    // is 24 narrower and 16 lower than the button: 320 by 112 leaves 296 by 96.
    if (!label.empty())
        AddText(*n, "Label", label, fontSize, {0, 4}, {size.x - 24, size.y - 16});
    return n;
}

Node* AddPanelRoot(Node& parent, const std::string& name, int sortingOrder) {
    Node* root = parent.AddChild(name);
    root->rect().SetStretch();
    auto* canvas = root->AddComponent<Canvas>();
    // Without the override the sorting order below would not lift the panel out of its parent's
    // canvas.
    canvas->overrideSorting = true;
    canvas->sortingOrder = sortingOrder;
    root->AddComponent<GraphicRaycaster>();
    root->AddComponent<CanvasGroup>();
    auto* shade = root->AddComponent<Image>();
    shade->color = Color{0.05f, 0.02f, 0.15f, 0.7f};
    return root;
}

}  // namespace velmora::LobbyWidgets
