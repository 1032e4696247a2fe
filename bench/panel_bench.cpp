// The bottom panel's keyboards: a show/hide cycle of each (keys made from their
// templates once, before timing), and one frame of the room's panel with all three
// keyboards built and one of them sliding. Reported as medians of repetitions.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "game/board/ConsonantsKeyboard.h"
#include "game/board/SentencePanelController.h"
#include "game/board/SolvingKeyboard.h"
#include "game/board/VowelsKeyboard.h"
#include "game/localization/LanguageController.h"
#include "game/localization/LettersArrays.h"
#include "game/room_panels/BottomPanel.h"
#include "support/TestApp.h"

namespace velmora {
namespace {

constexpr double kFrame = 1.0 / 60.0;
// Whole slide frames: 0.8 s at 60 frames a second.
constexpr int kSlideFrames = 49;

struct BenchPanel {
    test::TestApp app{kFrame, 7};
    std::unique_ptr<LanguageController> language;
    BottomPanel* panel = nullptr;

    BenchPanel() {
        LanguageController::ResetForTests();
        // Polish: 23 consonants, 9 vowels, 32 letters and a backspace.
        language = std::make_unique<LanguageController>(
            "pl", StringTable::FromTexts({{"pl", "currency_suffix = zl\n"}}), IniFile{});
        language->Start();
        Node* room = app.root().AddChild("GameRoom");
        room->rect().SetStretch();
        auto* board = SentencePanelController::Build(*room);
        board->SetAlphabet(LettersArrays::GetVowelsArray(), LettersArrays::GetConsonantsArray());
        board->SetSentence("DOBRY WIECZOR", "POWITANIE");
        panel = BottomPanel::Build(*room);
        app.StepFrame();  // keys made here, once
    }
};

template <typename K>
void Cycle(benchmark::State& state, K* (*pick)(BottomPanel&)) {
    BenchPanel bench;
    K* keyboard = pick(*bench.panel);
    for (auto _ : state) {
        keyboard->Show();
        bench.app.StepFrames(kSlideFrames);
        keyboard->Hide();
        bench.app.StepFrames(kSlideFrames);
    }
    state.counters["keys"] = static_cast<double>(keyboard->letterPanels.size());
}

void BM_ConsonantKeyboardShowHide(benchmark::State& state) {
    Cycle<ConsonantsKeyboard>(state, [](BottomPanel& p) { return p.consonantsKeyboard; });
}
void BM_VowelKeyboardShowHide(benchmark::State& state) {
    Cycle<VowelsKeyboard>(state, [](BottomPanel& p) { return p.vowelsKeyboard; });
}
void BM_SolvingKeyboardShowHide(benchmark::State& state) {
    Cycle<SolvingKeyboard>(state, [](BottomPanel& p) { return p.solvingKeyboard; });
}

// One frame while the solving keyboard slides in and the other two are built and
// hidden: the slide and everything else the room's frame does with the panel up.
void BM_FrameWithOneKeyboardSliding(benchmark::State& state) {
    BenchPanel bench;
    SolvingKeyboard* solving = bench.panel->solvingKeyboard;
    int frame = kSlideFrames;
    for (auto _ : state) {
        if (frame >= kSlideFrames) {
            state.PauseTiming();
            solving->Hide();
            bench.app.StepFrames(kSlideFrames);
            solving->Show();
            frame = 0;
            state.ResumeTiming();
        }
        bench.app.StepFrame();
        ++frame;
    }
}

BENCHMARK(BM_ConsonantKeyboardShowHide)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_VowelKeyboardShowHide)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SolvingKeyboardShowHide)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_FrameWithOneKeyboardSliding)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace velmora
