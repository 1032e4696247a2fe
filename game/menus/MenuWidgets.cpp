/*
 * Builds small node trees in code: each builder adds a child to the given parent, places it by its
 * centre or stretches it, and hangs the components on it. The caller gets back a raw pointer to
 * the node or to its main component, while the node itself hangs under the parent. Text made by a
 * builder passes through the font fitting at the end, which lowers the size step by step until the
 * measured text fits the node's box, so the box has to be set before the text is measured.
 */
#include "game/menus/MenuWidgets.h"

#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/localization/LanguageController.h"
#include "game/menus/AudioController.h"

namespace velmora::MenuWidgets {

std::string Tr(std::string_view key) {
    return LanguageController::Instance().GetStringWithNewLinesAndSpaces(key);
}

// The backdrop image keeps its raycast target on, unlike labels and pictures, so touches beside
// the card stop here instead of reaching what lies below.
Node* PanelRoot(Node& parent, std::string name, int sortingOrder) {
    Node* root = parent.AddChild(std::move(name));
    root->rect().SetStretch();
    auto* canvas = root->AddComponent<Canvas>();
    // Without the override the order below would have no effect on a canvas nested in another one.
    canvas->overrideSorting = true;
    canvas->sortingOrder = sortingOrder;
    root->AddComponent<GraphicRaycaster>();
    root->AddComponent<CanvasGroup>();
    root->AddComponent<Image>()->color = Color{0.05f, 0.02f, 0.15f, 0.65f};
    return root;
}

Node* Card(Node& parent, std::string name, Vec2 position, Vec2 size, Color color) {
    Node* card = parent.AddChild(std::move(name));
    card->rect().SetPlaced({0.5f, 0.5f}, position, size);
    card->AddComponent<Image>()->color = color;
    return card;
}

Text* Label(Node& parent, std::string name, std::string text, float fontSize, Vec2 position,
            Vec2 box, bool bold) {
    Node* n = parent.AddChild(std::move(name));
    n->rect().SetPlaced({0.5f, 0.5f}, position, box);
    auto* t = n->AddComponent<Text>();
    t->text = std::move(text);
    t->fontSize = fontSize;
    t->bold = bold;
    t->alignment = TextAnchor::MiddleCenter;
    // A label must not take touches, or a tap on a button's caption would hit the text instead of
    // the button under it.
    t->raycastTarget = false;
    // Comes last because the measurement depends on the text, the bold flag and the box set above.
    FitText(*t, fontSize);
    return t;
}

Image* Picture(Node& parent, std::string name, std::string picture, Vec2 position, Vec2 size) {
    Node* n = parent.AddChild(std::move(name));
    n->rect().SetPlaced({0.5f, 0.5f}, position, size);
    auto* image = n->AddComponent<Image>();
    image->picture = std::move(picture);
    image->preserveAspect = true;
    image->raycastTarget = false;
    return image;
}

Button* IconButton(Node& parent, std::string name, std::string picture, Vec2 position, Vec2 size) {
    Node* n = parent.AddChild(std::move(name));
    n->rect().SetPlaced({0.5f, 0.5f}, position, size);
    n->AddComponent<Image>()->picture = std::move(picture);
    auto* button = n->AddComponent<Button>();
    n->AddComponent<PlayButtonSound>();
    return button;
}

Button* TextButton(Node& parent, std::string name, std::string label, Vec2 position, Vec2 size,
                   Color color, float fontSize) {
    Node* n = parent.AddChild(std::move(name));
    n->rect().SetPlaced({0.5f, 0.5f}, position, size);
    auto* image = n->AddComponent<Image>();
    image->picture = "Buttons/button";
    image->color = color;
    auto* button = n->AddComponent<Button>();
    n->AddComponent<PlayButtonSound>();
    // The caption gets a margin of 8 at each side and 4 above and below: a 300 by 104 button
    // leaves it 284 by 96. With an empty label there is no "Text" child, so code that looks one up
    // must expect null.
    if (!label.empty())
        Label(*n, "Text", std::move(label), fontSize, {0, 0}, {size.x - 16, size.y - 8}, true);
    return button;
}

namespace {
Vec2 BoxOf(const Text& text) {
    const Rect r = text.node()->LocalRect();
    return {r.width, r.height};
}
}  // namespace

bool TextFits(const Text& text) {
    const Vec2 box = BoxOf(text);
    // Half a unit of slack absorbs rounding in the measurement: a box 560 wide accepts text up to
    // 560.5.
    return text.preferredWidth() <= box.x + 0.5f && text.preferredHeight() <= box.y + 0.5f;
}

void FitText(Text& text, float maxSize, float minSize) {
    // Starts again from the largest size on each call, so a shorter text put in after a long one
    // grows back. From 28 the sizes tried are 27, 26 and so on to 20, then 19.5, 19 and down to
    // `minSize`. At `minSize` the loop stops even if the text still overflows.
    text.fontSize = maxSize;
    // Whole points down, then half points: the measurer is the back-end's, so the
    // size found is the one drawn.
    while (text.fontSize > minSize && !TextFits(text))
        text.fontSize -= text.fontSize > 20 ? 1.f : 0.5f;
}

}  // namespace velmora::MenuWidgets
