#include "game/board/VowelsKeyboard.h"

#include "engine/scene/Templates.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/board/SentencePanelController.h"
#include "game/localization/LanguageController.h"
#include "game/localization/LettersArrays.h"

namespace velmora {

// ---------------------------------------------------------------------------------
// A key

void VowelPanel::DefineConnections() {
    if (connected_ || !node())
        return;
    connected_ = true;
    Node* n = node();
    if (Node* c = n->FindDeep("Letter"))
        letter = c->GetComponent<Text>();
    if (Node* c = n->FindDeep("Price"))
        price = c->GetComponent<Text>();
    if (Node* c = n->Find("GoldFrame"))
        goldFrame = c->GetComponent<Image>();
    if (Node* c = n->Find("Locked"))
        locked = c->GetComponent<Image>();
    if (Node* c = n->Find("Texts"))
        textsCanvasGroup = c->GetComponent<CanvasGroup>();
    panel = n->GetComponent<Image>();
}

void VowelPanel::Setup(VowelsKeyboard* owner, std::string c, const std::string& priceText) {
    DefineConnections();
    vowelsKeyboardController = owner;
    character = std::move(c);
    if (letter)
        letter->text = character;
    if (price)
        price->text = priceText;
}

void VowelPanel::SetPanelAsInactive() {
    isAvailableToGuess = false;
    isPressed = false;
    keyFade_.Stop();
    ImageExtension::SetAlpha(panel, 0);
    if (textsCanvasGroup)
        textsCanvasGroup->alpha = KeyboardKey::kLockedTextAlpha;
}

void VowelPanel::Unmark() {
    isHighlighted = false;
    frameFade_.Stop();
    frameFade_ = KeyboardKey::FadeGraphic(goldFrame, 0, kFrameFadeSeconds).BindTo(this);
}

void VowelPanel::PlayBought() {
    isAvailableToGuess = false;
    isPressed = false;
    Unmark();
    auto fadeKey = [this] {
        keyFade_ = Tweens::Value(node(), 1, 0, kKeyFadeSeconds, [this](float v) { FadeKeyStep(v); })
                       .SetEase(Ease::Linear)
                       .BindTo(this);
    };
    if (frameFade_.IsActive())
        frameFade_.OnComplete(fadeKey);
    else
        fadeKey();
}

void VowelPanel::FadeKeyStep(float v) {
    ImageExtension::SetAlpha(panel, v);
    if (textsCanvasGroup)
        textsCanvasGroup->alpha = KeyboardKey::kLockedTextAlpha + 0.55f * v;
}

bool VowelPanel::AcceptsInput() const {
    // Keys answer during the slide-in but not once the keyboard is on its way out:
    // a vowel marked then could be bought on top of the one just bought.
    return vowelsKeyboardController && vowelsKeyboardController->IsVisible();
}

void VowelPanel::OnPointerDown(PointerEventData&) {
    if (!AcceptsInput() || !isAvailableToGuess || isHighlighted)
        return;
    isPressed = true;
    isHighlighted = true;
    frameFade_.Stop();
    frameFade_ = KeyboardKey::FadeGraphic(goldFrame, 1, kFrameFadeSeconds).BindTo(this);
}

void VowelPanel::OnPointerUp(PointerEventData&) {
    if (!isPressed)
        return;
    isPressed = false;
    if (!AcceptsInput()) {
        Unmark();
        return;
    }
    if (vowelsKeyboardController)
        vowelsKeyboardController->SetHighlightedPanel(this);
    KeyboardKey::PlaySound(pressAudio);
}

void VowelPanel::OnPointerExit(PointerEventData&) {
    if (!isPressed)
        return;
    isPressed = false;
    Unmark();
}

// ---------------------------------------------------------------------------------
// The keyboard

namespace {

Node* BuildVowelKey(Node& parent) {
    Node* key = parent.AddChild(std::string(VowelPanel::kTemplateName));
    key->rect().SetPlaced({0.5f, 0.5f}, {0, 0}, {KeyboardKey::kKeyWidth, KeyboardKey::kKeyHeight});
    auto* background = key->AddComponent<Image>();
    background->picture = "Keyboard/key";
    Node* frame = key->AddChild("GoldFrame");
    frame->rect().SetStretch();
    auto* frameImage = frame->AddComponent<Image>();
    frameImage->picture = "Keyboard/key_gold_frame";
    frameImage->color = Color{1, 1, 1, 0};
    frameImage->raycastTarget = false;
    Node* locked = key->AddChild("Locked");
    locked->rect().SetStretch();
    auto* lockedImage = locked->AddComponent<Image>();
    lockedImage->picture = "Keyboard/key_locked";
    lockedImage->color = Color{1, 1, 1, 0};
    lockedImage->raycastTarget = false;
    Node* texts = key->AddChild("Texts");
    texts->rect().SetStretch();
    texts->AddComponent<CanvasGroup>();
    auto addText = [texts](const char* name, float size, float y, float height) {
        Node* n = texts->AddChild(name);
        n->rect().anchorMin = {0, 0.5f};
        n->rect().anchorMax = {1, 0.5f};
        n->rect().anchoredPosition = {0, y};
        n->rect().sizeDelta = {0, height};
        auto* text = n->AddComponent<Text>();
        text->fontSize = size;
        text->bold = true;
        text->alignment = TextAnchor::MiddleCenter;
        text->color = Color::FromHex("#3a2357");
        text->raycastTarget = false;
    };
    addText("Letter", 34, 10, 44);
    addText("Price", 14, -24, 20);
    key->AddComponent<AudioSource>();
    key->AddComponent<VowelPanel>();
    return key;
}

}  // namespace

void VowelsKeyboard::RegisterTemplates() {
    if (!Templates::Has(VowelPanel::kTemplateName))
        Templates::Register(std::string(VowelPanel::kTemplateName), BuildVowelKey);
    if (!Templates::Has(kTemplateName))
        Templates::Register(std::string(kTemplateName),
                            [](Node& parent) { return Build(parent)->node(); });
}

VowelsKeyboard* VowelsKeyboard::Build(Node& parent) {
    RegisterTemplates();
    Node* n = parent.AddChild(std::string(kTemplateName));
    n->rect().anchorMin = {0, 1};
    n->rect().anchorMax = {1, 1};
    n->rect().pivot = {0.5f, 1};
    n->rect().sizeDelta = {0, (kMaxRows + 1) * KeyboardKey::kRowPitch};
    n->rect().anchoredPosition = {0, -70};
    n->AddComponent<Canvas>();
    n->AddComponent<GraphicRaycaster>();
    n->AddComponent<CanvasGroup>();
    KeyboardKey::BuildRowContainers(*n, kMaxRows, 0);
    const float buttonsY = KeyboardKey::kRowPitch * 0.5f - 35;
    Node* ok = BuildOkButton(*n, "OkButton", {120, buttonsY});
    ok->AddComponent<VowelsKeyboardOkButton>();
    BuildCancelButton(*n, {-120, buttonsY});
    return n->AddComponent<VowelsKeyboard>();
}

void VowelsKeyboard::Awake() {
    DefineConnections();
}

void VowelsKeyboard::DefineConnections() {
    if (connected_ || !node())
        return;
    connected_ = true;
    keyboardCanvasGroup = node()->GetComponent<CanvasGroup>();
    canvas = node()->GetComponent<Canvas>();
    if (Node* ok = node()->Find("OkButton")) {
        okButton = ok->GetComponent<VowelsKeyboardOkButton>();
        if (okButton) {
            okButton->DefineConnections();
            okButton->onPressed = [this] { return OnOkButtonPressed(); };
            okButton->FadeOut(true);
        }
    }
    if (Node* cancel = node()->Find("CancelButton"))
        if (auto* button = cancel->GetComponent<Button>())
            cancelClick_ = button->onClick.Subscribe([this] { OnCancelButtonPressed(); });
    finalPosition = node()->rect().anchoredPosition.y;
    startingPosition = finalPosition - KeyboardKey::kSlideTravel;
}

void VowelsKeyboard::BuildKeys() {
    if (built_)
        return;
    const auto& language = LanguageController::Instance();
    BuildKeys(language.DisplayName(), LettersArrays::GetVowelsArray(), language.MoneySuffix());
}

void VowelsKeyboard::BuildKeys(std::string_view displayName, const std::vector<std::string>& vowels,
                               const std::string& moneySuffix) {
    if (built_ || !node())
        return;
    built_ = true;
    DefineConnections();
    RegisterTemplates();
    if (!sentencePanelController)
        sentencePanelController = KeyboardKey::FindBoard();
    SentencePanelController* board = sentencePanelController.Get();
    // Set once: the keys do not follow any later price.
    const std::string priceText = std::to_string(kVowelPrice) + " " + moneySuffix;

    const auto rows = KeyboardKey::RowsFor(KeyboardKind::Vowels, displayName, vowels);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        Node* row = node()->Find("Row_" + std::to_string(r + 1));
        if (!row)
            continue;
        const int length = static_cast<int>(rows[r].size());
        for (int k = 0; k < length; ++k) {
            Node* made = Templates::Create(VowelPanel::kTemplateName, *row);
            auto* key = made ? made->GetComponent<VowelPanel>() : nullptr;
            if (!key)
                continue;
            const std::string& c = rows[r][static_cast<std::size_t>(k)];
            made->SetName(c);
            KeyboardKey::PlaceKey(*made, k, length);
            key->Setup(this, c, priceText);
            if (board && board->IsCharacterInUsedCharacters(c))
                key->SetPanelAsInactive();
            letterPanels.push_back(key);
        }
    }
    SetProgress(startingPosition);
    if (canvas)
        canvas->SetEnabled(false);
}

void VowelsKeyboard::SetProgress(float v) {
    if (keyboardCanvasGroup)
        keyboardCanvasGroup->alpha = KeyboardKey::SlideAlpha(v, startingPosition, finalPosition);
    if (node())
        node()->rect().anchoredPosition.y = v;
}

void VowelsKeyboard::Show() {
    BuildKeys();
    isVisible_ = true;
    if (canvas)
        canvas->SetEnabled(true);
    slide_.Stop();
    slide_ = KeyboardKey::Slide(node(), startingPosition, finalPosition, [this](float v) {
                 SetProgress(v);
             }).BindTo(this);
}

void VowelsKeyboard::Hide() {
    BuildKeys();
    isVisible_ = false;
    slide_.Stop();
    slide_ = KeyboardKey::Slide(node(), finalPosition, startingPosition,
                                [this](float v) { SetProgress(v); })
                 .BindTo(this)
                 .OnComplete([this] {
                     if (canvas)
                         canvas->SetEnabled(false);
                 });
}

void VowelsKeyboard::DisableLetter(const std::string& character) {
    if (character.empty())
        return;
    BuildKeys();
    for (VowelPanel* key : letterPanels) {
        if (key->character != character)
            continue;
        if (key == highlightedPanel) {
            // A vowel uncovered by someone else must not stay ready to be bought.
            highlightedPanel = nullptr;
            key->Unmark();
            if (okButton)
                okButton->FadeOut();
        }
        key->SetPanelAsInactive();
        return;
    }
}

void VowelsKeyboard::SetHighlightedPanel(VowelPanel* vowelPanel) {
    if (highlightedPanel && highlightedPanel != vowelPanel)
        highlightedPanel->Unmark();
    highlightedPanel = vowelPanel;
    if (okButton)
        okButton->FadeIn();
}

bool VowelsKeyboard::OnOkButtonPressed() {
    VowelPanel* key = highlightedPanel;
    if (!isVisible_)
        return false;
    if (!key || !key->isAvailableToGuess)
        return true;
    highlightedPanel = nullptr;
    key->PlayBought();
    const std::string vowel = key->character;
    auto handler = OnSelected;
    if (handler)
        handler(vowel);
    return true;
}

void VowelsKeyboard::OnCancelButtonPressed() {
    if (!isVisible_)
        return;
    auto handler = OnCancel;
    if (handler)
        handler();
}

}  // namespace velmora
