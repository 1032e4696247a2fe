#include "game/content/QuestionFit.h"

#include <algorithm>

#include "game/localization/LettersArrays.h"
#include "game/localization/Locales.h"
#include "game/localization/TextCase.h"

namespace velmora {

std::vector<int> QuestionFit::RowLengths(int lineCount) {
    switch (lineCount) {
        case 1:
            return {kLongRow};
        case 2:
            return {kLongRow, kLongRow};
        case 3:
            return {kShortRow, kLongRow, kLongRow};
        case 4:
            return {kShortRow, kLongRow, kLongRow, kShortRow};
        default:
            return {};
    }
}

std::vector<std::string> QuestionFit::Alphabet(std::string_view languageCode) {
    const Locale* locale = FindLocaleByCode(languageCode);
    if (!locale)
        return {};
    return LettersArrays::GetLettersArray(LettersArrays::kAllLetters, locale->displayName);
}

std::string QuestionFit::Problem(std::string_view text, std::string_view languageCode,
                                 const std::vector<std::string>& alphabet) {
    std::vector<std::string> letters = SplitLetters(ToUpper(text, languageCode));
    std::vector<std::vector<std::string>> lines(1);
    for (std::string& c : letters) {
        if (c == "#")
            lines.emplace_back();
        else
            lines.back().push_back(std::move(c));
    }
    if (static_cast<int>(lines.size()) > kMaxLines)
        return "more than " + std::to_string(kMaxLines) + " lines";
    std::vector<int> rows = RowLengths(static_cast<int>(lines.size()));
    bool anyLetter = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (static_cast<int>(lines[i].size()) > rows[i])
            return "line " + std::to_string(i + 1) + " has " + std::to_string(lines[i].size()) +
                   " characters, its row " + std::to_string(rows[i]);
        for (const std::string& c : lines[i]) {
            if (c == " ")
                continue;
            anyLetter = true;
            if (!alphabet.empty() && std::find(alphabet.begin(), alphabet.end(), c) == alphabet.end())
                return "'" + c + "' is not a letter of the language";
        }
    }
    if (!anyLetter)
        return "no letters";
    return {};
}

}  // namespace velmora
