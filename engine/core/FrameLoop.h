#pragma once

#include "engine/core/Time.h"

namespace velmora {

// Advances the clocks of Time. The world calls it; nothing else should.
class FrameLoop {
  public:
    static void Reset() {
        double scale = Time::s_.timeScale;
        double fixed = Time::s_.fixedDeltaTime;
        Time::s_ = Time::State{};
        Time::s_.timeScale = scale;
        Time::s_.fixedDeltaTime = fixed;
    }
    // The clocks as they stand, and put back (a replay starts where its recording did,
    // so sums of frame times round the same way).
    static detail::TimeState Save() { return Time::s_; }
    static void Restore(const detail::TimeState& state) { Time::s_ = state; }
    static void BeginFrame(double realDelta, double maxDelta) {
        auto& s = Time::s_;
        if (realDelta < 0)
            realDelta = 0;
        if (realDelta > maxDelta)
            realDelta = maxDelta;
        s.unscaledDeltaTime = realDelta;
        s.realTime += realDelta;
        s.deltaTime = realDelta * s.timeScale;
        s.frameDeltaTime = s.deltaTime;
        s.time += s.deltaTime;
        ++s.frameCount;
    }
    // True while another fixed step is due; deltaTime reads the fixed step meanwhile.
    static bool NextFixedStep() {
        auto& s = Time::s_;
        // The small slack keeps float sums of equal frame times from dropping a step.
        if (s.fixedTime + s.fixedDeltaTime > s.time + 1e-7) {
            EndFixedSteps();
            return false;
        }
        s.fixedTime += s.fixedDeltaTime;
        s.inFixedStep = true;
        s.deltaTime = s.fixedDeltaTime;
        return true;
    }
    static void EndFixedSteps() {
        auto& s = Time::s_;
        s.inFixedStep = false;
        s.deltaTime = s.frameDeltaTime;
    }
};

}  // namespace velmora
