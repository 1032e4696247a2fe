// The player record: encoding and decoding the stream, and a save and a start-up load
// through the preferences file. Run with repetitions; read the medians.
#include <benchmark/benchmark.h>

#include "engine/core/Log.h"
#include "engine/formats/Nrbf.h"
#include "game/content/CryptedFileSaver.h"
#include "game/player_state/PlayerData.h"
#include "game/player_state/PreferencesStore.h"
#include "support/TestApp.h"

namespace velmora {
namespace {

PlayerData BusyRecord() {
    PlayerData d = PlayerData::Create({2025, 6, 1, 9, 30, 15});
    d.money = 123456;
    d.gems = 17;
    d.playerName = "Zażółć gęślą";
    d.userId = "10987654321";
    d.facebookId = d.userId;
    d.playerGender = GENDER::FEMALE;
    d.language = "pl";
    d.currentWorld = 12;
    d.currentLevel = 7;
    return d;
}

void BM_EncodeRecord(benchmark::State& state) {
    PlayerData d = BusyRecord();
    for (auto _ : state)
        benchmark::DoNotOptimize(nrbf::Write(d.ToNrbf()));
}
BENCHMARK(BM_EncodeRecord)->Repetitions(5)->DisplayAggregatesOnly(true);

void BM_DecodeRecord(benchmark::State& state) {
    std::string bytes = nrbf::Write(BusyRecord().ToNrbf());
    for (auto _ : state)
        benchmark::DoNotOptimize(CryptedFileSaver::FromBytes<PlayerData>(bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeRecord)->Repetitions(5)->DisplayAggregatesOnly(true);

// What a start costs: the legacy check, reading the file, decoding it.
void BM_LoadAtStart(benchmark::State& state) {
    test::TempDir dir;
    PreferencesStore store(dir.path() / "userPreferences.dat", dir.path() / "legacy.dat");
    store.Write(BusyRecord());
    LogCapture quiet;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.Load({2025, 6, 1, 9, 30, 15}));
        quiet.Clear();
    }
}
BENCHMARK(BM_LoadAtStart)->Repetitions(5)->DisplayAggregatesOnly(true);

// A save: the backup rename, the temporary file synced to disk, the rename over.
void BM_Save(benchmark::State& state) {
    test::TempDir dir;
    PreferencesStore store(dir.path() / "userPreferences.dat", {});
    PlayerData d = BusyRecord();
    store.Write(d);
    for (auto _ : state) {
        ++d.gameRuns;
        benchmark::DoNotOptimize(store.Write(d));
    }
}
BENCHMARK(BM_Save)->Repetitions(5)->DisplayAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmora
