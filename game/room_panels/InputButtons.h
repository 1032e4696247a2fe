#pragma once

#include <functional>
#include <string_view>

#include "engine/scene/Node.h"
#include "game/game_room/GameRoomInterfaces.h"
#include "game/ui_animation/FadingPanel.h"

namespace velmora {

class Button;
class Text;

// The four buttons of the local player's turn: buy a vowel, spin, solve, pass.
// Their presses go to the turn engine's handlers, handed in by the bottom panel. They
// take touches only once faded in.
class InputButtons : public FadingPanel, public IBottomPanel {
  public:
    static constexpr std::string_view kNodeName = "InputButtons";
    static constexpr float kFadeSeconds = 0.45f;

    static InputButtons* Build(Node& parent);

    Button* _vowelButton = nullptr;     // "VowelButton"
    Button* _spinButton = nullptr;      // "SpinButton"
    Button* _solveButton = nullptr;     // "SolveButton"
    Button* _passButton = nullptr;      // "PassButton"
    Text* _noVowelsText = nullptr;      // "NoVowelsText"
    Text* _noConsonantsText = nullptr;  // "NoConsonantsText"
    // Why the vowel button is off while vowels are left ("VowelNoteText"), shown
    // over it at the next SetUp that switches it off; empty says nothing.
    std::string vowelNote;
    Text* _vowelNoteText = nullptr;
    // Why the spin button is off while consonants are left ("One spin a turn").
    std::string spinNote;
    Text* _spinNoteText = nullptr;

    // Where the presses go; a press does nothing while unset.
    std::function<void()> onVowel, onSpin, onSolve, onPass;

    void SetUp(bool isVowelButtonVisible, bool isSpinButtonVisible, bool vowelsExists,
               bool consonantsExists);
    bool IsVisible() const override { return FadeShown(); }
    void Show() override { FadeShow(); }
    void Hide() override { FadeHide(); }

  protected:
    void Awake() override;

  private:
    void DefineConnections();

    bool connected_ = false;
};

}  // namespace velmora
