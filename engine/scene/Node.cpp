/*
 * Runs the life of components and the tree of nodes that owns them. Attaching, enabling,
 * activating and re-parenting all lead to Component::RefreshActive, which compares the wanted
 * state with the one last delivered and calls hooks for the difference. Destroy marks its target
 * and queues it with the world, or acts at once when there is no world. Layout is worked out from
 * the parent chain on each call, so no cached rectangle can go stale.
 */
#include "engine/scene/Node.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/World.h"

namespace velmora {

// ---------------------------------------------------------------- Component

Component::~Component() = default;

bool Component::isActiveAndEnabled() const {
    return enabled_ && node_ && node_->activeInHierarchy() && !destroyed_;
}

bool Component::destroyPending() const {
    return destroyPending_ || destroyed_ || (node_ && node_->destroyPending());
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    RefreshActive();
}

void Component::Attach(Node* node) {
    node_ = node;
    RefreshActive();
}

// Each flag is set before its hook runs, so a hook that leads back here, say through SetEnabled,
// finds the state recorded and is not called twice. Awake depends on the node alone: a disabled
// component on an active node still gets it.
void Component::RefreshActive() {
    if (destroyed_ || !node_)
        return;
    bool nodeActive = node_->activeInHierarchy();
    if (nodeActive && !awoken_) {
        awoken_ = true;
        Awake();
    }
    // Worked out after Awake, which may have disabled or destroyed this component; OnEnable is
    // then skipped.
    bool want = nodeActive && enabled_ && !destroyed_;
    if (want && !live_) {
        live_ = true;
        OnEnable();
        // The flag keeps a component that is switched off and on before its Start from being
        // queued twice.
        if (!started_ && !queuedForStart_) {
            if (World* w = node_->world()) {
                queuedForStart_ = true;
                w->QueueStart(this);
            }
        }
    } else if (!want && live_) {
        live_ = false;
        // Routines and delayed calls never outlive the active state that started them.
        routines_.StopAll();
        invokes_.clear();
        OnDisable();
    }
}

void Component::DoDestroy() {
    if (destroyed_)
        return;
    if (live_) {
        live_ = false;
        routines_.StopAll();
        invokes_.clear();
        OnDisable();
    }
    // Set before OnDestroy, so StartRoutine and Schedule refuse new work from there. The second
    // clearing below drops what OnDisable may still have started.
    destroyed_ = true;
    routines_.StopAll();
    invokes_.clear();
    // A component whose node was never active had no Awake and gets no OnDestroy either.
    if (awoken_)
        OnDestroy();
    listening_.clear();
    lifetime_.Expire();
}

int Component::StartRoutine(Routine routine) {
    if (!isActiveAndEnabled()) {
        Log::Warning("StartRoutine on an inactive component is ignored");
        return 0;
    }
    return routines_.Start(std::move(routine),
                           {Time::time(), Time::realtimeSinceStartup(), Time::frameCount()});
}
void Component::StopRoutine(int id) {
    routines_.Stop(id);
}
void Component::StopAllRoutines() {
    routines_.StopAll();
}

void Component::Invoke(std::string name, double delaySeconds, std::function<void()> fn) {
    InvokeRepeating(std::move(name), delaySeconds, 0, std::move(fn));
}

void Component::InvokeRepeating(std::string name, double delaySeconds, double repeatSeconds,
                                std::function<void()> fn) {
    Schedule(std::move(name), delaySeconds, repeatSeconds, std::move(fn));
}

unsigned long long Component::Schedule(std::string name, double delaySeconds, double repeatSeconds,
                                       std::function<void()> fn) {
    if (!isActiveAndEnabled())
        return 0;
    // Ids begin at 1, so the 0 returned above can only mean that nothing was scheduled.
    const auto id = nextInvokeId_++;
    // Zero or negative repeats become 0, which means once. A repeat that did not move the due time
    // forward would keep RunInvokes looping.
    invokes_.push_back({std::move(name), Time::time() + delaySeconds,
                        repeatSeconds > 0 ? repeatSeconds : 0, std::move(fn), id});
    return id;
}

void Component::CancelScheduled(unsigned long long id) {
    std::erase_if(invokes_, [id](const PendingInvoke& p) { return p.id == id; });
}

bool Component::IsScheduled(unsigned long long id) const {
    return std::any_of(invokes_.begin(), invokes_.end(),
                       [id](const PendingInvoke& p) { return p.id == id; });
}

void Component::CancelInvoke(std::string_view name) {
    std::erase_if(invokes_, [&](const PendingInvoke& p) { return p.name == name; });
}
void Component::CancelInvoke() {
    invokes_.clear();
}
bool Component::IsInvoking(std::string_view name) const {
    return std::any_of(invokes_.begin(), invokes_.end(),
                       [&](const PendingInvoke& p) { return p.name == name; });
}

// Catches up on missed repeats: with a call due at 0.3 that repeats every 0.3, now = 1.0 runs it
// three times (0.3, 0.6, 0.9) and leaves it due at 1.2.
void Component::RunInvokes(double now) {
    if (invokes_.empty())
        return;
    // Due calls in due order; each is looked up again by id because a call may cancel
    // or add others.
    for (;;) {
        const PendingInvoke* next = nullptr;
        // The small tolerance admits a due time that rounding put just above now. The strict
        // comparison lets the earlier entry win a tie.
        for (auto& p : invokes_)
            if (p.due <= now + 1e-7 && (!next || p.due < next->due))
                next = &p;
        if (!next)
            return;
        auto id = next->id;
        // Copied, because the entry may be erased just below or moved when the call schedules
        // another.
        auto fn = next->fn;
        auto it = std::find_if(invokes_.begin(), invokes_.end(),
                               [&](const PendingInvoke& p) { return p.id == id; });
        if (it->repeat > 0) {
            // Counted from the old due time, not from now, so late frames add no drift. It happens
            // before the call, so the call can cancel its own repeat.
            it->due += it->repeat;
        } else {
            invokes_.erase(it);
        }
        // The call may free this component; the token outlives it and is tested before any member
        // is touched.
        auto token = lifetime_.Token();
        fn();
        if (token.expired() || !isActiveAndEnabled())
            return;
    }
}

// ---------------------------------------------------------------- Node

Node::Node(std::string name) : name_(std::move(name)) {}

Node::~Node() {
    // A node freed without DestroyNow (a detached tree going out of scope) still tells
    // its components, so their tokens expire and nothing calls into them.
    if (!destroyed_)
        DestroyNow();
}

bool Node::activeInHierarchy() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->active_)
            return false;
    return true;
}

void Node::SetActive(bool active) {
    if (active_ == active)
        return;
    // Below an inactive ancestor both answers are false, so only the flag changes and no hook
    // runs.
    bool before = activeInHierarchy();
    active_ = active;
    if (activeInHierarchy() != before)
        PropagateActive();
}

// Loops by index because hooks may add components or children, which would invalidate iterators.
void Node::PropagateActive() {
    // Components of a node before its children: parents are ready when children wake.
    for (std::size_t i = 0; i < components_.size(); ++i)
        components_[i]->RefreshActive();
    // A child that is itself switched off was inactive before and stays so, and its subtree with
    // it.
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i]->active_)
            children_[i]->PropagateActive();
}

Node* Node::AddChild(std::string name) {
    return AddChild(std::make_unique<Node>(std::move(name)));
}

Node* Node::AddChild(std::unique_ptr<Node> child) {
    Node* raw = child.get();
    raw->parent_ = this;
    // Only a root holds a world pointer; world() climbs to the root to find it.
    raw->world_ = nullptr;
    children_.push_back(std::move(child));
    // Components added before the node got its parent learn their real state now.
    raw->PropagateActiveAfterMove();
    return raw;
}

std::unique_ptr<Node> Node::DetachFromParent() {
    if (!parent_)
        return nullptr;
    auto& siblings = parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [this](const std::unique_ptr<Node>& p) { return p.get() == this; });
    // Ownership is taken out before the erase, which would otherwise delete this node. A caller
    // that drops the result frees it.
    std::unique_ptr<Node> self = std::move(*it);
    siblings.erase(it);
    parent_ = nullptr;
    return self;
}

void Node::SetParent(Node* newParent) {
    if (!newParent || newParent == parent_)
        return;
    // Starts at newParent itself, so moving a node under itself is refused too. A cycle would
    // leave the subtree owning itself, out of reach of any root.
    for (Node* n = newParent; n; n = n->parent_)
        if (n == this) {
            Log::Error("SetParent: a node cannot become its own descendant");
            return;
        }
    auto self = DetachFromParent();
    if (!self) {
        Log::Error("SetParent: only a child node can be moved");
        return;
    }
    // States are refreshed only once the node has its new parent, so a move between two active
    // parents calls neither OnDisable nor OnEnable. The node lands last among its new siblings.
    newParent->AddChild(std::move(self));
}

void Node::PropagateActiveAfterMove() {
    // RefreshActive is idempotent: it only acts where the state really changed.
    for (std::size_t i = 0; i < components_.size(); ++i)
        components_[i]->RefreshActive();
    for (std::size_t i = 0; i < children_.size(); ++i)
        children_[i]->PropagateActiveAfterMove();
}

int Node::SiblingIndex() const {
    if (!parent_)
        return 0;
    auto& s = parent_->children_;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i].get() == this)
            return static_cast<int>(i);
    return 0;
}

void Node::SetSiblingIndex(int index) {
    if (!parent_)
        return;
    auto& s = parent_->children_;
    int from = SiblingIndex();
    // SetAsLastSibling passes the child count, which is clamped to the last index.
    index = std::clamp(index, 0, static_cast<int>(s.size()) - 1);
    if (from == index)
        return;
    auto self = std::move(s[static_cast<std::size_t>(from)]);
    s.erase(s.begin() + from);
    // The index refers to the list after removal: moving A to 2 in A, B, C leaves B, C, then gives
    // B, C, A.
    s.insert(s.begin() + index, std::move(self));
}

Node* Node::Find(std::string_view path) const {
    const Node* cur = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Empty parts are skipped, so "/a//b" finds the same node as "a/b", and an empty path
        // gives this node.
        if (part.empty())
            continue;
        const Node* next = nullptr;
        for (auto& c : cur->children_)
            if (c->name_ == part && !c->destroyed_) {
                next = c.get();
                break;
            }
        if (!next)
            return nullptr;
        cur = next;
    }
    return const_cast<Node*>(cur);
}

Node* Node::FindDeep(std::string_view name) const {
    for (auto& c : children_) {
        if (c->name_ == name)
            return c.get();
        if (Node* n = c->FindDeep(name))
            return n;
    }
    return nullptr;
}

std::string Node::Path() const {
    if (!parent_)
        return name_;
    return parent_->Path() + "/" + name_;
}

void Node::AddComponentImpl(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    // Stored before Attach, because Awake may run inside it and look up components on this node.
    // The raw pointer stays valid when the vector grows.
    components_.push_back(std::move(c));
    raw->Attach(this);
}

World* Node::world() const {
    const Node* n = this;
    while (n->parent_)
        n = n->parent_;
    return n->world_;
}

Rect Node::LocalRect() const {
    Vec2 size = rect_.sizeDelta;
    if (parent_) {
        Rect pr = parent_->LocalRect();
        // The anchors' share of the parent is added to sizeDelta: in a parent 200 wide, anchors 0
        // to 1 with sizeDelta -20 give 180. With pivot 0.5 the rectangle then starts at -90.
        size = size + (rect_.anchorMax - rect_.anchorMin).Scale({pr.width, pr.height});
    }
    return {-rect_.pivot.x * size.x, -rect_.pivot.y * size.y, size.x, size.y};
}

Affine Node::LocalToParent() const {
    Vec2 pivotPos = rect_.anchoredPosition;
    if (parent_) {
        Rect pr = parent_->LocalRect();
        // Anchors are fractions of the parent's rectangle, measured from its minimum corner. For a
        // parent from -100 to 100, anchors 0.25 and 0.75 give -50 and 50; pivot 0 picks -50, and
        // an anchoredPosition of 10 moves it to -40.
        Vec2 amin = pr.Min() + rect_.anchorMin.Scale({pr.width, pr.height});
        Vec2 amax = pr.Min() + rect_.anchorMax.Scale({pr.width, pr.height});
        pivotPos = pivotPos + amin + (amax - amin).Scale(rect_.pivot);
    }
    // The rightmost factor applies first: scale, then rotation about the pivot, then the move into
    // place.
    return Affine::Translate(pivotPos) * Affine::RotateDegrees(rect_.rotationZ) *
           Affine::ScaleBy({rect_.localScale.x, rect_.localScale.y});
}

Affine Node::LocalToWorld() const {
    Affine m = LocalToParent();
    for (const Node* p = parent_; p; p = p->parent_)
        m = p->LocalToParent() * m;
    return m;
}

Rect Node::WorldRect() const {
    return BoundsOf(LocalToWorld(), LocalRect());
}

Vec2 Node::WorldCenter() const {
    Rect r = LocalRect();
    return LocalToWorld().Apply(r.Center());
}

void Node::MarkDestroyPending() {
    // With the whole subtree marked, a later Destroy on a child node returns early instead of
    // queueing it again.
    destroyPending_ = true;
    for (auto& c : children_)
        c->MarkDestroyPending();
}

// Runs the hooks but does not free this node; its memory goes with the unique_ptr that owns it.
void Node::DestroyNow() {
    if (destroyed_)
        return;
    destroyed_ = true;
    destroyPending_ = true;
    // Children first, so a parent's OnDestroy can still count on nothing below it
    // calling back.
    for (auto& c : children_)
        c->DestroyNow();
    for (auto& c : components_)
        c->DoDestroy();
    lifetime_.Expire();
}

void Destroy(Node* node) {
    if (!node || node->destroyPending_)
        return;
    World* w = node->world();
    if (!w) {
        DestroyImmediate(node);
        return;
    }
    node->MarkDestroyPending();
    w->QueueDestroy(node);
}

void Destroy(Component* component) {
    if (!component || component->destroyPending_)
        return;
    component->destroyPending_ = true;
    World* w = component->node() ? component->node()->world() : nullptr;
    if (w) {
        w->QueueDestroy(component);
        return;
    }
    // The hooks must run before the erase below, which frees the component.
    component->DoDestroy();
    if (Node* n = component->node())
        std::erase_if(n->components_, [component](const std::unique_ptr<Component>& c) {
            return c.get() == component;
        });
}

void DestroyImmediate(Node* node) {
    if (!node)
        return;
    node->DestroyNow();
    // A root has no parent to release it, so it stays allocated until its owner lets go.
    if (node->parent_)
        node->DetachFromParent();  // frees it
}

}  // namespace velmora
