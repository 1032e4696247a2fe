/*
 * Builds the options panel as a registered template and runs its sound and music switches and its
 * buttons. OpenOptions registers the template if needed and creates the panel, which fades itself
 * in from Start; ClosePanel fades it out and then destroys its node. Each switch takes its state
 * from the player data and the audio controller at Start and writes back to both on a click. The
 * template and the Awake methods are tied together by node names only, so a renamed node has to be
 * renamed in both places.
 */
#include "game/menus/Options.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/io/Settings.h"
#include "engine/platform/OpenUrl.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/ads/DesktopConsentHost.h"
#include "game/house_ads/HouseAdsViews.h"
#include "game/menus/AudioController.h"
#include "game/menus/AvatarPicker.h"
#include "game/menus/MenuWidgets.h"
#include "game/menus/NickController.h"
#include "game/menus/ProfileView.h"
#include "game/menus/RateApp.h"
#include "game/player_state/Globals.h"
#include "game/player_state/UserPreferences.h"

namespace velmora {
namespace {

// Both links are fallbacks, handed to Settings::GetString as the default for their key.
constexpr const char* kDefaultOtherGame = "https://velmora.example/games";
constexpr const char* kDefaultPrivacy = "https://velmora.example/privacy";

// Gives null both for a path that does not exist and for a node without the component, so callers
// need a single test.
template <typename T>
T* ChildComponent(const Node& parent, std::string_view path) {
    Node* n = parent.Find(path);
    return n ? n->GetComponent<T>() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------
// ButtonsToogle

void ButtonsToogle::Awake() {
    // A reference that is already set is kept; only the empty ones are looked up, under the names
    // BuildSwitch gives its pictures.
    if (!activeImage)
        activeImage = ChildComponent<Image>(*node(), "Active");
    if (!inactiveImage)
        inactiveImage = ChildComponent<Image>(*node(), "Inactive");
    if (!holder)
        holder = node()->Find("Knob");
    if (auto* button = node()->GetComponent<Button>())
        Listen(button->onClick, [this] { OnButtonClick(); });
}

// Sets the switch without a slide. By now buttonType holds what BuildSwitch assigned after adding
// the component. With neither player data nor audio controller, isActive keeps its default of
// true.
void ButtonsToogle::Start() {
    if (UserPreferences* prefs = UserPreferences::Instance()) {
        if (buttonType == static_cast<int>(ToogleButtonType::soundButton))
            isActive = prefs->playerData.sound;
        else if (buttonType == static_cast<int>(ToogleButtonType::musicButton))
            isActive = prefs->playerData.music;
    }
    // The stored volume is written at once, the flag only with the next save of the
    // player data: after a restart without one, the volume is the truth.
    if (AudioController* audio = AudioController::Current()) {
        if (buttonType == static_cast<int>(ToogleButtonType::soundButton))
            isActive = audio->AreEffectsActive();
        else if (buttonType == static_cast<int>(ToogleButtonType::musicButton))
            isActive = audio->IsMusicActive();
    }
    // progress has to match the drawn state, because the first click starts its slide from it.
    progress = isActive ? 1 : 0;
    Draw(progress);
}

// Cross-fades the two pictures and places the knob between its end positions. With the default
// ends of -36 and 36, a value of 0.25 puts the knob at -36 + 0.25 * 72 = -18.
void ButtonsToogle::Draw(float value) {
    ImageExtension::SetAlpha(activeImage.Get(), value);
    ImageExtension::SetAlpha(inactiveImage.Get(), 1 - value);
    if (Node* knob = holder.Get())
        knob->rect().anchoredPosition.x =
            inactivePositionX + std::clamp(value, 0.f, 1.f) * (activePositionX - inactivePositionX);
}

// The setting changes at once and the slide only follows it on screen. The player data is changed
// in memory here, without a save.
void ButtonsToogle::OnButtonClick() {
    isActive = !isActive;
    UserPreferences* prefs = UserPreferences::Instance();
    AudioController* audio = AudioController::Instance();
    if (buttonType == static_cast<int>(ToogleButtonType::musicButton)) {
        if (prefs)
            prefs->playerData.music = isActive;
        if (audio)
            audio->ToggleMusicAudio(isActive);
        Log::Info(isActive ? "Options: music on" : "Options: music off");
    } else if (buttonType == static_cast<int>(ToogleButtonType::soundButton)) {
        if (prefs)
            prefs->playerData.sound = isActive;
        if (audio)
            audio->ToggleEffectsAudio(isActive);
        Log::Info(isActive ? "Options: sound on" : "Options: sound off");
    }
    // A slide still running is stopped whatever its id; the knob goes back from where
    // it is.
    slide_.Stop();
    // Milliseconds since startup, so 12.5 seconds gives 12500; -1 stands for no slide.
    animationId = static_cast<long long>(Time::realtimeSinceStartup() * 1000);
    // Starts from progress instead of from an end position: a click at 0.4 on the way to on slides
    // from 0.4 back to 0, without a jump, and takes the full toggleTime for it.
    slide_ = Tweens::Value(this, progress, isActive ? 1.f : 0.f, toggleTime,
                           Bind(this,
                                [this](float v) {
                                    progress = v;
                                    Draw(v);
                                }))
                 .SetEase(Ease::OutQuad);
    slide_.OnComplete(Bind(this, [this] { animationId = -1; }));
}

// ---------------------------------------------------------------------------------
// OptionsController

std::string OptionsController::PrivacyPolicyLink() {
    // A non-empty link in Globals wins, then the stored setting, then the built-in default.
    Globals* globals = Globals::Instance();
    if (globals && !globals->privacyPolicyLink.empty())
        return globals->privacyPolicyLink;
    return Settings::GetString("privacyPolicyLink", kDefaultPrivacy);
}

// The panel stays transparent and not interactable from here until Start calls FadeIn.
void OptionsController::Awake() {
    ConnectFade({fadeTime, Ease::OutQuad, TouchGate::Interactable, false});
    canvasGroup->alpha = 0;
    canvasGroup->interactable = false;
    otherGameURL = Settings::GetString("otherGameURL", kDefaultOtherGame);
    // Paths are relative to the panel's root and must match the names used in RegisterTemplate. A
    // path without a button is skipped silently, which leaves that button without a handler.
    auto listen = [this](const char* path, void (OptionsController::*handler)()) {
        if (auto* button = ChildComponent<Button>(*node(), path))
            Listen(button->onClick, [this, handler] { (this->*handler)(); });
    };
    listen("Card/CloseButton", &OptionsController::ClosePanel);
    listen("Card/RateButton", &OptionsController::OnClickRateUsButton);
    listen("Card/OtherGameButton", &OptionsController::OnClickOtherGameButton);
    listen("Card/NickButton", &OptionsController::OnClickNickChangeButton);
    listen("Card/AvatarButton", &OptionsController::OnClickChangeAvatarButton);
    listen("Card/PrivacyButton", &OptionsController::OnClickPrivacyButton);
}

// In the back stack while on screen, so a back press reaches the topmost panel.
void OptionsController::OnEnable() {
    if (BackManager* back = BackManager::Instance())
        back->RegisterObject(this);
}

// Undoes the registration from OnEnable. The back stack was given a plain pointer to this panel,
// so the panel must not leave the screen while still registered.
void OptionsController::OnDisable() {
    if (BackManager* back = BackManager::Existing())
        back->UnregisterObject(this);
}

void OptionsController::Start() {
    FadeIn();
}

// The duration is passed again before each fade, so a fadeTime changed after Awake still counts.
void OptionsController::FadeIn() {
    SetFadeSeconds(fadeTime);
    FadeShow();
}

// The node is destroyed in the callback given to FadeHide, not here, so the panel lives on while
// it fades.
void OptionsController::FadeOut() {
    SetFadeSeconds(fadeTime);
    FadeHide([this] { Destroy(node()); });
}

// The close button and the back action both end up here. Without the flag a second press during
// the fade would start another fade-out with its own Destroy. The flag is not reset, because the
// panel does not come back after closing.
void OptionsController::ClosePanel() {
    if (closing_)
        return;
    closing_ = true;
    FadeOut();
}

void OptionsController::OnClickRateUsButton() {
    UrlOpener::Open(RateApp::URL());
}

void OptionsController::OnClickOtherGameButton() {
    UrlOpener::Open(otherGameURL);
}

// Opened beside the options under the same parent, not inside them, so closing the options does
// not destroy the nick panel with them. The options node must therefore have a parent. The empty
// continuation means nothing follows when the nick panel closes.
void OptionsController::OnClickNickChangeButton() {
    NickPanel::ShowNickPanel(*node()->parent(), true, {});
}

void OptionsController::OnClickChangeAvatarButton() {
    AvatarPicker::OpenAvatarPicker(*node()->parent());
}

// The function is tested before the call because calling an empty std::function throws.
void OptionsController::OnClickPrivacyButton() {
    if (askConsentAgain && askConsentAgain())
        return;
    UrlOpener::Open(PrivacyPolicyLink());
}

// ---------------------------------------------------------------------------------
// The design

namespace OptionsPanel {
namespace {

// Builds one switch in its on position; ButtonsToogle::Start then draws the real state. The two
// pictures cover the same 150 by 72 area so that Draw can fade one into the other. The knob, 60
// wide at x 36, reaches 66 and leaves 9 to the edge at 75.
Node* BuildSwitch(Node& parent, const char* name, ToogleButtonType type, Vec2 position) {
    Node* n = parent.AddChild(name);
    n->rect().SetPlaced({0.5f, 0.5f}, position, {150, 72});
    n->AddComponent<Image>()->color = Color{0, 0, 0, 0};
    n->AddComponent<Button>();
    n->AddComponent<PlayButtonSound>();
    Image* off = MenuWidgets::Picture(*n, "Inactive", "", {0, 0}, {150, 72});
    off->color = Color{0.35f, 0.3f, 0.45f, 1};
    Image* on = MenuWidgets::Picture(*n, "Active", "", {0, 0}, {150, 72});
    on->color = MenuWidgets::kGold;
    MenuWidgets::Picture(*n, "Knob", "", {36, 0}, {60, 60})->color = Color::White();
    // Added after the pictures, so they exist whenever Awake looks for them.
    auto* toggle = n->AddComponent<ButtonsToogle>();
    toggle->buttonType = static_cast<int>(type);
    return n;
}

}  // namespace

// Can be called any number of times; only the first call registers the builder.
void RegisterTemplate() {
    if (Templates::Has(OptionsController::kTemplate))
        return;
    Templates::Register(OptionsController::kTemplate, [](Node& parent) {
        using namespace MenuWidgets;
        Node* root = PanelRoot(parent, OptionsController::kTemplate, 70);
        // Kept inactive while the tree is built and switched on at the end, when the buttons that
        // OptionsController looks up are all there.
        root->SetActive(false);
        // The card sits high enough for the options banner below it.
        Node* card = Card(*root, "Card", {0, 95}, {660, 1000});
        Label(*card, "Title", Tr("options_title"), 46, {0, 415}, {440, 80}, true);
        IconButton(*card, "CloseButton", "Buttons/close", {280, 420}, {72, 72});

        Text* money = Label(*card, "Money", "", 36, {0, 335}, {560, 60}, true);
        money->color = kGold;
        // Fills the empty label on its own node and keeps it up to date.
        money->node()->AddComponent<UI_MoneyView>();

        Text* sound = Label(*card, "SoundLabel", Tr("options_sound"), 34, {-110, 245}, {340, 72});
        sound->alignment = TextAnchor::MiddleLeft;
        BuildSwitch(*card, "SoundToggle", ToogleButtonType::soundButton, {190, 245});
        Text* music = Label(*card, "MusicLabel", Tr("options_music"), 34, {-110, 155}, {340, 72});
        music->alignment = TextAnchor::MiddleLeft;
        BuildSwitch(*card, "MusicToggle", ToogleButtonType::musicButton, {190, 155});

        // The rows are 102 apart, from 70 down to -338, which leaves 14 between buttons 88 high.
        // The consent button at -440 continues the same step.
        const Vec2 size{520, 88};
        TextButton(*card, "NickButton", Tr("options_nick"), {0, 70}, size);
        TextButton(*card, "AvatarButton", Tr("options_avatar"), {0, -32}, size);
        TextButton(*card, "RateButton", Tr("options_rate"), {0, -134}, size);
        TextButton(*card, "OtherGameButton", Tr("options_other_game"), {0, -236}, size);
        TextButton(*card, "PrivacyButton", Tr("options_privacy"), {0, -338}, size, kCardDark, 30);
        ConsentPanel::CreateOptionsButton(*card, {0.5f, 0.5f}, {0, -440})
            ->AddComponent<PlayButtonSound>();
        QuilloryAdsManager::HouseAdsViews::CreateBanner(
            *root, QuilloryAdsManager::Placement::OPTIONS_BANNER, {0.5f, 0}, {0, 105});
        root->AddComponent<OptionsController>();
        root->SetActive(true);
        return root;
    });
}

// Returns null when the template yields no panel. The caller need not start the fade.
OptionsController* OpenOptions(Node& parent) {
    RegisterTemplate();
    Node* panel = Templates::Create(OptionsController::kTemplate, parent);
    return panel ? panel->GetComponent<OptionsController>() : nullptr;
}

}  // namespace OptionsPanel
}  // namespace velmora
