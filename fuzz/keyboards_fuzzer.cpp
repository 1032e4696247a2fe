// Any text as the "Keyboards" resource: the alphabets reader finds a language's line
// in a section, splits it into letters, and the keyboard lays them out in rows. The
// first byte picks the language and section, so one run reads one line as the game
// does; every letter read is one whole character, and the rows never hold more
// letters than were read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/localization/KeyboardRows.h"
#include "game/localization/LettersArrays.h"
#include "game/localization/Locales.h"
#include "game/localization/TextCase.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const auto locales = AllLocales();
    const velmora::Locale& locale = locales[data[0] % locales.size()];
    static constexpr std::string_view kSections[] = {
        LettersArrays::kVowels, LettersArrays::kConsonants, LettersArrays::kAllLetters};
    static constexpr KeyboardKind kKinds[] = {KeyboardKind::Vowels, KeyboardKind::Consonants,
                                              KeyboardKind::AllLetters};
    const std::size_t section = (data[0] / locales.size()) % 3;
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    auto letters = LettersArrays::ParseLetters(text, kSections[section], locale.displayName);
    for (const auto& letter : letters) {
        if (CountCharacters(letter) != 1)
            __builtin_trap();
        (void)ToUpperLetter(letter, locale.code);
    }
    std::size_t laidOut = 0;
    for (const auto& row : LayOutRows(letters, KeyboardRows(kKinds[section], locale.code)))
        laidOut += row.size();
    if (laidOut > letters.size())
        __builtin_trap();
    return 0;
}
