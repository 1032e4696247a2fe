#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Node.h"

namespace velmora {

// One frame, in this order, in every back-end:
//   1. Input        back-end input and finished HTTP transfers (systems)
//   2. Start        pending Start() calls
//   3. FixedUpdate  one call per fixed step that game time has passed
//   4. Update
//   5. Routines     step routines, then delayed calls
//   6. Tweens       (systems)
//   7. LateUpdate
//   8. Render       (systems)
//   9. EndOfFrame   routines waiting for the end of the frame
//  10. Destroy      deferred destruction, then a pending scene change
enum class FramePhase { Input, Tweens, Render };

class AsyncSceneLoad {
  public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    // While false the load stops at 0.9 and the scene is not shown.
    bool allowSceneActivation = true;

  private:
    friend class World;
    std::string scene;
    float progress_ = 0;
    bool done_ = false;
    int framesLeft = 2;
};

// The scene graph and frame loop of one running program. There is one current world;
// tests create their own.
class World {
  public:
    using SceneBuilder = std::function<void(Node& root)>;

    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World* Current();

    // Advance one frame. `realDelta` is the real time since the previous frame; it is
    // clamped to maxDeltaTime so a stall or a resume never jumps game timers far.
    void Step(double realDelta);
    double maxDeltaTime = 1.0 / 3.0;

    // Roots. The scene root is replaced on every scene load; nodes under the
    // persistent root survive scene changes.
    Node& sceneRoot() { return *sceneRoot_; }
    Node& persistentRoot() { return *persistentRoot_; }
    void DontDestroyOnLoad(Node* node);

    // Scenes by name.
    void RegisterScene(std::string name, SceneBuilder builder);
    bool HasScene(std::string_view name) const;
    // Replaces the scene at the end of this frame. False (and an error line) when the
    // name is not registered.
    bool LoadScene(std::string_view name);
    // Builds over a few frames; shows the scene when done and allowed.
    std::shared_ptr<AsyncSceneLoad> LoadSceneAsync(std::string_view name);
    const std::string& activeSceneName() const { return activeScene_; }
    // (previous name, new name)
    Event<const std::string&, const std::string&> activeSceneChanged;

    // Engine systems hook into the frame here. The token unregisters on destruction.
    [[nodiscard]] Subscription AddSystem(FramePhase phase, std::function<void()> fn);

    // Quitting: services refuse to be created again from then on.
    void Quit() { quitting_ = true; }
    bool quitting() const { return quitting_; }

    // Finds the first component of a type in both roots (including inactive nodes).
    template <typename T>
    T* FindComponent() const {
        if (auto* t = persistentRoot_->GetComponentInChildren<T>(true))
            return t;
        return sceneRoot_->GetComponentInChildren<T>(true);
    }
    template <typename T>
    std::vector<T*> FindComponents() const {
        auto a = persistentRoot_->GetComponentsInChildren<T>(true);
        auto b = sceneRoot_->GetComponentsInChildren<T>(true);
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
    // A node by path from either root: "Utilities", "Canvas/BottomPanel".
    Node* Find(std::string_view path) const;

    // Internal: used by Node and Component.
    void QueueStart(Component* c);
    void QueueDestroy(Node* node);
    void QueueDestroy(Component* c);

  private:
    void RunStarts();
    void Traverse(Node& n, void (*fn)(Component&));
    void RunRoutines(Node& n, bool endOfFrame, const RoutineClock& clock);
    void RunSystems(FramePhase phase);
    void FlushDestroyed();
    void SwitchScene(const std::string& name);
    std::unique_ptr<Node> MakeRoot(std::string name);

    std::unique_ptr<Node> persistentRoot_;
    std::unique_ptr<Node> sceneRoot_;
    std::map<std::string, SceneBuilder, std::less<>> scenes_;
    std::string activeScene_;
    std::string pendingScene_;
    std::vector<std::shared_ptr<AsyncSceneLoad>> asyncLoads_;
    std::vector<WeakRef<Component>> startQueue_;
    std::vector<WeakRef<Node>> destroyQueue_;
    std::vector<WeakRef<Component>> componentDestroyQueue_;
    struct System {
        unsigned long long id;
        FramePhase phase;
        std::function<void()> fn;
    };
    std::vector<System> systems_;
    unsigned long long nextSystemId_ = 1;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool quitting_ = false;
    World* previous_ = nullptr;
};

}  // namespace velmora
