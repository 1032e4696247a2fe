#pragma once

#include <cstdint>

namespace velmora {

namespace detail {
struct TimeState {
    double time = 0;
    double deltaTime = 0;
    double realTime = 0;
    double unscaledDeltaTime = 0;
    double fixedDeltaTime = 0.02;
    double fixedTime = 0;
    double timeScale = 1;
    double frameDeltaTime = 0;  // deltaTime outside the fixed steps
    std::int64_t frameCount = 0;
    bool inFixedStep = false;
};
}  // namespace detail

// Time as the frame loop hands it out. Game code reads it here and never asks the
// operating system: the headless back-end steps these numbers exactly.
//  - game time is scaled by timeScale (0 pauses it);
//  - real time ignores the scale;
//  - fixed steps of fixedDeltaTime follow game time.
class Time {
  public:
    static double time() { return s_.time; }
    static float deltaTime() { return static_cast<float>(s_.deltaTime); }
    static double deltaTimeD() { return s_.deltaTime; }
    static double realtimeSinceStartup() { return s_.realTime; }
    static float unscaledDeltaTime() { return static_cast<float>(s_.unscaledDeltaTime); }
    static double unscaledDeltaTimeD() { return s_.unscaledDeltaTime; }
    static float fixedDeltaTime() { return static_cast<float>(s_.fixedDeltaTime); }
    static double fixedTime() { return s_.fixedTime; }
    static std::int64_t frameCount() { return s_.frameCount; }
    static float timeScale() { return static_cast<float>(s_.timeScale); }
    static void SetTimeScale(double scale) { s_.timeScale = scale < 0 ? 0 : scale; }
    static void SetFixedDeltaTime(double step) { s_.fixedDeltaTime = step > 0 ? step : 0.02; }
    // True while the frame loop runs fixed steps: deltaTime() then reads the fixed step.
    static bool inFixedStep() { return s_.inFixedStep; }

  private:
    friend class FrameLoop;
    using State = detail::TimeState;
    static inline State s_{};
};

}  // namespace velmora
