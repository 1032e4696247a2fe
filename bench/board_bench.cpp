// The sentence board: laying out a full four-line sentence (tiles made from the
// template), and uncovering all of its letters one by one, per operation.
#include <benchmark/benchmark.h>

#include <set>
#include <string>
#include <vector>

#include "game/board/SentencePanelController.h"
#include "game/common/SentenceLayout.h"
#include "game/localization/LettersArrays.h"
#include "game/localization/TextCase.h"
#include "support/TestApp.h"

namespace velmora {
namespace {

// 11 + 13 + 13 + 11 characters, every slot of the board, 41 tiles.
constexpr const char* kSentence = "A QUICK FOX#JUMPED OVER A#SLEEPING LAZY#DOG AT DAWN";

struct BenchBoard {
    test::TestApp app{1.0 / 60.0, 7};
    SentencePanelController* board = SentencePanelController::Build(app.root());
    BenchBoard() {
        board->SetAlphabet(
            LettersArrays::GetLettersArray(LettersArrays::kVowels, "English (en)"),
            LettersArrays::GetLettersArray(LettersArrays::kConsonants, "English (en)"));
        app.StepFrame();
    }
    bool Fits(benchmark::State& state) {
        if (board->SetSentence(kSentence, "CATEGORY") && board->slotsWithChar.size() == 41)
            return true;
        state.SkipWithError("the benchmark sentence does not fit the board");
        return false;
    }
};

std::vector<std::string> DistinctLetters(std::string_view sentence) {
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (std::string& c : SplitLetters(sentence))
        if (c != " " && c != "#" && seen.insert(c).second)
            out.push_back(std::move(c));
    return out;
}

void BM_LayOutSentenceOnly(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(LayOutSentence(kSentence));
}
BENCHMARK(BM_LayOutSentenceOnly)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_SetSentenceFourLines(benchmark::State& state) {
    BenchBoard b;
    if (!b.Fits(state))
        return;
    int sinceFrame = 0;
    for (auto _ : state) {
        b.board->SetSentence(kSentence, "CATEGORY");
        if (++sinceFrame == 16) {
            // Replaced tiles go at the end of a frame; do not let them pile up.
            state.PauseTiming();
            b.app.StepFrame();
            sinceFrame = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_SetSentenceFourLines)->Repetitions(9)->ReportAggregatesOnly(true);

// One iteration uncovers every distinct letter of the sentence; "per_letter" is the
// time of one UncoverLetter call (state change, analysis, reveal routine started).
void BM_UncoverAllLettersOneByOne(benchmark::State& state) {
    BenchBoard b;
    if (!b.Fits(state))
        return;
    const std::vector<std::string> letters = DistinctLetters(kSentence);
    for (auto _ : state) {
        state.PauseTiming();
        b.board->SetSentence(kSentence, "CATEGORY");
        b.app.StepFrame();
        state.ResumeTiming();
        for (const std::string& l : letters)
            b.board->UncoverLetter(l, false);
        benchmark::DoNotOptimize(b.board->GetNotGuessedCharactersAmount());
    }
    state.counters["per_letter"] = benchmark::Counter(
        static_cast<double>(letters.size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UncoverAllLettersOneByOne)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace velmora
