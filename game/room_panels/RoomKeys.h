#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Node.h"
#include "engine/scene/Weak.h"

namespace velmora {

class BottomPanel;
struct KeyInput;

// The game room from a physical keyboard. Every key becomes a press and release of
// what is drawn for it, at its centre on screen, through the event system, so it
// reaches exactly what a finger there would reach: a letter presses its key on the
// keyboard that is up, Enter its OK button (or a hot-seat player's ready button),
// Backspace the solving keyboard's erase key. With the input buttons up the string table's
// "gameroom_keys" (space bar, vowel, solve, hint) press the buttons, and the space bar also flicks
// the wheel once it is in, with a drag of random length and speed.
//
// Once a key has been used the buttons carry their key as a small label.
class RoomKeys : public Behaviour {
  public:
    static constexpr std::string_view kLabelNode = "KeyLabel";

    WeakRef<BottomPanel> panel;

    // Escape: the topmost panel that can be closed (a keyboard's cancel) is pressed
    // closed. False when there was none, and back goes on to leave the room.
    bool CloseTopmost();
    // The key names of the run's language: space bar, vowel, solve, hint.
    static std::vector<std::string> KeyNames();
    // The same from one line of the string table ("Space|V|S|H").
    static std::vector<std::string> KeyNames(const std::string& line);
    bool LabelsShown() const { return labelsShown_; }
    // The labels' type size and boxes: on the three big buttons, and on the hint button.
    static constexpr float kLabelFontSize = 16;
    static constexpr float kButtonLabelWidth = 150;
    static constexpr float kHintLabelWidth = 40;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    void OnKey(const KeyInput& key);
    bool OnText(const std::string& text);
    bool PressLetter(const std::string& upper);
    bool InputButtonsUp() const;
    bool TapNode(const Node* node);
    void ShowLabels();
    void StepFlick();

    Subscription keys_;
    bool labelsShown_ = false;
    // A space bar that asked for the wheel flicks it once it takes touches.
    bool flickWanted_ = false;
    float flickWait_ = 0;
    int flickStep_ = -1;  // -1: no flick running
    int flickFrames_ = 0;
    Vec2 flickFrom_, flickTo_;
};

}  // namespace velmora
