/*
 * Builds the leave question as a template and opens it on demand. Open registers the template if
 * needed, creates the panel under the given parent and passes the leave callback to the panel's
 * CenterPanelManager. The buttons get no handlers here, so the answer is handled by that manager,
 * which the back key also reaches through its close action.
 */
#include "game/game_room_scene/LeaveLevelPanel.h"

#include "engine/scene/Bind.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/localization/LanguageController.h"
#include "game/startup/BackManager.h"
#include "game/startup/CenterPanelManager.h"

namespace velmora {
namespace {

std::string String(const char* key) {
    // Without a language controller the key itself is shown, so the panel still opens with
    // readable labels.
    const LanguageController* language = LanguageController::Current();
    return language ? language->GetStringWithNewLines(key) : std::string(key);
}

Node* AddText(Node& parent, const char* name, const std::string& text, float size, Vec2 pos,
              Vec2 box, bool bold = false) {
    Node* n = parent.AddChild(name);
    n->rect().SetPlaced({0.5f, 0.5f}, pos, box);
    auto* t = n->AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->bold = bold;
    t->alignment = TextAnchor::MiddleCenter;
    // Text must not catch pointer hits: the 280 by 80 label covers nearly all of the 300 by 88
    // button beneath it.
    t->raycastTarget = false;
    return n;
}

Node* Build(Node& parent) {
    Node* root = parent.AddChild(LeaveLevelPanel::kTemplate);
    root->rect().SetStretch();
    auto* canvas = root->AddComponent<Canvas>();
    // The panel is opened under the Panels canvas, which sorts at 30; its own order of 100 puts it
    // above the other panels there.
    canvas->overrideSorting = true;
    canvas->sortingOrder = 100;
    root->AddComponent<GraphicRaycaster>();
    root->AddComponent<CanvasGroup>();
    root->AddComponent<Image>()->color = Color{0.05f, 0.02f, 0.15f, 0.6f};

    Node* card = root->AddChild("Panel");
    card->rect().SetPlaced({0.5f, 0.5f}, {0, 0}, {600, 420});
    card->AddComponent<Image>()->color = Color{0.23f, 0.12f, 0.45f, 1};
    AddText(*card, "Title", String("leave_level_title"), 40, {0, 130}, {540, 70}, true);
    AddText(*card, "Message", String("leave_level_message"), 28, {0, 20}, {540, 140});

    Node* ok = card->AddChild("OkButton");
    ok->rect().SetPlaced({0.5f, 0.5f}, {0, -130}, {300, 88});
    ok->AddComponent<Image>()->color = Color{1.f, 0.533f, 0.024f, 1};
    ok->AddComponent<Button>();
    AddText(*ok, "Label", String("leave_level_ok"), 32, {0, 0}, {280, 80}, true);

    Node* close = card->AddChild("CloseButton");
    // The centre at (260, 170) with half a side of 32 reaches 292 and 202, 8 units inside the
    // card's edges at 300 and 210.
    close->rect().SetPlaced({0.5f, 0.5f}, {260, 170}, {64, 64});
    close->AddComponent<Image>()->picture = "Buttons/close";
    close->AddComponent<Button>();

    auto* manager = root->AddComponent<CenterPanelManager>();
    // Back while the question is up keeps the player in the level.
    auto* back = root->AddComponent<BackActionListener>();
    back->onBackAction.push_back(Bind(manager, &CenterPanelManager::OnCloseButton));
    return root;
}

}  // namespace

namespace LeaveLevelPanel {

void RegisterTemplate() {
    if (!Templates::Has(kTemplate))
        Templates::Register(kTemplate, Build);
}

Node* Open(Node& parent, std::function<void()> leave) {
    RegisterTemplate();
    Node* panel = Templates::Create(kTemplate, parent);
    // The caller's reference stays empty on null, so the next back press tries again.
    if (!panel)
        return nullptr;
    if (auto* manager = panel->GetComponent<CenterPanelManager>())
        manager->Setup(std::move(leave));
    return panel;
}

}  // namespace LeaveLevelPanel

}  // namespace velmora
