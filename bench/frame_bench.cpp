// One headless frame of a busy screen, and the cost of making and dropping a panel.
//
//   BM_Frame/nodes:N  N nodes in panels of 50 (images, a text in ten, a button in
//                     twenty, a per-frame behaviour in ten), 200 endless tweens,
//                     100 routines waiting, one node destroyed and one made every
//                     frame; with pointer:1 also a pointer move a frame (a hover raycast).
//                     The frame should stay well under 0.5 ms at 2,000 nodes and grow
//                     linearly with N (see the BigO/RMS lines).
//   BM_PanelFromTemplate  a 200-node panel made from its template, run for one frame
//                         (its Start calls), destroyed, and freed at the end of the
//                         next frame: two frames of an otherwise empty world.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/scene/Templates.h"
#include "engine/scene/World.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace {

using namespace velmora;

constexpr double kFrame = 1.0 / 60;
constexpr int kTweens = 200;
constexpr int kRoutines = 100;
constexpr int kPanelSize = 50;

float g_sink = 0;

// Something with per-frame work, as most screens have a few of.
struct Ticker : Behaviour {
    float phase = 0;
    void Update() override { phase += Time::deltaTime(); }
    void LateUpdate() override { g_sink += phase * 1e-9f; }
};

// A behaviour whose routine waits for something that does not happen during the run.
struct Waiter : Behaviour {
    int kind = 0;
    bool flag = false;
    void Start() override { StartRoutine(Wait()); }
    Routine Wait() {
        for (;;) {
            switch (kind % 3) {
                case 0:
                    co_await WaitSeconds{1e6};
                    break;
                case 1:
                    co_await WaitRealSeconds{1e6};
                    break;
                default:
                    co_await WaitUntil{[this] { return flag; }};
                    break;
            }
        }
    }
};

// Replaces one slot a frame: a popup that goes and a new one that comes.
struct Churn : Behaviour {
    Node* holder = nullptr;
    int made = 0;
    void Update() override {
        if (holder->ChildCount() > 0)
            Destroy(holder->Child(0));
        Node* n = holder->AddChild("Toast_" + std::to_string(made++));
        n->AddComponent<Image>();
    }
};

void AddSlot(Node* parent, int index) {
    Node* n = parent->AddChild("Slot_" + std::to_string(index));
    n->rect().SetPlaced(
        {0, 1}, {20.f * static_cast<float>(index % 10), -40.f * static_cast<float>(index / 10)},
        {18, 38});
    n->AddComponent<Image>();
    if (index % 10 == 3)
        n->AddComponent<Text>()->text = "A";
    if (index % 20 == 7)
        n->AddComponent<Button>();
    if (index % 10 == 5)
        n->AddComponent<Ticker>();
}

struct Scene {
    std::vector<Node*> nodes;
};

Scene BuildScene(World& world, int count) {
    Scene scene;
    Node* canvas = world.sceneRoot().AddChild("Canvas");
    canvas->rect().SetStretch();
    canvas->AddComponent<Canvas>();
    Node* toasts = canvas->AddChild("Toasts");
    toasts->AddComponent<Churn>()->holder = toasts;
    int made = 2;
    for (int p = 0; made < count; ++p) {
        Node* panel = canvas->AddChild("Panel_" + std::to_string(p));
        panel->AddComponent<CanvasGroup>();
        ++made;
        for (int i = 0; i < kPanelSize - 1 && made < count; ++i, ++made) {
            AddSlot(panel, i);
            scene.nodes.push_back(panel->Child(panel->ChildCount() - 1));
        }
    }
    return scene;
}

void StartTweens(const Scene& scene) {
    std::size_t stride = scene.nodes.size() / kTweens;
    for (int i = 0; i < kTweens; ++i) {
        Node* n = scene.nodes[static_cast<std::size_t>(i) * stride];
        TweenHandle h;
        switch (i % 5) {
            case 0:
                h = Tweens::Move(n, {100, 50}, 0.5f).SetEase(Ease::OutCubic);
                break;
            case 1:
                h = Tweens::Scale(n, 1.2f, 0.4f).SetEase(Ease::OutBack);
                break;
            case 2:
                h = Tweens::Fade(n->GetComponent<Image>(), 0.f, 0.3f).SetEase(Ease::InOutSine);
                break;
            case 3:
                h = Tweens::Resize(n, {30, 30}, 0.45f).SetEase(Ease::OutBounce);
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

void StartRoutines(const Scene& scene) {
    std::size_t stride = scene.nodes.size() / kRoutines;
    for (int i = 0; i < kRoutines; ++i)
        scene.nodes[static_cast<std::size_t>(i) * stride + 1]->AddComponent<Waiter>()->kind = i;
}

// range(1): 0 a touch screen between touches (the input phase finds nothing queued),
// 1 a pointer moving every frame and hovering (one raycast a frame, as during a drag).
void BM_Frame(benchmark::State& state) {
    World world;
    auto scene = BuildScene(world, static_cast<int>(state.range(0)));
    StartTweens(scene);
    StartRoutines(scene);
    EventSystem* events = EventSystem::Current();
    const bool moving = state.range(1) != 0;
    events->touchInput = !moving;
    world.Step(kFrame);
    world.Step(kFrame);
    float x = 0;
    for (auto _ : state) {
        if (moving) {
            x = x > 700 ? 0 : x + 3;
            events->PointerMove({x, 640});
        }
        world.Step(kFrame);
    }
    state.SetComplexityN(state.range(0));
    state.counters["tweens"] = Tweens::ActiveCount();
    benchmark::DoNotOptimize(g_sink);
}
BENCHMARK(BM_Frame)
    ->ArgNames({"nodes", "pointer"})
    ->ArgsProduct({{500, 1000, 2000, 4000, 8000}, {0}})
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame)
    ->ArgNames({"nodes", "pointer"})
    ->ArgsProduct({{500, 1000, 2000, 4000, 8000}, {1}})
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

constexpr int kTemplateNodes = 200;

void RegisterBenchPanel() {
    Templates::Register("BenchPanel", [](Node& parent) {
        Node* panel = parent.AddChild("BenchPanel");
        panel->rect().SetStretch();
        panel->AddComponent<Canvas>();
        panel->AddComponent<CanvasGroup>();
        Node* rows = panel->AddChild("Rows");
        int made = 2;
        for (int r = 0; made < kTemplateNodes; ++r) {
            Node* row = rows->AddChild("Row_" + std::to_string(r));
            ++made;
            for (int i = 0; i < 19 && made < kTemplateNodes; ++i, ++made)
                AddSlot(row, i);
        }
        return panel;
    });
}

void BM_PanelFromTemplate(benchmark::State& state) {
    World world;
    RegisterBenchPanel();
    world.Step(kFrame);
    for (auto _ : state) {
        Node* panel = Templates::Create("BenchPanel", world.sceneRoot());
        world.Step(kFrame);  // Start, one frame, then deferred destruction
        Destroy(panel);
        world.Step(kFrame);
    }
    Templates::Unregister("BenchPanel");
}
BENCHMARK(BM_PanelFromTemplate)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
