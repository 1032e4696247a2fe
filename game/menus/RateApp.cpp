/*
 * Builds and runs a fading dialog that sends the player to the store page. Awake wires the buttons
 * and hides the panel, and Start fades it in. Rating, closing and a back press all finish in
 * Close, which fades out and then destroys the node.
 */
#include "game/menus/RateApp.h"

#include "engine/core/Log.h"
#include "engine/io/Settings.h"
#include "engine/platform/OpenUrl.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/menus/MenuWidgets.h"
#include "game/player_state/UserPreferences.h"

namespace velmora {

namespace RateApp {

// The pattern must contain "{0}": the 3 characters found there are replaced by the package, and
// replace would throw if find came back empty-handed.
std::string URL() {
    const std::string host = Settings::GetString("storeHost", "play.google.com");
    const std::string package =
        Settings::GetString("appPackageId", "com.companyname.velmora_tessin");
    std::string path = kPattern;
    path.replace(path.find("{0}"), 3, package);
    return "https://" + host + path;
}

}  // namespace RateApp

void UIRateAppPanel::Awake() {
    ConnectFade({kFadeTime, Ease::Linear, TouchGate::Interactable, false});
    canvasGroup->alpha = 0;
    canvasGroup->interactable = false;
    if (Node* n = node()->Find("Card/RateButton"))
        if (auto* button = n->GetComponent<Button>())
            Listen(button->onClick, [this] { OnRateButtonPressed(); });
    // Both buttons mean the same here: neither touches gameRated. A button missing from the design
    // is skipped.
    for (const char* path : {"Card/CloseButton", "Card/LaterButton"})
        if (Node* n = node()->Find(path))
            if (auto* button = n->GetComponent<Button>())
                Listen(button->onClick, [this] { OnCloseButtonPressed(); });
}

// In the back stack while on screen, so a back press reaches the topmost panel.
void UIRateAppPanel::OnEnable() {
    if (BackManager* back = BackManager::Instance())
        back->RegisterObject(this);
}

void UIRateAppPanel::OnDisable() {
    if (BackManager* back = BackManager::Existing())
        back->UnregisterObject(this);
}

void UIRateAppPanel::Start() {
    Log::Info("Rate app panel shown");
    FadeShow();
}

void UIRateAppPanel::OnRateButtonPressed() {
    // A tap during the fade-out must not save and open the store again. The flag is only tested
    // here and set in Close, which would return early if it were already set.
    if (closing_)
        return;
    // Without preferences nothing is saved, but the store page still opens.
    if (UserPreferences* prefs = UserPreferences::Instance()) {
        prefs->playerData.gameRated = true;
        prefs->Save();
    }
    Log::Info("Rate app: rated; opening the store page");
    UrlOpener::Open(RateApp::URL());
    Close();
}

void UIRateAppPanel::OnCloseButtonPressed() {
    Close();
}

void UIRateAppPanel::Close() {
    if (closing_)
        return;
    closing_ = true;
    // Also when closed while still fading in: the fade-out takes over from there.
    if (!FadeHide([this] { Destroy(node()); })) {
        // Does by hand what a refused FadeHide did not: touches go off at once, and the node is
        // destroyed when the fade ends.
        canvasGroup->interactable = false;
        FadeTo(0, kFadeTime, [this] { Destroy(node()); });
    }
}

namespace RateAppPanel {

void RegisterTemplate() {
    if (Templates::Has(UIRateAppPanel::kTemplate))
        return;
    Templates::Register(UIRateAppPanel::kTemplate, [](Node& parent) {
        using namespace MenuWidgets;
        Node* root = PanelRoot(parent, UIRateAppPanel::kTemplate, 110);
        // Inactive until the component and its buttons are in place, because Awake looks the
        // buttons up by path.
        root->SetActive(false);
        Node* card = Card(*root, "Card", {0, 0}, {620, 520});
        Label(*card, "Title", Tr("rate_title"), 42, {0, 160}, {440, 80}, true);
        Label(*card, "Message", Tr("rate_message"), 30, {0, 60}, {540, 120});
        TextButton(*card, "RateButton", Tr("rate_button"), {0, -80}, {340, 104});
        TextButton(*card, "LaterButton", Tr("rate_later"), {0, -190}, {260, 80}, kCardDark, 28);
        IconButton(*card, "CloseButton", "Buttons/close", {270, 220}, {72, 72});
        root->AddComponent<UIRateAppPanel>();
        root->SetActive(true);
        return root;
    });
}

}  // namespace RateAppPanel
}  // namespace velmora
