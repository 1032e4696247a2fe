#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Event.h"
#include "engine/scene/Node.h"
#include "engine/scene/Weak.h"
#include "engine/tween/Tween.h"
#include "engine/ui/PointerEvents.h"
#include "game/board/KeyboardBase.h"

namespace velmora {

class Canvas;
class CanvasGroup;
class Image;
class SentencePanelController;
class Text;
class VowelsKeyboard;

// One vowel with its price. A press only marks it; the OK button buys it.
class VowelPanel : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerExitHandler {
  public:
    static constexpr std::string_view kTemplateName = "VowelPanel";
    static constexpr float kFrameFadeSeconds = 0.2f;
    static constexpr float kKeyFadeSeconds = 0.25f;

    Text* letter = nullptr;                   // "Letter"
    Text* price = nullptr;                    // "Price"
    Image* goldFrame = nullptr;               // "GoldFrame"
    Image* locked = nullptr;                  // "Locked"
    Image* panel = nullptr;                   // the key's own background
    CanvasGroup* textsCanvasGroup = nullptr;  // "Texts"
    std::string character;
    bool isAvailableToGuess = true;
    bool isPressed = false;
    bool isHighlighted = false;
    VowelsKeyboard* vowelsKeyboardController = nullptr;
    AudioClip pressAudio{"Sounds/key_press"};

    void DefineConnections();
    void Setup(VowelsKeyboard* owner, std::string c, const std::string& priceText);
    void SetPanelAsInactive();
    // The gold frame goes; the key is no longer marked.
    void Unmark();
    // After the purchase: frame out, then the key fades to its locked look.
    void PlayBought();

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;

  protected:
    void Awake() override { DefineConnections(); }

  private:
    bool AcceptsInput() const;
    void FadeKeyStep(float v);

    TweenHandle frameFade_;
    TweenHandle keyFade_;
    bool connected_ = false;
};

class VowelsKeyboardOkButton : public KeyboardOkButton {};

// The vowels of the run's language, each at the vowel price. Built once per level.
class VowelsKeyboard : public KeyboardBase {
  public:
    static constexpr std::string_view kTemplateName = "VowelsKeyboard";
    static constexpr int kVowelPrice = 200;
    static constexpr int kMaxRows = 2;

    static VowelsKeyboard* Build(Node& parent);
    static void RegisterTemplates();

    std::function<void(const std::string&)> OnSelected;
    std::function<void()> OnCancel;
    std::vector<VowelPanel*> letterPanels;
    Canvas* canvas = nullptr;
    VowelsKeyboardOkButton* okButton = nullptr;  // "OkButton"
    VowelPanel* highlightedPanel = nullptr;

    void SetupEvents(std::function<void(const std::string&)> onSelected,
                     std::function<void()> onCanceled) {
        OnSelected = std::move(onSelected);
        OnCancel = std::move(onCanceled);
    }
    void BuildKeys();
    void BuildKeys(std::string_view displayName, const std::vector<std::string>& vowels,
                   const std::string& moneySuffix);

    void Show();
    void Hide();
    void DisableLetter(const std::string& character);
    void SetHighlightedPanel(VowelPanel* vowelPanel);
    // False when there was nothing to buy (hidden, nothing marked).
    bool OnOkButtonPressed();
    void OnCancelButtonPressed();

  protected:
    void Start() override { BuildKeys(); }
    void ConnectParts() override;
};

}  // namespace velmora
