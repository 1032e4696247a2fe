#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "game/content/QuestionsManager.h"
#include "game/game_room/LevelSimulator.h"
#include "support/TestApp.h"

// Whole story levels played headless by computer opponents (what velmora-tool simulate
// runs), and the first load of a world's questions with their order.

namespace {

using namespace velmora;

struct QuietLog {
    int id = Log::AddSink([](LogLevel, std::string_view) {});
    ~QuietLog() { Log::RemoveSink(id); }
};

// 1000 Normal levels of a world per iteration; levels_per_second (processor time of
// the one core it runs on) is the figure to watch.
void BM_Simulate1000NormalLevels(benchmark::State& state) {
    QuietLog quiet;
    LevelSimulator::Options options;
    options.world = static_cast<int>(state.range(0));
    options.levelType = LevelType::Normal;
    LevelSimulator simulator(options);
    if (!simulator.Ready()) {
        state.SkipWithError("no questions");
        return;
    }
    long long levels = 0, turns = 0;
    double wallSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const LevelSimulator::Totals totals = simulator.Play(1000);
        wallSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        levels += totals.games;
        turns += totals.turns;
        benchmark::DoNotOptimize(totals.solved);
    }
    state.counters["levels_per_second"] =
        benchmark::Counter(static_cast<double>(levels), benchmark::Counter::kIsRate);
    // Wall time too: nothing of a level may wait on the disk (the question order and
    // the name rotation stay in memory), so the two figures should be close.
    state.counters["levels_per_wall_second"] = wallSeconds > 0 ? levels / wallSeconds : 0;
    state.counters["turns_mean"] = levels ? static_cast<double>(turns) / levels : 0;
}
BENCHMARK(BM_Simulate1000NormalLevels)
    ->Arg(1)
    ->Arg(29)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A world's question file read and its order drawn and written, as on the first level
// of that world in a run; then the same with the order already on disk.
void BM_LoadWorldQuestions(benchmark::State& state) {
    QuietLog quiet;
    const int world = static_cast<int>(state.range(0));
    const bool orderOnDisk = state.range(1) != 0;
    test::TempDir folder;
    const auto previous = PersistentData::Path();
    PersistentData::SetPath(folder.path());
    if (orderOnDisk) {
        QuestionsManager first;
        first.GetQuestionsData(world, "en");
    }
    size_t questions = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!orderOnDisk)
            for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
                std::filesystem::remove_all(entry.path());
        auto manager = std::make_unique<QuestionsManager>();
        state.ResumeTiming();
        QuestionsData* set = manager->GetQuestionsData(world, "en");
        benchmark::DoNotOptimize(set);
        questions = set ? set->questions.size() : 0;
        state.PauseTiming();
        manager.reset();
        state.ResumeTiming();
    }
    PersistentData::SetPath(previous);
    state.counters["questions"] = static_cast<double>(questions);
}
BENCHMARK(BM_LoadWorldQuestions)
    ->Args({1, 0})
    ->Args({29, 0})
    ->Args({1, 1})
    ->Args({29, 1})
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
