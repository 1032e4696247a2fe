/*
 * Times parsing of an in-memory text of 500 numbered sections with two keys each and reports the
 * throughput in bytes per second; no file is read.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "engine/formats/Ini.h"

namespace {

// About the shape of a large question file: numbered sections of two keys.
std::string QuestionFileText(int sections) {
    std::string text;
    for (int i = 0; i < sections; ++i) {
        text += "[question_" + std::to_string(i) + "]\n";
        text += "question_text = KTO POD KIM DOLKI KOPIE TEN SAM W NIE WPADA " + std::to_string(i) +
                "\n";
        text += "hint = PRZYSLOWIE\n";
    }
    return text;
}

void BM_IniParse500Sections(benchmark::State& state) {
    // Built once before the loop, so the string joining is not part of the timed work.
    const std::string text = QuestionFileText(500);
    for (auto _ : state) {
        velmora::IniFile ini = velmora::IniFile::Parse(text, "bench");
        benchmark::DoNotOptimize(ini);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_IniParse500Sections);

}  // namespace
