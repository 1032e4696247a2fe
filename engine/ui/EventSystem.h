#pragma once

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

    void PointerDown(Vec2 position);
    void PointerMove(Vec2 position);
    void PointerUp(Vec2 position);
    // Typed text (UTF-8) and keys for the focused input field.
    void TextInput(std::string utf8);
    void KeyBackspace();
    void KeySubmit();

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
    enum class Kind { Down, Move, Up, Text, Backspace, Submit };
    struct Queued {
        Kind kind;
        Vec2 position;
        std::string text;
    };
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
