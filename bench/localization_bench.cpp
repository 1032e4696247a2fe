// Start-up cost of the string tables and the cost of one lookup.
#include <benchmark/benchmark.h>

#include "engine/formats/Ini.h"
#include "game/localization/LanguageController.h"
#include "game/localization/Locales.h"
#include "game/localization/StringTable.h"
#include "game/localization/TextCase.h"

namespace velmora {
namespace {

// Reading and indexing all 17 shipped tables: what a run pays once.
void BM_LoadAllStringTables(benchmark::State& state) {
    for (auto _ : state) {
        StringTable table = StringTable::LoadAll();
        benchmark::DoNotOptimize(table.KeyCount());
    }
}
BENCHMARK(BM_LoadAllStringTables)->Unit(benchmark::kMicrosecond);

const char* const kKeys[] = {
    "gameroom_your_move_panel", "gameroom_choose_letter", "prize_panel_hint", "gameroom_buy_vowel",
    "gameroom_solve_panel",     "currency_suffix",        "player_index",     "serverURL"};

// GetString in each of the 17 languages, cycling over the keys the game looks up.
void BM_GetString(benchmark::State& state) {
    std::vector<std::unique_ptr<LanguageController>> controllers;
    for (const Locale& l : AllLocales())
        controllers.push_back(
            std::make_unique<LanguageController>(l.code, StringTable::LoadAll(), IniFile{}));
    size_t i = 0;
    for (auto _ : state) {
        const LanguageController& lc = *controllers[i % controllers.size()];
        benchmark::DoNotOptimize(lc.GetString(kKeys[i % std::size(kKeys)]));
        ++i;
    }
}
BENCHMARK(BM_GetString);

void BM_GetStringWithNewLinesAndSpaces(benchmark::State& state) {
    LanguageController lc("pl", StringTable::LoadAll(), IniFile{});
    for (auto _ : state)
        benchmark::DoNotOptimize(lc.GetStringWithNewLinesAndSpaces("currency_suffix"));
}
BENCHMARK(BM_GetStringWithNewLinesAndSpaces);

// A key no language has: the fallback path after its one warning.
void BM_GetStringMissingKey(benchmark::State& state) {
    LanguageController lc("pl", StringTable::LoadAll(), IniFile{});
    lc.GetString("no_such_key");
    for (auto _ : state)
        benchmark::DoNotOptimize(lc.GetString("no_such_key"));
}
BENCHMARK(BM_GetStringMissingKey);

// Upper-casing a full board sentence, as each level start does.
void BM_ToUpperSentence(benchmark::State& state) {
    const std::string sentence = "zażółć gęślą jaźń#i idź do domu";
    for (auto _ : state)
        benchmark::DoNotOptimize(ToUpper(sentence, "pl"));
}
BENCHMARK(BM_ToUpperSentence);

}  // namespace
}  // namespace velmora
