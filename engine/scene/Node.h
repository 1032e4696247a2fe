#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/scene/Bind.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/Weak.h"

namespace velmora {

class Node;
class World;

// A component with the behaviour lifecycle. The order, for one component:
//   Awake       when it is added to an active node, or when its node first becomes
//               active in the hierarchy (once);
//   OnEnable    right after Awake, and whenever node and component become active
//               and enabled again;
//   Start       once, at the beginning of the first frame in which it is enabled,
//               before that frame's FixedUpdate and Update;
//   FixedUpdate 0..n times a frame, one per fixed step;
//   Update, LateUpdate  once a frame while enabled and active;
//   OnDisable   when it or its node stops being enabled/active, and before OnDestroy;
//   OnDestroy   once, when it or its node is destroyed (at the end of the frame).
// Routines and delayed calls belong to the component and stop when it is disabled,
// deactivated or destroyed; tweens a component makes with itself as the owner
// (Tweens::Value(this, ...)) and events it listens to with Listen() end with it.
class Component {
  public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    Node* node() const { return node_; }
    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and on a node that is active in the hierarchy.
    bool isActiveAndEnabled() const;
    Lifetime& lifetime() { return lifetime_; }
    bool destroyed() const { return destroyed_; }
    // Destroy() was called on it or its node; it is still there until the end of the frame.
    bool destroyPending() const;

    // Step routines owned by this component (see engine/core/Routine.h).
    int StartRoutine(Routine routine);
    void StopRoutine(int id);
    void StopAllRoutines();
    bool RoutineRunning(int id) const { return routines_.Running(id); }
    std::size_t RoutineCount() const { return routines_.Count(); }

    // Delayed named calls in game time. A name may be pending several times.
    void Invoke(std::string name, double delaySeconds, std::function<void()> fn);
    void InvokeRepeating(std::string name, double delaySeconds, double repeatSeconds,
                         std::function<void()> fn);
    void CancelInvoke(std::string_view name);
    void CancelInvoke();
    bool IsInvoking(std::string_view name) const;
    bool IsInvoking() const { return !invokes_.empty(); }

    // Calls `handler` on every raise of `event` until this component is destroyed; the
    // handler may capture `this`.
    template <typename... Args, typename F>
    void Listen(Event<Args...>& event, F handler) {
        listening_.push_back(event.Subscribe(Bind(this, std::move(handler))));
    }

  protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

  private:
    friend class Node;
    friend class World;
    friend void Destroy(Component* component);
    friend class Timer;
    struct PendingInvoke {
        std::string name;
        double due;
        double repeat;  // 0: once
        std::function<void()> fn;
        unsigned long long id;
    };
    void RunInvokes(double now);
    // A delayed call found again by its id (0 when the component is not active).
    unsigned long long Schedule(std::string name, double delaySeconds, double repeatSeconds,
                                std::function<void()> fn);
    void CancelScheduled(unsigned long long id);
    bool IsScheduled(unsigned long long id) const;
    void Attach(Node* node);
    void RefreshActive();  // calls Awake/OnEnable/OnDisable to match the state
    void DoDestroy();

    Node* node_ = nullptr;
    Lifetime lifetime_;
    RoutineSet routines_;
    std::vector<PendingInvoke> invokes_;
    std::vector<Subscription> listening_;
    unsigned long long nextInvokeId_ = 1;
    bool enabled_ = true;
    bool awoken_ = false;
    bool live_ = false;  // OnEnable delivered and OnDisable not yet
    bool started_ = false;
    bool queuedForStart_ = false;
    bool destroyed_ = false;
    bool destroyPending_ = false;
};

// Same thing; the name the rest of the code uses for components with behaviour.
using Behaviour = Component;

// A screen object: a name, an active flag, the children and components it owns, and
// its layout rectangle. Destroy() is deferred to the end of the frame.
class Node {
  public:
    explicit Node(std::string name = "Node");
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    ~Node();

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    Node* parent() const { return parent_; }
    std::size_t ChildCount() const { return children_.size(); }
    Node* Child(std::size_t index) const {
        return index < children_.size() ? children_[index].get() : nullptr;
    }
    const std::vector<std::unique_ptr<Node>>& children() const { return children_; }

    // Creates a child at the end of the child list.
    Node* AddChild(std::string name);
    Node* AddChild(std::unique_ptr<Node> child);
    // Moves this node under another parent (nullptr: not allowed; use World roots).
    void SetParent(Node* newParent);
    std::unique_ptr<Node> DetachFromParent();
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling() {
        SetSiblingIndex(static_cast<int>(parent_ ? parent_->children_.size() : 0));
    }
    void SetAsFirstSibling() { SetSiblingIndex(0); }

    // Path of child names below this node: "Row_1/Slot_3". Null when absent.
    Node* Find(std::string_view path) const;
    // First node of this name anywhere below (depth-first, in child order).
    Node* FindDeep(std::string_view name) const;
    // "Root/Panel/Button"
    std::string Path() const;

    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        AddComponentImpl(std::move(c));
        return raw;
    }
    template <typename T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyPending_)
                return t;
        return nullptr;
    }
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy())
            return nullptr;
        if (auto* t = GetComponent<T>())
            return t;
        for (auto& ch : children_)
            if (auto* t = ch->GetComponentInChildren<T>(includeInactive))
                return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectComponents<T>(out, includeInactive);
        return out;
    }
    template <typename T>
    T* GetComponentInParent() const {
        for (const Node* n = this; n; n = n->parent_)
            if (auto* t = n->GetComponent<T>())
                return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    RectTransform& rect() { return rect_; }
    const RectTransform& rect() const { return rect_; }
    // Local rectangle (relative to the pivot) and the transform to screen space.
    Rect LocalRect() const;
    Affine LocalToParent() const;
    Affine LocalToWorld() const;
    // Screen-space bounding box of the rectangle and its centre.
    Rect WorldRect() const;
    Vec2 WorldCenter() const;

    Lifetime& lifetime() { return lifetime_; }
    // Destroy() was called; the node is still there until the end of the frame.
    bool destroyPending() const { return destroyPending_; }

    // The world this node lives in (through its root), or nullptr when detached.
    World* world() const;

  private:
    friend class Component;
    friend class World;
    friend void Destroy(Node* node);
    friend void Destroy(Component* component);
    friend void DestroyImmediate(Node* node);
    void AddComponentImpl(std::unique_ptr<Component> c);
    void PropagateActive();  // active-in-hierarchy changed for this subtree
    void PropagateActiveAfterMove();
    void MarkDestroyPending();
    void DestroyNow();  // OnDisable/OnDestroy for the subtree, then children freed
    template <typename T>
    void CollectComponents(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy())
            return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyPending_)
                out.push_back(t);
        for (auto& ch : children_)
            ch->CollectComponents<T>(out, includeInactive);
    }

    std::string name_;
    bool active_ = true;
    Node* parent_ = nullptr;
    World* world_ = nullptr;  // set on roots only
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    RectTransform rect_;
    Lifetime lifetime_;
    bool destroyPending_ = false;
    bool destroyed_ = false;
};

// Deferred destruction: the node (and its subtree) goes at the end of the frame, so a
// handler may destroy its own panel. Without a world it goes at once.
void Destroy(Node* node);
void Destroy(Component* component);
void DestroyImmediate(Node* node);

}  // namespace velmora
