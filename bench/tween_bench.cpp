/*
 * Measures one world step over a fixed tree of nodes, with and without running tweens, so that the
 * difference between the two runs is what the tweens cost. The tree is built and the tweens are
 * started once, before the timed loop.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/scene/World.h"
#include "engine/tween/Tween.h"

namespace {

using namespace velmora;

// Written by the value tweens and read after the loop, so their callback has a visible effect.
float g_sink = 0;

// About the size of a busy game-room screen: 2,000 nodes, 40 panels of 50.
std::vector<Node*> BuildScene(World& world) {
    std::vector<Node*> nodes;
    for (int p = 0; p < 40; ++p) {
        Node* panel = world.sceneRoot().AddChild("Panel_" + std::to_string(p));
        // A panel goes in ahead of its 49 children, so panel p sits at index 50 * p.
        nodes.push_back(panel);
        for (int i = 0; i < 49; ++i)
            nodes.push_back(panel->AddChild("Slot_" + std::to_string(i)));
    }
    return nodes;
}

// Endless ping-pong loops, so every tween is still running in every measured frame.
void StartTweens(const std::vector<Node*>& nodes, int count) {
    for (int i = 0; i < count; ++i) {
        // Every tenth node gets a tween, so 200 tweens reach index 1990 of 2,000 and a larger
        // count would run past the end. Indices 0, 50, 100 and so on are panels, so every fifth
        // tween changes a node with 49 children.
        Node* n = nodes[static_cast<std::size_t>(i) * 10];
        TweenHandle h;
        switch (i % 4) {
            case 0:
                h = Tweens::Move(n, {100, 50}, 0.5f).SetEase(Ease::OutCubic);
                break;
            case 1:
                h = Tweens::Scale(n, 1.2f, 0.4f).SetEase(Ease::OutBack);
                break;
            case 2:
                h = Tweens::Rotate(n, 30, 0.3f).SetEase(Ease::InOutSine);
                break;
            default:
                h = Tweens::Value(n, 0.f, 1.f, 0.35f, [](float v) { g_sink = v; })
                        .SetEase(Ease::OutElastic)
                        .SetIgnoreTimeScale();
                break;
        }
        h.SetLoops(-1, LoopType::PingPong).SetId("bench");
    }
}

// range(0) tweens on the scene; 0 is the cost of the frame without them.
void BM_WorldStep2000Nodes(benchmark::State& state) {
    World world;
    auto nodes = BuildScene(world);
    StartTweens(nodes, static_cast<int>(state.range(0)));
    // One step outside the timing takes the first-frame work out of the measurement.
    world.Step(1.0 / 60);
    for (auto _ : state)
        world.Step(1.0 / 60);
    state.counters["tweens"] = Tweens::ActiveCount();
    benchmark::DoNotOptimize(g_sink);
}
BENCHMARK(BM_WorldStep2000Nodes)
    ->ArgName("tweens")
    ->Arg(0)
    ->Arg(200)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
