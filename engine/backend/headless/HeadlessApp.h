#pragma once

#include <cmath>
#include <cstdint>
#include <functional>

#include "engine/core/Random.h"
#include "engine/scene/World.h"

namespace velmora {

// The deterministic back-end: no window, no clock. Every frame is exactly
// `frameTime` seconds of real time; tests and tools step it.
class HeadlessApp {
  public:
    explicit HeadlessApp(double frameTime = 1.0 / 60.0, std::uint32_t seed = 7)
        : frameTime_(frameTime) {
        Random::Seed(seed, seed * 2654435761u + 1);
    }

    World& world() { return world_; }
    double frameTime() const { return frameTime_; }
    void SetFrameTime(double t) { frameTime_ = t > 0 ? t : frameTime_; }

    void StepFrame() { world_.Step(frameTime_); }
    void StepFrames(int n) {
        for (int i = 0; i < n; ++i)
            StepFrame();
    }
    // Whole frames covering `seconds` of real time.
    int Advance(double seconds) {
        int n = FramesFor(seconds);
        StepFrames(n);
        return n;
    }
    // Steps until the condition holds (checked after each frame) or `maxSeconds`
    // passed; returns whether it held.
    bool AdvanceUntil(const std::function<bool()>& condition, double maxSeconds) {
        int limit = FramesFor(maxSeconds);
        for (int i = 0; i < limit; ++i) {
            if (condition())
                return true;
            StepFrame();
        }
        return condition();
    }
    int FramesFor(double seconds) const {
        return static_cast<int>(std::ceil(seconds / frameTime_ - 1e-9));
    }

  private:
    World world_;
    double frameTime_;
};

}  // namespace velmora
