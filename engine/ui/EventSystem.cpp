/*
 * Queues pointer and text input and, in the Input phase, turns it into calls on the components
 * under the pointer or on the focused field. Process replays the queue in order: presses, moves
 * and releases go to the three Handle functions, which find their target with a raycast over the
 * same tree walk that drawing uses. They share data_, which carries one gesture from press to
 * release, including who holds the press and who may drag. Hover is refreshed along the way by
 * comparing the chain of nodes under the pointer with the previous one.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/Services.h"
#include "engine/core/Time.h"
#include "engine/scene/World.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Traversal.h"

namespace velmora {
namespace {

// Called for the graphics in draw order. Keeps the topmost hit in `best` and, when `all` is set,
// also lists the hits in walk order.
struct HitCollector {
    Vec2 point;
    std::vector<RaycastHit>* all = nullptr;
    RaycastHit best;

    void operator()(Node& n, const ui_detail::WalkState& s, Graphic& g) {
        if (!g.raycastTarget || !s.blocksRaycasts || !s.raycastable)
            return;
        if (s.clipped && !s.clip.Contains(point))
            return;
        // The point is taken back into node space, so a rotated or scaled graphic can be tested
        // against its plain rectangle.
        if (!s.local.Contains(s.world.Inverse().Apply(point)))
            return;
        // Later in draw order is on top, within the highest layer.
        if (!best.node || s.layer >= best.layer)
            best = {&n, s.layer};
        // Comparing with the last entry lists a node once when several of its graphics are hit in
        // a row.
        if (all && (all->empty() || all->back().node != &n))
            all->push_back({&n, s.layer});
    }
};

// Enter and exit reach every component of the node that listens, not only the first.
template <typename I, typename F>
void ForEachHandler(Node& node, F&& fn) {
    // Goes by index and reads the size again each round, since a handler may add a component and a
    // vector that grows invalidates its iterators.
    for (std::size_t i = 0; i < node.components().size(); ++i) {
        Component* c = node.components()[i].get();
        if (!c->isActiveAndEnabled())
            continue;
        if (auto* h = dynamic_cast<I*>(c))
            fn(*h);
    }
}

}  // namespace

EventSystem* EventSystem::Current() {
    return HostedService<EventSystem>::Instance("EventSystem");
}

void EventSystem::OnEnable() {
    if (World* w = node()->world())
        system_ = w->AddSystem(FramePhase::Input, [this] { Process(); });
}

void EventSystem::OnDisable() {
    system_.Reset();
    // Input still waiting is dropped, so nothing old is replayed if the component is enabled
    // again.
    queue_.clear();
}

void EventSystem::PointerDown(Vec2 position, bool fromGame) {
    queue_.push_back({Kind::Down, position, {}, fromGame});
}
void EventSystem::PointerMove(Vec2 position, bool fromGame) {
    queue_.push_back({Kind::Move, position, {}, fromGame});
}
void EventSystem::PointerUp(Vec2 position, bool fromGame) {
    queue_.push_back({Kind::Up, position, {}, fromGame});
}
void EventSystem::Queue(InputEvent event) {
    queue_.push_back(std::move(event));
}
void EventSystem::TextInput(std::string utf8) {
    queue_.push_back({Kind::Text, {}, std::move(utf8), false});
}
void EventSystem::KeyBackspace() {
    queue_.push_back({Kind::Backspace, {}, {}, false});
}
void EventSystem::KeySubmit() {
    queue_.push_back({Kind::Submit, {}, {}, false});
}

// Only the position is taken from the node. The raycast decides who receives the tap, so a graphic
// lying over the centre gets it instead.
bool EventSystem::Tap(const Node* node) {
    if (!Press(node))
        return false;
    PointerUp(node->WorldCenter());
    return true;
}

bool EventSystem::Press(const Node* node) {
    if (!node || !node->activeInHierarchy())
        return false;
    PointerDown(node->WorldCenter());
    return true;
}

Node* EventSystem::Raycast(Vec2 point) const {
    World* w = node() ? node()->world() : World::Current();
    if (!w)
        return nullptr;
    HitCollector hits{point, nullptr, {}};
    ui_detail::WalkWorld(*w, hits);
    return hits.best.node;
}

std::vector<RaycastHit> EventSystem::RaycastAll(Vec2 point) const {
    std::vector<RaycastHit> all;
    World* w = node() ? node()->world() : World::Current();
    if (!w)
        return all;
    HitCollector hits{point, &all, {}};
    ui_detail::WalkWorld(*w, hits);
    // Hits arrive back to front; reversing puts the topmost first, and the stable sort keeps that
    // order within a layer. A in layer 0, B in layer 1 and C in layer 0 come out as B, C, A.
    std::reverse(all.begin(), all.end());
    std::stable_sort(all.begin(), all.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.layer > b.layer; });
    return all;
}

void EventSystem::SetFocus(InputField* field) {
    InputField* old = focused_.Get();
    if (old == field)
        return;
    // Stored before the old field's edit ends, so code reached from EndEdit that asks for the
    // focused field already gets the new one.
    focused_.Reset(field);
    if (old)
        old->EndEdit();
    if (field)
        field->BeginEdit();
}

void EventSystem::Process() {
    // Handlers may queue more input (a tap from a tutorial): it waits for next frame.
    if (processing_)
        return;  // a handler calling back in: its input waits
    processing_ = true;
    std::vector<Queued>& queue = batch_;
    queue.clear();
    // The pending input changes places with the emptied batch, so a push from a handler goes to
    // the other vector and cannot invalidate this loop.
    queue.swap(queue_);
    for (auto& q : queue) {
        if (observer)
            observer(q);
        switch (q.kind) {
            case Kind::Down:
                HandleDown(q.position);
                break;
            case Kind::Move:
                HandleMove(q.position);
                break;
            case Kind::Up:
                HandleUp(q.position);
                break;
            case Kind::Text:
                // Focus is looked up for each input, so a press earlier in the same batch that
                // moved it already decides where this text goes.
                if (InputField* f = focused_.Get())
                    f->Append(q.text);
                else
                    onKey.Invoke(KeyInput{KeyInput::Kind::Text, q.text});
                break;
            case Kind::Backspace:
                if (InputField* f = focused_.Get())
                    f->Backspace();
                else
                    onKey.Invoke(KeyInput{KeyInput::Kind::Backspace, {}});
                break;
            case Kind::Submit:
                if (InputField* f = focused_.Get())
                    f->Submit();
                else
                    onKey.Invoke(KeyInput{KeyInput::Kind::Submit, {}});
                break;
        }
    }
    processing_ = false;
}

void EventSystem::UpdateHover(Node* hit) {
    // The scratch lists are taken out while handlers run, so nothing they call can
    // change them under the loops.
    std::vector<Node*> chain = std::move(chain_);
    std::vector<Node*> old = std::move(oldChain_);
    chain.clear();
    old.clear();
    for (Node* n = hit; n; n = n->parent())
        chain.push_back(n);
    for (auto& ref : hovered_)
        if (Node* n = ref.Get())
            old.push_back(n);
    data_.pointerEnter.Reset(hit);
    auto in = [](const std::vector<Node*>& v, Node* n) {
        return std::find(v.begin(), v.end(), n) != v.end();
    };
    hovered_.clear();
    for (Node* n : chain)
        hovered_.emplace_back(n);
    // Exits go out before enters, innermost node first in both. Since the chains include
    // ancestors, sliding from one button to its sibling sends an exit to the first and an enter to
    // the second, while their shared parent hears nothing.
    for (Node* n : old)
        if (!in(chain, n))
            ForEachHandler<IPointerExitHandler>(*n, [&](auto& h) { h.OnPointerExit(data_); });
    for (Node* n : chain)
        if (!in(old, n))
            ForEachHandler<IPointerEnterHandler>(*n, [&](auto& h) { h.OnPointerEnter(data_); });
    chain_ = std::move(chain);
    oldChain_ = std::move(old);
}

void EventSystem::HandleDown(Vec2 p) {
    if (data_.pressed)
        HandleUp(data_.position);  // a lost release: finish that press first
    // A finger lands where it lands: no motion from wherever the last one lifted.
    data_.delta = {};
    data_.position = p;
    Node* hit = Raycast(p);
    UpdateHover(hit);

    // Pressing anywhere outside the focused field ends its edit.
    if (InputField* f = focused_.Get()) {
        bool inside = false;
        for (Node* n = hit; n; n = n->parent())
            if (n == f->node())
                inside = true;
        if (!inside)
            SetFocus(nullptr);
    }

    data_.pressed = true;
    data_.dragging = false;
    data_.eligibleForClick = true;
    data_.pressPosition = p;
    data_.rawPointerPress.Reset(hit);
    Node* downNode = HandlerNodeFrom<IPointerDownHandler>(hit);
    // Without a pointer-down handler the press goes to a click handler. Lacking this fallback, a
    // node that listens only for clicks would never match in HandleUp.
    data_.pointerPress.Reset(downNode ? downNode : HandlerNodeFrom<IPointerClickHandler>(hit));
    Node* dragNode = HandlerNodeFrom<IDragHandler>(hit);
    data_.pointerDrag.Reset(dragNode);
    if (downNode)
        if (auto* h = HandlerOn<IPointerDownHandler>(*downNode))
            h->OnPointerDown(data_);
    // Read back through the weak reference, because OnPointerDown has just run and may have
    // changed the scene.
    if (Node* drag = data_.pointerDrag.Get())
        if (auto* h = HandlerOn<IInitializePotentialDragHandler>(*drag))
            h->OnInitializePotentialDrag(data_);
}

void EventSystem::HandleMove(Vec2 p) {
    data_.delta = p - data_.position;
    data_.position = p;
    if (!data_.pressed && touchInput)
        return;
    UpdateHover(Raycast(p));
    if (!data_.pressed)
        return;
    Node* drag = data_.pointerDrag.Get();
    if (!drag)
        return;
    // Measured from the press, not from the last move, so small steps add up: with a threshold of
    // 10, steps of 4 units in a straight line start the drag at the third, 12 units out. Once
    // begun, it goes on even if the pointer comes back.
    if (!data_.dragging && (p - data_.pressPosition).Length() >= dragThreshold) {
        data_.dragging = true;
        // A drag taken by another node (a scroll view around a button) takes the
        // press away: the pressed control lets go and will not click. A node that
        // is both may still be clicked when the finger comes up over it.
        Node* press = data_.pointerPress.Get();
        if (press != drag) {
            if (press)
                if (auto* h = HandlerOn<IPointerUpHandler>(*press))
                    h->OnPointerUp(data_);
            data_.pointerPress.Reset();
            data_.eligibleForClick = false;
        }
        if (auto* h = HandlerOn<IBeginDragHandler>(*drag))
            h->OnBeginDrag(data_);
    }
    // Not an else: the move that crosses the threshold delivers both the begin and the first drag
    // call.
    if (data_.dragging)
        if (auto* h = HandlerOn<IDragHandler>(*drag))
            h->OnDrag(data_);
}

void EventSystem::HandleUp(Vec2 p) {
    if (!data_.pressed)
        return;
    // A release at a new place is played as a move first, so hover is current and a drag that
    // starts only now can still cancel the click. HandleDown passes the stored position when it
    // finishes a lost press, which skips this.
    if (!(p == data_.position))
        HandleMove(p);
    Node* hit = Raycast(p);
    Node* press = data_.pointerPress.Get();
    if (press)
        if (auto* h = HandlerOn<IPointerUpHandler>(*press))
            h->OnPointerUp(data_);
    Node* clickNode = HandlerNodeFrom<IPointerClickHandler>(hit);
    // The node that took the press must also be the click handler found at the release. A drag
    // taken by another node has emptied pointerPress, so no click follows.
    bool click = press && press == clickNode && data_.eligibleForClick;
    Node* drag = data_.pointerDrag.Get();
    bool wasDragging = data_.dragging;
    if (click) {
        double now = Time::realtimeSinceStartup();
        // Time runs from the previous click, not the first, so a series keeps counting: with the
        // default limit, clicks at 0, 0.2 and 0.4 seconds give counts 1, 2 and 3, and one at 1.0
        // starts again at 1.
        bool again = lastClickNode_.Get() == press && now - lastClickTime_ <= doubleClickTime;
        data_.clickCount = again ? data_.clickCount + 1 : 1;
        lastClickNode_.Reset(press);
        lastClickTime_ = now;
        if (auto* h = HandlerOn<IPointerClickHandler>(*press))
            h->OnPointerClick(data_);
    }
    if (wasDragging && drag)
        if (auto* h = HandlerOn<IEndDragHandler>(*drag))
            h->OnEndDrag(data_);
    // Cleared only after the up, click and end-drag handlers, which can therefore still read from
    // the data whether this release ended a drag.
    data_.pressed = false;
    data_.dragging = false;
    data_.eligibleForClick = false;
    data_.pointerPress.Reset();
    data_.rawPointerPress.Reset();
    data_.pointerDrag.Reset();
    if (touchInput)
        UpdateHover(nullptr);  // the finger is gone
}

}  // namespace velmora
