// The wheel's per-frame cost: the spin and pointer steps alone, and a whole room
// wheel (24 field views) spinning in the headless world.
#include <benchmark/benchmark.h>

#include <cmath>

#include "game/wheel/UIWheel.h"
#include "game/wheel/WheelManager.h"
#include "game/wheel/WheelPhysics.h"
#include "support/TestApp.h"

namespace velmora {
namespace {

// One iteration is a whole spin, from speed 720 until StepWheelSpin returns true, not a single
// frame. The step that ends the spin is not counted in frames.
void BM_FreeSpinToStop(benchmark::State& state) {
    for (auto _ : state) {
        float angle = 0, speed = 720;
        int frames = 0;
        while (!StepWheelSpin(angle, speed, 0.98f, 1.f / 60))
            ++frames;
        benchmark::DoNotOptimize(angle);
        benchmark::DoNotOptimize(frames);
    }
}
BENCHMARK(BM_FreeSpinToStop);

// The same spin with the pointer stepped after the wheel on each frame, so the time above
// BM_FreeSpinToStop is the pointer's share. The pointer state is new for each spin, so nothing
// carries over from the last one.
void BM_PointerSpinToStop(benchmark::State& state) {
    WheelPointerTuning tuning;
    for (auto _ : state) {
        WheelPointerState pointer;
        float angle = 0, speed = 720;
        int ticks = 0;
        while (!StepWheelSpin(angle, speed, 0.98f, 1.f / 60))
            ticks += StepWheelPointer(pointer, tuning, angle, speed, 1.f / 60);
        benchmark::DoNotOptimize(ticks);
    }
}
BENCHMARK(BM_PointerSpinToStop);

// The manager is built once outside the loop, so only LoadWheel is timed.
void BM_LoadLayout(benchmark::State& state) {
    WheelManager manager;
    for (auto _ : state) {
        auto pieces = manager.LoadWheel(3);
        benchmark::DoNotOptimize(pieces.data());
    }
}
BENCHMARK(BM_LoadLayout);

void BM_WheelFrameWhileSpinning(benchmark::State& state) {
    test::TestApp app;
    UIWheel* wheel = UIWheel::GetWheel();
    wheel->InitializeWheel(3);
    wheel->Show();
    // Runs a second of frames first, so that showing the wheel is not part of the measurement.
    app.Advance(1);
    for (auto _ : state) {
        // Set again before every frame; otherwise the wheel would slow down and stop, and later
        // iterations would time a wheel at rest.
        wheel->isRotationAnimationPlaying = true;
        wheel->afterAnimation = false;
        wheel->rotationSpeed = 720;
        app.StepFrame();
    }
}
BENCHMARK(BM_WheelFrameWhileSpinning);

}  // namespace
}  // namespace velmora
