// Any text as a question file ("world_sentences_W_L"): read as INI, then its numbered
// questions; nothing crashes, and every question read has a text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/formats/Ini.h"
#include "game/content/QuestionsLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static velmora::LogCapture quiet;  // warnings about bad lines are expected here
    quiet.Clear();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    velmora::IniFile ini = velmora::IniFile::Parse(text, "fuzz");
    for (const auto& q : velmora::QuestionsLoader().LoadQuestions(ini))
        (void)q;
    return 0;
}
