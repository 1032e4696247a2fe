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
#include "game/board/KeyboardKey.h"

namespace velmora {

class CanvasGroup;
class Image;
class SentencePanelController;
class SolvingKeyboard;
class Text;

// One letter of the solving keyboard: types into the board's current tile, as often
// as the player likes.
class SolvingPanel : public Behaviour,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerExitHandler {
  public:
    static constexpr std::string_view kTemplateName = "SolvingPanel";

    Text* letter = nullptr;      // "Letter"
    Image* highlight = nullptr;  // "Highlight"
    Image* locked = nullptr;     // "Locked"
    Image* panel = nullptr;
    std::string character;
    bool isAvailableToGuess = true;
    bool isPressed = false;
    WeakRef<SentencePanelController> sentencePanelController;
    SolvingKeyboard* solvingKeyboardController = nullptr;
    AudioClip pressAudio{"Sounds/key_press"};

    // The letter shown on the key.
    const std::string& Letter() const;
    void DefineConnections();
    void Setup(SolvingKeyboard* owner, SentencePanelController* board, std::string c);
    void SetPanelAsInactive();

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;

  protected:
    void Awake() override { DefineConnections(); }

  private:
    bool AcceptsInput() const;
    void FadeOutHighlight();

    TweenHandle highlightFade_;
    bool connected_ = false;
};

// Erases the last typed character.
class SolvingBackspace : public Behaviour,
                         public IPointerDownHandler,
                         public IPointerUpHandler,
                         public IPointerExitHandler {
  public:
    static constexpr std::string_view kTemplateName = "SolvingBackspace";
    static constexpr std::string_view kFadeName = "backspaceHighlightFadeOut";

    Image* highlight = nullptr;  // "Highlight"
    bool isPressed = false;
    WeakRef<SentencePanelController> sentencePanelController;
    SolvingKeyboard* solvingKeyboardController = nullptr;

    void DefineConnections();

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;

  protected:
    void Awake() override { DefineConnections(); }

  private:
    void FadeOutHighlight();
    TweenHandle highlightFade_;
};

// Unlike the vowel keyboard's, fading out an inactive button does nothing.
class SolvingKeyboardOkButton : public KeyboardOkButton {
  public:
    void FadeOut(bool immediately = false) override;
};

// Every letter of the run's language and a backspace, for typing the missing
// letters into the board. OK is active only when no hidden tile is left empty.
class SolvingKeyboard : public Behaviour {
  public:
    static constexpr std::string_view kTemplateName = "SolvingKeyboard";
    static constexpr int kMaxRows = 5;

    static SolvingKeyboard* Build(Node& parent);
    static void RegisterTemplates();

    std::function<void()> OnAcceptPressed;
    std::function<void()> OnCancelPressed;
    std::vector<SolvingPanel*> letterPanels;
    SolvingBackspace* backspace = nullptr;
    WeakRef<SentencePanelController> sentencePanelController;
    CanvasGroup* keyboardCanvasGroup = nullptr;
    SolvingKeyboardOkButton* okButton = nullptr;  // "OkButton"
    float startingPosition = 0;
    float finalPosition = 0;
    bool activeFiveRows = false;

    void SetupEvents(std::function<void()> onAccept, std::function<void()> onCancel) {
        OnAcceptPressed = std::move(onAccept);
        OnCancelPressed = std::move(onCancel);
    }
    void BuildKeys();
    void BuildKeys(std::string_view displayName, const std::vector<std::string>& letters);
    bool IsBuilt() const { return built_; }
    // Rows of the language the keys were built for (4 or 5; 0 when none).
    int RowCount() const { return rowCount_; }

    void Show();
    void Hide();
    bool IsVisible() const { return isVisible_; }
    bool IsSliding() const { return slide_.IsActive(); }
    void DisableLetter(const std::string& letter);
    void OnSolvingCharacterPressed();
    // False when the press came while the keyboard was going away.
    bool OnOkButtonPressed();
    void OnCancelButtonPressed();
    void SetProgress(float v);

  protected:
    void Awake() override;
    void Start() override { BuildKeys(); }
    void OnDestroy() override { cancelClick_.Reset(); }

  private:
    void DefineConnections();
    void SetCatchesTouches(bool state);

    TweenHandle slide_;
    Subscription cancelClick_;
    int rowCount_ = 0;
    bool isVisible_ = false;
    bool built_ = false;
    bool connected_ = false;
};

}  // namespace velmora
