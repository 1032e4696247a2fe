#pragma once

#include <functional>

#include "engine/core/Time.h"
#include "engine/scene/World.h"

namespace velmora::test {

inline constexpr double kFrame = 1.0 / 60;

// Runs a hook in Update, before the Tweens phase of the same frame.
struct UpdateHook : Component {
    std::function<void()> fn;
    void Update() override {
        if (fn)
            fn();
    }
};

// A world stepped in whole 60 Hz frames, with one owner node and a hook.
class TweenTestWorld {
  public:
    TweenTestWorld() {
        Time::SetTimeScale(1);
        owner = world.sceneRoot().AddChild("Owner");
        hook = world.sceneRoot().AddChild("Hook")->AddComponent<UpdateHook>();
    }
    ~TweenTestWorld() { Time::SetTimeScale(1); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world.Step(kFrame);
    }
    // Frames until `done` holds, at most `limit`; the frame number it held on, or -1.
    long long FramesUntil(const std::function<bool()>& done, int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            world.Step(kFrame);
            if (done())
                return Time::frameCount();
        }
        return -1;
    }

    World world;
    Node* owner = nullptr;
    UpdateHook* hook = nullptr;
};

}  // namespace velmora::test
