/*
 * Owns two node trees, one kept across scene changes and one replaced by them, and drives both
 * through each frame. Step() runs the phases in a fixed order, taking the persistent tree before
 * the scene tree in each pass. Queued starts, queued destruction and scene changes wait for set
 * points in the frame, so the passes in between work on a steadier tree. The queues hold weak
 * references, so an object that dies while waiting is skipped.
 */
#include "engine/scene/World.h"

#include <algorithm>

#include "engine/core/FrameLoop.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace velmora {
namespace {
World* g_current = nullptr;
}

World* World::Current() {
    return g_current;
}

World::World() {
    // Worlds nest: the newest becomes current, and its destructor puts the one before it back.
    previous_ = g_current;
    g_current = this;
    FrameLoop::Reset();
    persistentRoot_ = MakeRoot("Persistent");
    sceneRoot_ = MakeRoot("Scene");
}

World::~World() {
    // Set first, so code that runs during the teardown sees quitting() as true.
    quitting_ = true;
    // Both trees are emptied while both root pointers are still set, so teardown code can still
    // reach either root.
    sceneRoot_->DestroyNow();
    persistentRoot_->DestroyNow();
    sceneRoot_.reset();
    persistentRoot_.reset();
    if (g_current == this)
        g_current = previous_;
}

std::unique_ptr<Node> World::MakeRoot(std::string name) {
    auto root = std::make_unique<Node>(std::move(name));
    root->world_ = this;
    // The roots span the reference screen.
    root->rect().anchorMin = root->rect().anchorMax = {0, 0};
    // With the anchors at one point, their span is zero and sizeDelta alone gives the size.
    root->rect().pivot = {0, 0};
    root->rect().sizeDelta = {720, 1280};
    return root;
}

void World::DontDestroyOnLoad(Node* node) {
    if (!node || node->world() != this)
        return;
    // Only the top of a tree moves; its children come along.
    Node* top = node;
    // Climbs until the parent is a root: for Scene/A/B/C, a call with C stops at A. A tree
    // attached to neither root is left where it is.
    while (top->parent() && top->parent() != sceneRoot_.get() &&
           top->parent() != persistentRoot_.get())
        top = top->parent();
    if (top->parent() == sceneRoot_.get())
        top->SetParent(persistentRoot_.get());
}

void World::RegisterScene(std::string name, SceneBuilder builder) {
    scenes_[std::move(name)] = std::move(builder);
}
bool World::HasScene(std::string_view name) const {
    return scenes_.find(name) != scenes_.end();
}

bool World::LoadScene(std::string_view name) {
    if (!HasScene(name)) {
        Log::Error("Scene '" + std::string(name) + "' is not registered");
        return false;
    }
    // Only the name is stored, and Step() switches at its end. A later request in the same frame
    // overwrites this one.
    pendingScene_ = std::string(name);
    return true;
}

std::shared_ptr<AsyncSceneLoad> World::LoadSceneAsync(std::string_view name) {
    auto op = std::make_shared<AsyncSceneLoad>();
    op->scene = std::string(name);
    if (!HasScene(name)) {
        Log::Error("Scene '" + std::string(name) + "' is not registered");
        // A failed load counts as done, so a caller polling isDone() does not wait forever.
        op->done_ = true;
        op->progress_ = 1;
        return op;
    }
    asyncLoads_.push_back(op);
    return op;
}

Subscription World::AddSystem(FramePhase phase, std::function<void()> fn) {
    auto id = nextSystemId_++;
    systems_.push_back({id, phase, std::move(fn)});
    // The subscription may outlive the world; this tells it whether `this` may still be used.
    std::weak_ptr<bool> alive = alive_;
    return Subscription([this, alive, id] {
        if (alive.expired())
            return;
        // Only the function is cleared. RunSystems() removes the entry after its loop, so
        // unsubscribing inside a system does not shift the list being walked.
        for (auto& s : systems_)
            if (s.id == id)
                s.fn = nullptr;
    });
}

Node* World::Find(std::string_view path) const {
    // The persistent tree wins when both hold the path.
    if (Node* n = persistentRoot_->Find(path))
        return n;
    return sceneRoot_->Find(path);
}

void World::QueueStart(Component* c) {
    startQueue_.emplace_back(c);
}
void World::QueueDestroy(Node* node) {
    destroyQueue_.emplace_back(node);
}
void World::QueueDestroy(Component* c) {
    componentDestroyQueue_.emplace_back(c);
}

void World::RunSystems(FramePhase phase) {
    // Indexed, with the size read afresh each turn, because a system may add others and reallocate
    // the list. One added for this phase runs in the same pass.
    for (std::size_t i = 0; i < systems_.size(); ++i) {
        if (systems_[i].phase != phase || !systems_[i].fn)
            continue;
        // Copied because the call may unsubscribe itself or reallocate the list, either of which
        // would destroy the function while it runs.
        auto fn = systems_[i].fn;
        fn();
    }
    std::erase_if(systems_, [](const System& s) { return !s.fn; });
}

void World::RunStarts() {
    // Start() may add components that want to start too: they wait for the next frame.
    auto queue = std::move(startQueue_);
    startQueue_.clear();
    for (auto& ref : queue) {
        Component* c = ref.Get();
        if (!c)
            continue;
        if (!c->isActiveAndEnabled()) {
            // Not yet: it starts in the first frame it is enabled.
            startQueue_.push_back(ref);
            continue;
        }
        // Cleared only when the component leaves the queue; one put back above keeps the flag.
        c->queuedForStart_ = false;
        if (c->started_)
            continue;
        // Set before the call, since Start() may destroy the component and nothing here touches it
        // afterwards.
        c->started_ = true;
        c->Start();
    }
}

// Depth first: a node's own components run before its children, and an inactive or destroyed node
// cuts off its whole subtree. Components not yet started are passed over.
void World::Traverse(Node& n, void (*fn)(Component&)) {
    if (!n.active_ || n.destroyed_)
        return;
    for (std::size_t i = 0; i < n.components_.size(); ++i) {
        Component& c = *n.components_[i];
        if (c.live_ && c.started_ && !c.destroyed_)
            fn(c);
        if (!n.active_)
            return;  // a component switched its own node off
    }
    for (std::size_t i = 0; i < n.children_.size(); ++i)
        Traverse(*n.children_[i], fn);
}

// Walks like Traverse(), but does not ask whether a component has started.
void World::RunRoutines(Node& n, bool endOfFrame, const RoutineClock& clock) {
    if (!n.active_ || n.destroyed_)
        return;
    for (std::size_t i = 0; i < n.components_.size(); ++i) {
        Component& c = *n.components_[i];
        // Most components have nothing waiting: skip them without a call.
        if (!c.live_ || c.destroyed_ || (c.routines_.Empty() && c.invokes_.empty()))
            continue;
        if (endOfFrame) {
            c.routines_.StepEndOfFrame(clock);
        } else {
            c.routines_.Step(clock);
            // The routines just stepped may have disabled or destroyed the component, so its state
            // is checked again.
            if (c.live_ && !c.destroyed_)
                c.RunInvokes(clock.gameTime);
        }
        if (!n.active_)
            return;
    }
    for (std::size_t i = 0; i < n.children_.size(); ++i)
        RunRoutines(*n.children_[i], endOfFrame, clock);
}

void World::Step(double realDelta) {
    FrameLoop::BeginFrame(realDelta, maxDeltaTime);

    RunSystems(FramePhase::Input);
    RunStarts();
    // May run zero, one or several times a frame. Both trees finish one fixed step before either
    // begins the next.
    while (FrameLoop::NextFixedStep()) {
        Traverse(*persistentRoot_, [](Component& c) { c.FixedUpdate(); });
        Traverse(*sceneRoot_, [](Component& c) { c.FixedUpdate(); });
    }
    Traverse(*persistentRoot_, [](Component& c) { c.Update(); });
    Traverse(*sceneRoot_, [](Component& c) { c.Update(); });
    // The clocks stand still within a frame: one reading serves the whole pass.
    const RoutineClock clock{Time::time(), Time::realtimeSinceStartup(), Time::frameCount()};
    RunRoutines(*persistentRoot_, false, clock);
    RunRoutines(*sceneRoot_, false, clock);
    RunSystems(FramePhase::Tweens);
    Traverse(*persistentRoot_, [](Component& c) { c.LateUpdate(); });
    Traverse(*sceneRoot_, [](Component& c) { c.LateUpdate(); });
    RunSystems(FramePhase::Render);
    RunRoutines(*persistentRoot_, true, clock);
    RunRoutines(*sceneRoot_, true, clock);
    // Runs after the last pass, so queued removals do not shrink lists that a pass is walking.
    FlushDestroyed();

    for (auto it = asyncLoads_.begin(); it != asyncLoads_.end();) {
        auto& op = **it;
        // framesLeft starts at 2: the first pass shows 0.5, the second 0.9, and the third
        // activates the scene if allowed.
        if (op.framesLeft > 0) {
            --op.framesLeft;
            op.progress_ = op.framesLeft > 0 ? 0.5f : 0.9f;
            ++it;
            continue;
        }
        if (!op.allowSceneActivation) {
            op.progress_ = 0.9f;
            ++it;
            continue;
        }
        pendingScene_ = op.scene;
        op.progress_ = 1;
        op.done_ = true;
        it = asyncLoads_.erase(it);
    }
    if (!pendingScene_.empty()) {
        // Emptied before the switch, so a LoadScene() call made by the scene's builder is kept for
        // the next frame.
        std::string name = std::exchange(pendingScene_, std::string{});
        SwitchScene(name);
    }
}

void World::FlushDestroyed() {
    // Destroying may queue more (OnDestroy handlers destroying others): loop until quiet.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        // Taken out whole, because destroy handlers may append to the live queue during the loop.
        auto comps = std::move(componentDestroyQueue_);
        componentDestroyQueue_.clear();
        for (auto& ref : comps) {
            Component* c = ref.Get();
            if (!c)
                continue;
            Node* n = c->node();
            c->DoDestroy();
            // Frees the component, so a second entry for it in this batch reads null and is
            // skipped.
            std::erase_if(n->components_,
                          [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
        }
        auto nodes = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& ref : nodes) {
            // Null when the node already went down with an ancestor earlier in the batch.
            Node* n = ref.Get();
            if (!n)
                continue;
            if (!n->parent()) {
                n->DestroyNow();  // a root: emptied, kept
                n->children_.clear();
                n->components_.clear();
                continue;
            }
            DestroyImmediate(n);
        }
    }
}

void World::SwitchScene(const std::string& name) {
    auto it = scenes_.find(name);
    if (it == scenes_.end())
        return;
    sceneRoot_->DestroyNow();
    sceneRoot_ = MakeRoot("Scene");
    std::string previous = activeScene_;
    // Set before the builder runs, so the builder sees the new name; listeners are told once the
    // new tree is built.
    activeScene_ = name;
    it->second(*sceneRoot_);
    activeSceneChanged.Invoke(previous, activeScene_);
}

}  // namespace velmora
