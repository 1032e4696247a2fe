/*
 * Decides whether a sentence can be played by laying it out on the board and looking up each tile
 * in a language's letters. The caller gets that list from Alphabet and passes it to Problem with
 * the sentence. Problem checks the layout, then that there are tiles, then the letters, and
 * reports only the first failure.
 */
#include "game/content/QuestionFit.h"

#include <algorithm>

#include "game/common/SentenceLayout.h"
#include "game/localization/LettersArrays.h"
#include "game/localization/Locales.h"
#include "game/localization/TextCase.h"

namespace velmora {

std::vector<std::string> QuestionFit::Alphabet(std::string_view languageCode) {
    const Locale* locale = FindLocaleByCode(languageCode);
    if (!locale)
        return {};
    const auto vowels = LettersArrays::GetLettersArray(LettersArrays::kVowels, locale->displayName);
    const auto consonants =
        LettersArrays::GetLettersArray(LettersArrays::kConsonants, locale->displayName);
    std::vector<std::string> letters;
    // A letter of the full array that is in neither of the other two is dropped; the order of the
    // full array is kept.
    for (std::string& letter :
         LettersArrays::GetLettersArray(LettersArrays::kAllLetters, locale->displayName))
        if (std::find(vowels.begin(), vowels.end(), letter) != vowels.end() ||
            std::find(consonants.begin(), consonants.end(), letter) != consonants.end())
            letters.push_back(std::move(letter));
    return letters;
}

std::string QuestionFit::Problem(std::string_view text, std::string_view languageCode,
                                 const std::vector<std::string>& alphabet) {
    // Laid out exactly as the board will lay it out, after the game room's upper-casing.
    const SentenceLayout layout = LayOutSentence(ToUpper(text, languageCode));
    if (!layout.fits())
        return layout.error;
    // Text made only of spaces and separators can fit the board, so it has to be refused here.
    if (layout.tiles.empty())
        return "no letters";
    for (const LaidOutTile& tile : layout.tiles)
        if (!alphabet.empty() &&
            std::find(alphabet.begin(), alphabet.end(), tile.character) == alphabet.end())
            return "'" + tile.character + "' is not a letter of the language";
    return {};
}

}  // namespace velmora
