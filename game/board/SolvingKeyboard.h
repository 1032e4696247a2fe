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

class CanvasGroup;
class Image;
class SentencePanelController;
class SolvingKeyboard;
class Text;

// One letter of the solving keyboard: types into the board's current tile, as often
// as the player likes.
class SolvingPanel : public LetterKey {
  public:
    static constexpr std::string_view kTemplateName = "SolvingPanel";

    WeakRef<SentencePanelController> sentencePanelController;
    SolvingKeyboard* solvingKeyboardController = nullptr;

    // The letter shown on the key.
    const std::string& Letter() const;
    void Setup(SolvingKeyboard* owner, SentencePanelController* board, std::string c);

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;

  private:
    bool AcceptsInput() const;
};

// Erases the last typed character.
class SolvingBackspace : public HighlightKey {
  public:
    static constexpr std::string_view kTemplateName = "SolvingBackspace";
    static constexpr std::string_view kFadeName = "backspaceHighlightFadeOut";

    WeakRef<SentencePanelController> sentencePanelController;
    SolvingKeyboard* solvingKeyboardController = nullptr;

    void DefineConnections();

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;

  protected:
    void Awake() override { DefineConnections(); }
    std::string HighlightFadeId() const override { return std::string(kFadeName); }
};

// Unlike the vowel keyboard's, fading out an inactive button does nothing.
class SolvingKeyboardOkButton : public KeyboardOkButton {
  public:
    void FadeOut(bool immediately = false) override;
};

// Every letter of the run's language and a backspace, for typing the missing
// letters into the board. OK is active only when no hidden tile is left empty.
class SolvingKeyboard : public KeyboardBase {
  public:
    static constexpr std::string_view kTemplateName = "SolvingKeyboard";
    static constexpr int kMaxRows = 5;
    // Five rows sit closer, so that OK and cancel below them still fit the panel's
    // expanded height under the board.
    static constexpr float kFiveRowPitch = 68;
    static constexpr float kButtonsGap = 10;
    static constexpr float kButtonsHeight = 70;
    static constexpr float kButtonsX = 120;

    static SolvingKeyboard* Build(Node& parent);
    static void RegisterTemplates();

    std::function<void()> OnAcceptPressed;
    std::function<void()> OnCancelPressed;
    std::vector<SolvingPanel*> letterPanels;
    SolvingBackspace* backspace = nullptr;
    SolvingKeyboardOkButton* okButton = nullptr;  // "OkButton"
    bool activeFiveRows = false;

    void SetupEvents(std::function<void()> onAccept, std::function<void()> onCancel) {
        OnAcceptPressed = std::move(onAccept);
        OnCancelPressed = std::move(onCancel);
    }
    void BuildKeys();
    void BuildKeys(std::string_view displayName, const std::vector<std::string>& letters);
    // Rows of the language the keys were built for (4 or 5; 0 when none).
    int RowCount() const { return rowCount_; }

    void Show();
    void Hide();
    void DisableLetter(const std::string& letter);
    void OnSolvingCharacterPressed();
    // False when the press came while the keyboard was going away.
    bool OnOkButtonPressed();
    void OnCancelButtonPressed();

  protected:
    void Start() override { BuildKeys(); }
    void ConnectParts() override;

  private:
    void SetCatchesTouches(bool state);
    void PlaceOkAndCancel(float rowsHeight);

    int rowCount_ = 0;
};

}  // namespace velmora
