// What a durable acknowledgement costs: a progress save on the SQLite store with every
// commit synced (synchronous=FULL, the server's setting) against syncing at checkpoints
// only (NORMAL), each save committed alone or in groups (the server's way: the saves
// that arrive during one sync share the next), from 1, 8 and 32 request threads at once.
//   taskset -c 2 build/bench/store_bench --benchmark_filter=SaveProgress
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <memory>
#include <string>

#include "server/SqliteStore.h"

namespace velmora::server {
namespace {

struct StoreFixture {
    std::filesystem::path dir;
    std::unique_ptr<AccountStore> store;  // through the interface, as the server calls it
};

StoreFixture* fixture = nullptr;

void BM_SaveProgress(benchmark::State& state) {
    const bool durable = state.range(0) != 0;
    const bool group = state.range(1) != 0;
    if (state.thread_index() == 0) {
        fixture = new StoreFixture();
        fixture->dir = std::filesystem::temp_directory_path() /
                       ("velmora-store-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(fixture->dir);
        fixture->store = std::make_unique<SqliteStore>((fixture->dir / "bench.db").string(),
                                                       state.threads(), durable, group);
        for (int i = 0; i < state.threads(); ++i)
            fixture->store->Register(std::to_string(i + 1), "p" + std::to_string(i),
                                     "p" + std::to_string(i), "2026-01-01 00:00:00");
    }
    const std::string id = std::to_string(state.thread_index() + 1);
    Progress p;
    p.world = 3;
    p.date = "2026-01-01 00:00:00";
    // Saves each alone from many threads wait for one another's write lock, and some
    // wait out its timeout: counted, not fatal.
    int64_t failed = 0;
    for (auto _ : state) {
        ++p.money;
        try {
            benchmark::DoNotOptimize(fixture->store->SaveProgress(id, p));
        } catch (const StoreError&) {
            ++failed;
        }
    }
    state.counters["failed"] = benchmark::Counter(static_cast<double>(failed));
    state.SetItemsProcessed(state.iterations());  // saves a second, all threads together
    if (state.thread_index() == 0) {
        state.counters["durable"] = durable;
        state.counters["group"] = group;
        fixture->store.reset();
        std::filesystem::remove_all(fixture->dir);
        delete fixture;
        fixture = nullptr;
    }
}
BENCHMARK(BM_SaveProgress)
    ->ArgNames({"durable", "group"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Threads(1)
    ->Threads(8)
    ->Threads(32)
    ->UseRealTime();

}  // namespace
}  // namespace velmora::server
