#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Weak.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiElement.h"

namespace velmora {

class InputField;
class World;

// Input as the event system queues it. `fromGame` marks input a control made itself
// (a key turned into a press of the key drawn on screen): a recording leaves it out,
// since the replayed key makes it again.
struct InputEvent {
    enum class Kind { Down, Move, Up, Text, Backspace, Submit };
    Kind kind = Kind::Down;
    Vec2 position;
    std::string text;
    bool fromGame = false;
};

// A key that no input field took: typed text (UTF-8, one character or a composed
// one, " " for the space bar), Enter or Backspace.
struct KeyInput {
    enum class Kind { Text, Submit, Backspace };
    Kind kind = Kind::Text;
    std::string text;
};

// One hit of a raycast: the node of the graphic and its draw layer.
struct RaycastHit {
    Node* node = nullptr;
    int layer = 0;
};

// Routes the one pointer and typed text to the screen. The back-end reports input at
// any time; it is queued and handled at the start of the next frame (the Input
// phase), so handlers always run inside the frame loop.
//
// A press goes to the topmost graphic that catches touches under the pointer:
// graphics on active nodes, under canvases and raycasters that are on and not inside
// a group that lets touches through. A click is a release over the same handler that
// got the press, and no other node took the gesture as a drag in between; a drag
// begins once the pointer has moved `dragThreshold` units from the press. Groups that
// are not interactable still stop touches; buttons inside them ignore the tap, other
// handlers still receive events and decide for themselves.
class EventSystem : public UiElement {
  public:
    // The world's event system, created on first use on the persistent node
    // "EventSystem". Null without a current world.
    static EventSystem* Current();

    float dragThreshold = 10;
    // The pointer is a finger: lifting it leaves whatever it was over (exit events),
    // and motion without a press reaches nothing. Off, it behaves as a mouse that
    // hovers.
    bool touchInput = true;
    // Two clicks on the same node within this much real time count as a double click.
    double doubleClickTime = 0.3;

    void PointerDown(Vec2 position, bool fromGame = false);
    void PointerMove(Vec2 position, bool fromGame = false);
    void PointerUp(Vec2 position, bool fromGame = false);
    // Typed text (UTF-8) and keys for the focused input field.
    void TextInput(std::string utf8);
    void KeyBackspace();
    void KeySubmit();
    // Queues any input (a replay hands recorded input back in here).
    void Queue(InputEvent event);

    // Keys while no input field has focus go here, in the Input phase. While anybody
    // listens, the back-end keeps typed text flowing.
    Event<const KeyInput&> onKey;
    bool WantsKeys() const { return focusedField() != nullptr || onKey.HandlerCount() > 0; }
    // Every input handled, in order, as it is handled (recorders).
    std::function<void(const InputEvent&)> observer;

    // Press and release at the node's centre on screen, both handled in the next
    // frame's Input phase (a harness that wants the press seen by Update handlers
    // releases a frame later). False when the node is missing or not active.
    bool Tap(const Node* node);
    // Press (and hold) at the node's centre.
    bool Press(const Node* node);

    // The topmost hit under a point, or null; and every hit, topmost first.
    Node* Raycast(Vec2 point) const;
    std::vector<RaycastHit> RaycastAll(Vec2 point) const;

    const PointerEventData& pointer() const { return data_; }
    InputField* focusedField() const { return focused_.Get(); }
    // Focus moves to the field (null: none); the field losing it ends its edit.
    void SetFocus(InputField* field);

    // Handles the queued input now. The Input phase calls it every frame.
    void Process();

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    using Kind = InputEvent::Kind;
    using Queued = InputEvent;
    void HandleDown(Vec2 p);
    void HandleMove(Vec2 p);
    void HandleUp(Vec2 p);
    void UpdateHover(Node* hit);

    std::vector<Queued> queue_;
    std::vector<Queued> batch_;  // the input being handled; storage kept
    bool processing_ = false;
    PointerEventData data_;
    std::vector<WeakRef<Node>> hovered_;   // node under the pointer and its ancestors
    std::vector<Node*> chain_, oldChain_;  // scratch for UpdateHover
    WeakRef<Node> lastClickNode_;
    double lastClickTime_ = -1;
    WeakRef<InputField> focused_;
    Subscription system_;
};

}  // namespace velmora
