/*
 * Runs the panel where the player enters a nick, from the proposed name to the server's answer.
 * Each edit is put in upper case and checked locally, which switches the OK button and the rule
 * alert; OK checks once more and sends the nick, and the reply comes back to the controller as a
 * response code. A refusal shows an alert and reopens the field, while success stores the name,
 * tells the profile listeners and closes the panel. Parts find each other by node path, so the
 * names in the template and in the lookups must agree.
 */
#include "game/menus/NickController.h"

#include "engine/core/Log.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "game/localization/LanguageController.h"
#include "game/localization/TextCase.h"
#include "game/menus/MenuWidgets.h"
#include "game/menus/NickCheck.h"
#include "game/menus/ProfileView.h"
#include "game/player_state/Globals.h"
#include "game/player_state/UserPreferences.h"
#include "game/server_client/NetworkProblemPanels.h"

namespace velmora {
namespace {

constexpr float kDimmedText = 0.6f;

// Gives null both when the path leads nowhere and when the node lacks the component, so callers
// check only once.
template <typename T>
T* ChildComponent(const Node& parent, std::string_view path) {
    Node* n = parent.Find(path);
    return n ? n->GetComponent<T>() : nullptr;
}

// Keeps the button's state and its caption's opacity together. Either pointer may be null.
void SetOkLook(Button* button, Text* text, bool active) {
    if (button)
        button->interactable = active;
    if (text)
        ImageExtension::SetAlpha(*text, active ? 1.f : kDimmedText);
}

// The image on this node and the child named "Text" are what ShowNickAlertMsg looks for when it
// wakes.
Node* BuildAlert(Node& parent, const char* name, std::string message) {
    Node* alert = parent.AddChild(name);
    alert->rect().SetPlaced({0.5f, 0.5f}, {0, 0}, {580, 76});
    auto* background = alert->AddComponent<Image>();
    background->color = MenuWidgets::kPink;
    background->raycastTarget = false;
    MenuWidgets::Label(*alert, "Text", std::move(message), 28, {0, 0}, {560, 70});
    alert->AddComponent<ShowNickAlertMsg>();
    return alert;
}

}  // namespace

// ---------------------------------------------------------------------------------
// ShowNickAlertMsg

void ShowNickAlertMsg::Awake() {
    if (!image)
        image = node()->GetComponent<Image>();
    if (!alertMessageText)
        alertMessageText = ChildComponent<Text>(*node(), "Text");
    // Alerts start fully transparent but stay active, so showing one is only a change of opacity.
    progress = 0;
    Apply(0);
}

void ShowNickAlertMsg::Apply(float value) {
    progress = value;
    ImageExtension::SetAlpha(image.Get(), value);
    ImageExtension::SetAlpha(alertMessageText.Get(), value);
}

void ShowNickAlertMsg::AnimateTo(float target) {
    tween.Stop();
    tween = Tweens::Value(this, progress, target, AlertMsgAnimationTime,
                          Bind(this, [this](float v) { Apply(v); }))
                .SetEase(Ease::Linear);
}

void ShowNickAlertMsg::Show() {
    // A repeated call leaves the running fade alone. This matters because the rule alert is asked
    // to show again at each keystroke while the nick stays wrong.
    if (IsActive)
        return;
    IsActive = true;
    AnimateTo(1);
}

void ShowNickAlertMsg::Hide() {
    if (!IsActive)
        return;
    IsActive = false;
    AnimateTo(0);
}

// ---------------------------------------------------------------------------------
// ChangeNickInputField

void ChangeNickInputField::Awake() {
    if (!inputField)
        inputField = node()->GetComponent<InputField>();
    if (InputField* field = inputField.Get())
        Listen(field->onValueChanged, [this](const std::string&) {
            // Upper case comes first, so that the check sees the text as it will be sent.
            Capitalize();
            OnInputFieldUpdate();
        });
}

void ChangeNickInputField::Capitalize() {
    InputField* field = inputField.Get();
    if (!field)
        return;
    const std::string upper = ToUpper(field->text(), LanguageController::Instance().Language());
    // Written without notifying, since this runs inside the field's own change callback and would
    // otherwise set it off again. The comparison above spares the field a write when nothing
    // changes.
    if (upper != field->text())
        field->SetTextWithoutNotify(upper);
}

// Sets OK and the alerts from the text as it stands now. With "AB" OK is off and no rule alert
// shows, as the player may still be typing; with "ABC" OK comes on; with a symbol in it OK goes
// off and the rule alert gives the reason.
void ChangeNickInputField::OnInputFieldUpdate() {
    InputField* field = inputField.Get();
    const std::string text = field ? field->text() : std::string();
    // The server's answers were about the nick before this edit, so both alerts go away. They also
    // sit in the same place as the rule alert.
    for (auto* message : {BarWorldMessage.Get(), NickAlreadyExistsMessage.Get()})
        if (message)
            message->Hide();
    const NickCheck::Verdict verdict = NickCheck::Check(text);
    // NickCheck has its own minimum, so this one makes a difference only when MinNickLength is set
    // higher. It counts characters, not bytes.
    const bool longEnough = static_cast<int>(Utf8Length(text)) >= MinNickLength;
    SetOkLook(OkButton.Get(), okButtonText.Get(), longEnough && verdict == NickCheck::Verdict::Ok);
    if (ShowNickAlertMsg* rule = RuleMessage.Get()) {
        const std::string_view reason = NickCheck::ReasonKey(verdict);
        if (reason.empty()) {
            rule->Hide();
        } else {
            // The text is replaced even if the alert is already up, so the reason follows the
            // latest edit. Fitting starts again at 28, the size the alert was built with.
            if (Text* t = rule->alertMessageText.Get()) {
                t->text = MenuWidgets::Tr(reason);
                MenuWidgets::FitText(*t, 28);
            }
            rule->Show();
        }
    }
}

// Needed although each edit is checked: the proposed name is put into the field without notifying,
// so it can reach OK without having been checked. On a refusal the update shows the reason and
// turns OK off.
bool ChangeNickInputField::CheckBeforeSending() {
    InputField* field = inputField.Get();
    const std::string text = field ? field->text() : std::string();
    if (static_cast<int>(Utf8Length(text)) >= MinNickLength &&
        NickCheck::Check(text) == NickCheck::Verdict::Ok)
        return true;
    OnInputFieldUpdate();
    return false;
}

// ---------------------------------------------------------------------------------
// NickController

void NickController::Awake() {
    // Fields already filled in are kept; the lookups below only supply what is missing, from the
    // paths the template builds.
    ConnectFade({TimeFadeIn, Ease::OutQuad, TouchGate::Interactable, false});
    if (!communication) {
        communication = node()->GetComponent<ServerCommunication>();
        if (!communication)
            communication = node()->AddComponent<ServerCommunication>();
    }
    if (!acceptButton)
        acceptButton = ChildComponent<Button>(*node(), "Card/OkButton");
    if (!cancelButton)
        cancelButton = ChildComponent<Button>(*node(), "Card/CloseButton");
    if (!okButtonText)
        okButtonText = ChildComponent<Text>(*node(), "Card/OkButton/Text");
    if (!inputField)
        inputField = ChildComponent<InputField>(*node(), "Card/InputField");
    if (!nickContainsBadWordsMessage)
        nickContainsBadWordsMessage =
            ChildComponent<ShowNickAlertMsg>(*node(), "Card/BadWordsAlert");
    if (!nickExistsMessage)
        nickExistsMessage = ChildComponent<ShowNickAlertMsg>(*node(), "Card/NickExistsAlert");
    if (Button* ok = acceptButton.Get())
        Listen(ok->onClick, [this] { OnClickOK(); });
    if (Button* close = cancelButton.Get())
        Listen(close->onClick, [this] { OnClickBackButton(); });
    // Enter in the field is the OK button for a player at a keyboard.
    if (InputField* field = inputField.Get())
        Listen(field->onSubmit, [this](const std::string&) { OnSubmit(); });
    // Hidden and untouchable until Start begins the fade, so the panel doesn't flash up for a
    // moment at full opacity.
    canvasGroup->alpha = 0;
    canvasGroup->interactable = false;
}

// In the back stack while on screen, so a back press reaches the topmost panel.
void NickController::OnEnable() {
    if (BackManager* back = BackManager::Instance())
        back->RegisterObject(this);
}

// Pairs with OnEnable, so the back stack doesn't keep a pointer to a panel that is disabled or
// destroyed.
void NickController::OnDisable() {
    if (BackManager* back = BackManager::Existing())
        back->UnregisterObject(this);
}

// Has to run after Awake, which finds the close button; otherwise there is nothing to switch off.
// The continuation is kept until the panel closes, whether a nick was registered or not.
void NickController::Setup(std::function<void()> continuation, bool closeEnabled) {
    callback = std::move(continuation);
    if (Button* close = cancelButton.Get())
        close->node()->SetActive(closeEnabled);
}

void NickController::Start() {
    // The proposal comes from the first source that has one: the saved name, then the platform's
    // user name, then the translated default. The platform is asked only when the server login is
    // done and a function for it has been set.
    std::string proposed;
    if (UserPreferences* prefs = UserPreferences::Instance())
        proposed = prefs->playerData.playerName;
    if (proposed.empty())
        if (Globals* globals = Globals::Instance();
            globals && globals->serverLoggedIn && NickPanel::platformUserName)
            proposed = NickPanel::platformUserName();
    if (proposed.empty())
        proposed = MenuWidgets::Tr(defaultName);
    if (InputField* field = inputField.Get()) {
        field->SetTextWithoutNotify(ToUpper(proposed, LanguageController::Instance().Language()));
    }
    // OK starts pressable with its text dimmed, as the design has it.
    if (Button* ok = acceptButton.Get())
        ok->interactable = true;
    // The button can be pressed although the proposal is unchecked, because OnClickOK runs the
    // check before anything is sent.
    ImageExtension::SetAlpha(okButtonText.Get(), kDimmedText);
    SetFadeSeconds(TimeFadeIn);
    // The keyboard comes up once the panel can be touched.
    FadeShow([this] {
        if (InputField* field = inputField.Get())
            field->ActivateInputField();
    });
}

// False during both fades and after closing has begun, so input in those moments is ignored.
bool NickController::Interactive() const {
    return FadeShown() && !IsFading() && !closing_;
}

// Sends the nick only if the local check passes; otherwise the player goes back to typing with the
// reason on screen.
void NickController::OnClickOK() {
    if (!Interactive())
        return;
    auto* checker = inputField ? inputField->node()->GetComponent<ChangeNickInputField>() : nullptr;
    InputField* field = inputField.Get();
    if (checker && !checker->CheckBeforeSending()) {
        KeepTyping();
        return;
    }
    // The controller passes itself along to receive the reply in OnRegisterResponse.
    if (ServerCommunication* server = communication.Get(); server && field)
        server->RegisterUser(this, field->text());
    // Off while the request is under way, so a second press doesn't send the same nick again. It
    // stays off after a refusal too, until an edit runs the check again.
    SetOkLook(acceptButton.Get(), okButtonText.Get(), false);
}

void NickController::OnSubmit() {
    // As a press of OK: a greyed-out OK (a nick the rule refuses, one just refused, or
    // one still on its way to the server) sends nothing.
    if (Button* ok = acceptButton.Get(); ok && !ok->interactable) {
        KeepTyping();
        return;
    }
    OnClickOK();
}

void NickController::KeepTyping() {
    // Pressing OK or Enter ended the edit; after a refusal the next keys mend the nick.
    if (InputField* field = inputField.Get(); field && !closing_)
        field->ActivateInputField();
}

void NickController::OnClickBackButton() {
    ClosePanel();
}

void NickController::OnBackAction() {
    // Also without a close button: the device's back always leaves.
    ClosePanel();
}

// A taken or forbidden nick leaves the panel open for another try. A connection failure hands over
// to the network problem panel.
void NickController::OnRegisterResponse(REGISTER_RESPONSE response) {
    switch (response) {
        case REGISTER_RESPONSE::SUCCESS:
            // The record is updated before the event below, so listeners that read the name get
            // the new one.
            if (UserPreferences* prefs = UserPreferences::Instance(); prefs && inputField)
                prefs->playerData.playerName = inputField->text();
            if (inputField)
                Log::Info("Nick registered: " + inputField->text());
            ProfileEvents::OnProfileChanged.Invoke();
            ClosePanel();
            break;
        case REGISTER_RESPONSE::BAD_WORDS:
            if (ShowNickAlertMsg* m = nickContainsBadWordsMessage.Get())
                m->Show();
            KeepTyping();
            break;
        case REGISTER_RESPONSE::NICKNAME_TAKEN:
            if (ShowNickAlertMsg* m = nickExistsMessage.Get())
                m->Show();
            KeepTyping();
            break;
        case REGISTER_RESPONSE::NETWORK_ERROR:
        case REGISTER_RESPONSE::HTTP_ERROR:
            // Created under this panel's parent, not under the panel, and given ClosePanel as its
            // callback.
            NetworkProblemPanels::Show(*node()->parent(), Bind(this, &NickController::ClosePanel));
            break;
    }
}

// The shared way out for the close button, the back action, a registered nick and the network
// problem panel. Calls during a fade or after the first successful one do nothing.
void NickController::ClosePanel() {
    if (!Interactive())
        return;
    // Set before the continuation runs, so that if it leads back here the second call returns at
    // once. It also keeps KeepTyping from opening the field again.
    closing_ = true;
    // Moved out of the member first, so the function being run no longer depends on the
    // controller. It is called before the fade out, while the panel still exists.
    if (auto continuation = std::move(callback))
        continuation();
    SetFadeSeconds(TimeFadeOut);
    // The node is destroyed only when the fade has ended, because the fade works on its
    // components.
    FadeHide([this] { Destroy(node()); });
}

// ---------------------------------------------------------------------------------
// The panel's design

namespace NickPanel {

void RegisterTemplate() {
    // The openers call this each time, so a design that is already there is left alone.
    if (Templates::Has(NickController::kTemplate))
        return;
    Templates::Register(NickController::kTemplate, [](Node& parent) {
        using namespace MenuWidgets;
        Node* root = PanelRoot(parent, NickController::kTemplate, 90);
        root->SetActive(false);  // wakes once its parts are there
        Node* card = Card(*root, "Card", {0, 80}, {640, 600});
        Label(*card, "Title", Tr("nick_title"), 40, {0, 230}, {460, 80}, true);

        // The rows are laid out by hand from the card's centre: the field covers heights 60 to
        // 160, the alerts -33 to 43 and OK -202 to -98. Moving or enlarging one means checking its
        // neighbours.
        Node* input = card->AddChild("InputField");
        input->rect().SetPlaced({0.5f, 0.5f}, {0, 110}, {540, 100});
        input->AddComponent<Image>()->color = Color{0.97f, 0.95f, 1.f, 1};
        auto* field = input->AddComponent<InputField>();
        // Longer than the rule allows, so that a pasted long nick is refused with the
        // reason rather than cut without a word.
        field->characterLimit = NickCheck::kMaxLength * 2;
        Text* shown = Label(*input, "Text", "", 44, {0, 0}, {510, 90}, true);
        shown->color = Color{0.16f, 0.08f, 0.33f, 1};
        field->textComponent = shown;
        auto* checker = input->AddComponent<ChangeNickInputField>();
        checker->MinNickLength = NickCheck::kMinLength;

        // The three alerts share one place under the field, so an edit hides the two from the
        // server before the rule alert may show.
        Node* bad = BuildAlert(*card, "BadWordsAlert", Tr("nick_bad_words"));
        bad->rect().anchoredPosition = {0, 5};
        Node* taken = BuildAlert(*card, "NickExistsAlert", Tr("nick_taken"));
        taken->rect().anchoredPosition = {0, 5};
        Node* rule = BuildAlert(*card, "RuleAlert", "");
        rule->rect().anchoredPosition = {0, 5};

        // "OkButton" and "CloseButton" are looked up by these names in NickController::Awake. The
        // caption must not be empty, because the "Text" child is used below without a null check.
        Button* ok = TextButton(*card, "OkButton", Tr("ok_button"), {0, -150}, {300, 104});
        IconButton(*card, "CloseButton", "Buttons/close", {280, 260}, {72, 72});

        checker->OkButton = ok;
        checker->okButtonText = ok->node()->Find("Text")->GetComponent<Text>();
        checker->BarWorldMessage = bad->GetComponent<ShowNickAlertMsg>();
        checker->NickAlreadyExistsMessage = taken->GetComponent<ShowNickAlertMsg>();
        checker->RuleMessage = rule->GetComponent<ShowNickAlertMsg>();
        root->AddComponent<NickController>();
        // Comes after the links above and after the controller is added, so the Awake calls find
        // the whole tree.
        root->SetActive(true);
        return root;
    });
}

// Returns null if the template gives no node; the continuation is then dropped without being
// called.
NickController* ShowNickPanel(Node& parent, bool withClose, std::function<void()> continuation) {
    RegisterTemplate();
    Node* panel = Templates::Create(NickController::kTemplate, parent);
    if (!panel)
        return nullptr;
    auto* controller = panel->GetComponent<NickController>();
    if (controller)
        controller->Setup(std::move(continuation), withClose);
    return controller;
}

}  // namespace NickPanel
}  // namespace velmora
