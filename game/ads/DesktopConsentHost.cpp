/*
 * Asks the player for consent to ads in a dialog built in code, and answers consent queries from
 * the one value saved under kAnswerKey. The host opens ConsentPanel; the panel's buttons write the
 * answer to Settings, and GetStatus and PersonalisedAdsAllowed read it back from there, so the two
 * classes share no other state. Install has to run before this host can be reached through
 * ConsentHosts.
 */
#include "game/ads/DesktopConsentHost.h"

#include "engine/core/Log.h"
#include "engine/io/Settings.h"
#include "engine/platform/OpenUrl.h"
#include "engine/scene/Templates.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/ads/EU_consent.h"
#include "game/localization/LanguageController.h"

namespace velmora {
namespace {

Text* AddText(Node& parent, const char* name, Vec2 position, Vec2 size, float fontSize,
              const char* key) {
    Node* n = parent.AddChild(name);
    n->rect().SetPlaced({0.5f, 0.5f}, position, size);
    auto* text = n->AddComponent<Text>();
    text->fontSize = fontSize;
    text->alignment = TextAnchor::MiddleCenter;
    // Labels let presses through to the button picture beneath them.
    text->raycastTarget = false;
    text->text = LanguageController::Instance().GetStringWithNewLinesAndSpaces(key);
    return text;
}

Node* AddButton(Node& parent, const char* name, Vec2 position, Vec2 size, const char* picture,
                const char* key, float fontSize) {
    Node* n = parent.AddChild(name);
    n->rect().SetPlaced({0.5f, 0.5f}, position, size);
    n->AddComponent<Image>()->picture = picture;
    n->AddComponent<Button>();
    // The label is inset by 24 across and 16 down in total: a 440 × 96 button gets a 416 × 80 text
    // box.
    Text* label = AddText(*n, "Text", {0, 2}, {size.x - 24, size.y - 16}, fontSize, key);
    label->bold = true;
    return n;
}

}  // namespace

void DesktopConsentHost::ShowConsentFirstTime() {
    // Unlike in RequestConsent, an earlier answer of either kind keeps the dialog closed.
    if (Settings::GetInt(kAnswerKey) == None)
        ConsentPanel::Open();
}

void DesktopConsentHost::RequestConsent() {
    ConsentPanel::Open();
}

std::int32_t DesktopConsentHost::GetStatus() {
    // Declining also counts as OBTAINED, since the status says only that the player has answered;
    // None or an unknown stored value gives REQUIRED.
    const int answer = Settings::GetInt(kAnswerKey);
    return static_cast<std::int32_t>(answer == Accepted || answer == Declined
                                         ? ConsentStatus::OBTAINED
                                         : ConsentStatus::REQUIRED);
}

void DesktopConsentHost::Install() {
    // Static because ConsentHosts is given its bare address, which must stay valid for later
    // calls.
    static DesktopConsentHost host;
    ConsentHosts::Set(&host);
}

bool DesktopConsentHost::PersonalisedAdsAllowed() {
    // False for an unanswered dialog as well as a declined one.
    return Settings::GetInt(kAnswerKey) == Accepted;
}

// ---------------------------------------------------------------------------------

Node* ConsentPanel::Build(Node& parent) {
    Node* n = parent.AddChild(kTemplateName);
    n->rect().SetStretch();
    auto* canvas = n->AddComponent<Canvas>();
    canvas->overrideSorting = true;
    canvas->sortingOrder = 900;
    n->AddComponent<GraphicRaycaster>();
    n->AddComponent<CanvasGroup>();
    n->AddComponent<Image>()->color = Color::FromHex("#0b0620d8");

    // Positions count from the centre of the 640 × 720 dialog with y upwards: its edges are at 360
    // and -360, so the title at 280 sits near the top and the link at -306 near the bottom.
    Node* panel = n->AddChild("Dialog");
    panel->rect().SetPlaced({0.5f, 0.5f}, {0, 0}, {640, 720});
    panel->AddComponent<Image>()->picture = "Ads/consent_panel";
    Text* title = AddText(*panel, "Title", {0, 280}, {560, 70}, 36, "consent_title");
    title->bold = true;
    title->color = Color::FromHex("#ffd36b");
    AddText(*panel, "Body", {0, 70}, {580, 300}, 25, "consent_text");
    AddButton(*panel, "AcceptButton", {0, -140}, {440, 96}, "Ads/consent_button_accept",
              "consent_accept", 30);
    AddButton(*panel, "DeclineButton", {0, -248}, {440, 80}, "Ads/consent_button_decline",
              "consent_decline", 26);
    Node* privacy = panel->AddChild("PrivacyLink");
    privacy->rect().SetPlaced({0.5f, 0.5f}, {0, -306}, {440, 44});
    // The link is its own text, pressed where it is written.
    auto* link = privacy->AddComponent<Text>();
    // AddText is not used here because it turns raycastTarget off, and this node has no picture to
    // take the press instead.
    link->fontSize = 22;
    link->alignment = TextAnchor::MiddleCenter;
    link->color = Color::FromHex("#9fd0ff");
    link->text = LanguageController::Instance().GetStringWithNewLinesAndSpaces("consent_privacy");
    privacy->AddComponent<Button>();
    // Added last, so the buttons already exist when Awake looks them up by path.
    n->AddComponent<ConsentPanel>();
    return n;
}

ConsentPanel* ConsentPanel::Open() {
    World* world = World::Current();
    if (!world)
        return nullptr;
    // A second call returns the dialog already open, but a panel marked for destruction is passed
    // over and a new one built.
    if (auto* open = world->FindComponent<ConsentPanel>(); open && !open->destroyPending())
        return open;
    if (!Templates::Has(kTemplateName))
        Templates::Register(kTemplateName, &ConsentPanel::Build);
    // On the persistent root: the dialog stays while the loading scene gives way.
    Node* n = Templates::Create(kTemplateName, world->persistentRoot());
    return n ? n->GetComponent<ConsentPanel>() : nullptr;
}

Node* ConsentPanel::CreateOptionsButton(Node& parent, Vec2 anchor, Vec2 position) {
    Node* button = AddButton(parent, "ConsentButton", position, {400, 80},
                             "Ads/consent_button_decline", "consent_options_button", 26);
    // AddButton anchors to the parent's centre; this moves both anchors to the caller's point.
    button->rect().anchorMin = button->rect().anchorMax = anchor;
    if (auto* b = button->GetComponent<Button>())
        // The button lives with its screen; the call reaches only run-wide services.
        button->AddComponent<ConsentOptionsButton>()->Listen(b->onClick,
                                                             [] { EU_consent::ReopenConsent(); });
    return button;
}

void ConsentPanel::Awake() {
    auto hook = [this](const char* path, void (ConsentPanel::*fn)()) {
        if (Node* b = node()->Find(path))
            if (auto* button = b->GetComponent<Button>())
                Listen(button->onClick, [this, fn] { (this->*fn)(); });
    };
    hook("Dialog/AcceptButton", &ConsentPanel::OnAccept);
    hook("Dialog/DeclineButton", &ConsentPanel::OnDecline);
    hook("Dialog/PrivacyLink", &ConsentPanel::OnPrivacy);
}

void ConsentPanel::OnEnable() {
    // Without a stored answer the back action cannot close the dialog, so the first time the
    // player has to choose; when it is reopened later, back closes it and the old answer stands.
    if (Settings::GetInt(DesktopConsentHost::kAnswerKey) == DesktopConsentHost::None)
        return;
    if (BackManager* back = BackManager::Instance())
        back->RegisterObject(this);
}

void ConsentPanel::OnDisable() {
    if (BackManager* back = BackManager::Existing())
        back->UnregisterObject(this);
}

void ConsentPanel::OnBackAction() {
    Destroy(node());
}

void ConsentPanel::Answer(int answer) {
    Log::Info(answer == DesktopConsentHost::Accepted ? "Consent: accepted" : "Consent: declined");
    Settings::SetInt(DesktopConsentHost::kAnswerKey, answer);
    Settings::Flush();
    Destroy(node());
}

void ConsentPanel::OnAccept() {
    Answer(DesktopConsentHost::Accepted);
}
void ConsentPanel::OnDecline() {
    Answer(DesktopConsentHost::Declined);
}
void ConsentPanel::OnPrivacy() {
    UrlOpener::Open(EU_consent::PrivacyPolicyLink());
}

}  // namespace velmora
