/*
 * Builds the two network-problem dialogs in code and opens them through named templates. Opening
 * registers the templates if needed, then creates a panel, whose manager component looks for
 * another live copy and destroys its own node if it finds one. The opener therefore checks the new
 * node before handing over the continuation. The choice between the two dialogs rests on the
 * device's reachability at the moment of the call.
 */
#include "game/server_client/NetworkProblemPanels.h"

#include "engine/platform/NetworkReachability.h"
#include "engine/scene/Templates.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/startup/CenterPanelManager.h"

namespace velmora {
namespace {

// True when another live copy of T exists besides `self`.
template <typename T>
bool AnotherCopyAlive(const T* self) {
    // A node outside any world has nothing to compare with, so it counts as the sole copy.
    World* world = self->node()->world();
    if (!world)
        return false;
    // Copies already being destroyed are passed over, so a panel on its way out does not block its
    // successor.
    for (T* other : world->FindComponents<T>())
        if (other != self && !other->destroyed() && !other->node()->destroyPending())
            return true;
    return false;
}

Node* AddText(Node& parent, const char* name, const char* text, float size, Vec2 pos, Vec2 box) {
    Node* n = parent.AddChild(name);
    n->rect().SetPlaced({0.5f, 0.5f}, pos, box);
    auto* t = n->AddComponent<Text>();
    t->bestFit = true;
    t->text = text;
    t->fontSize = size;
    t->alignment = TextAnchor::MiddleCenter;
    // The text must not catch touches, or a label would take those meant for the button beneath
    // it.
    t->raycastTarget = false;
    return n;
}

Node* AddButton(Node& parent, const char* name, const char* label, Vec2 pos, Vec2 size,
                Color color) {
    Node* n = parent.AddChild(name);
    n->rect().SetPlaced({0.5f, 0.5f}, pos, size);
    auto* image = n->AddComponent<Image>();
    image->color = color;
    n->AddComponent<Button>();
    // An empty label adds no text node; the pointer itself must not be null, as its first
    // character is read.
    if (label[0])
        AddText(*n, "Label", label, 30, {0, 0}, size);
    return n;
}

// A dimmed full-screen backdrop that swallows touches, a rounded card in the middle
// with a title, a message, the accept button and a small close button.
template <typename Manager>
Node* BuildPanel(Node& parent, const char* name, const char* title, const char* message) {
    Node* root = parent.AddChild(name);
    root->rect().SetStretch();
    auto* canvas = root->AddComponent<Canvas>();
    canvas->overrideSorting = true;
    // With its own sorting switched on, the panel draws above canvases of a lower order than 100.
    canvas->sortingOrder = 100;
    root->AddComponent<GraphicRaycaster>();
    root->AddComponent<CanvasGroup>();
    auto* shade = root->AddComponent<Image>();
    shade->color = Color{0.05f, 0.02f, 0.15f, 0.6f};

    Node* card = root->AddChild("Panel");
    card->rect().SetPlaced({0.5f, 0.5f}, {0, 0}, {600, 420});
    card->AddComponent<Image>()->color = Color{0.23f, 0.12f, 0.45f, 1};
    AddText(*card, "Title", title, 40, {0, 130}, {540, 70});
    AddText(*card, "Message", message, 28, {0, 20}, {540, 140});
    AddButton(*card, "OkButton", "OK", {0, -130}, {240, 88}, Color{1.f, 0.533f, 0.024f, 1});
    // The card reaches 300 by 210 from its centre; this button ends at 260 + 32 = 292 and 170 + 32
    // = 202, leaving 8 units to both edges.
    AddButton(*card, "CloseButton", "X", {260, 170}, {64, 64}, Color{0.976f, 0.243f, 0.42f, 1});

    // Comes before the Manager because NoInternetPanelManager::Awake looks this component up on
    // the same node.
    root->AddComponent<CenterPanelManager>();
    root->AddComponent<Manager>();
    return root;
}

CenterPanelManager* Open(const char* templateName, Node& parent,
                         std::function<void()> continuation) {
    NetworkProblemPanels::RegisterTemplates();
    Node* panel = Templates::Create(templateName, parent);
    // A duplicate has marked its node for destruction by now. Its continuation is dropped, and the
    // panel already showing keeps its own.
    if (!panel || panel->destroyPending())
        return nullptr;
    auto* manager = panel->GetComponent<CenterPanelManager>();
    if (manager)
        manager->Setup(std::move(continuation));
    return manager;
}

}  // namespace

void NoInternetPanelManager::Awake() {
    if (AnotherCopyAlive(this)) {
        // Returning here keeps a doomed copy from installing an accept action.
        Destroy(node());
        return;
    }
    // Accepting also clears the waiting panels; the server-problem panel sets no such action.
    if (auto* panel = node()->GetComponent<CenterPanelManager>())
        panel->SetOnOkButtonAction([] { WaitingPanel::RemoveAll(); });
}

void ServerProblemPanelManager::Awake() {
    if (AnotherCopyAlive(this))
        Destroy(node());
}

namespace NetworkProblemPanels {

void RegisterTemplates() {
    // Each template is tested separately, so one registered elsewhere beforehand is kept and the
    // other still gets added.
    if (!Templates::Has(NoInternetPanelManager::kTemplate))
        Templates::Register(NoInternetPanelManager::kTemplate, [](Node& parent) {
            return BuildPanel<NoInternetPanelManager>(
                parent, NoInternetPanelManager::kTemplate, "No connection",
                "Your device is offline.\nConnect to the internet and try again.");
        });
    if (!Templates::Has(ServerProblemPanelManager::kTemplate))
        Templates::Register(ServerProblemPanelManager::kTemplate, [](Node& parent) {
            return BuildPanel<ServerProblemPanelManager>(
                parent, ServerProblemPanelManager::kTemplate, "Server problem",
                "We could not reach the game server.\nPlease try again in a moment.");
        });
}

CenterPanelManager* Show(Node& parent, std::function<void()> continuation) {
    // Reachability is read once, when opening; a panel already up does not change if the network
    // comes back.
    if (DeviceNetworkReachability() == NetworkReachability::NotReachable)
        return ShowNoInternet(parent, std::move(continuation));
    return ShowServerProblem(parent, std::move(continuation));
}

CenterPanelManager* ShowNoInternet(Node& parent, std::function<void()> continuation) {
    return Open(NoInternetPanelManager::kTemplate, parent, std::move(continuation));
}

CenterPanelManager* ShowServerProblem(Node& parent, std::function<void()> continuation) {
    return Open(ServerProblemPanelManager::kTemplate, parent, std::move(continuation));
}

}  // namespace NetworkProblemPanels
}  // namespace velmora
