/*
 * Reads a language's keyboard letters out of one text resource. GetLettersArray loads the text and
 * settles the language name; ParseLetters then cuts out the section, finds the language's line and
 * splits what follows the equals sign into letters. Nothing is cached, so each call loads and
 * parses again.
 */
#include "game/localization/LettersArrays.h"

#include <algorithm>
#include <array>
#include <optional>

#include "engine/io/Resources.h"
#include "game/localization/LanguageController.h"
#include "game/localization/TextCase.h"

namespace velmora {
namespace {

std::string_view Trim(std::string_view s) {
    constexpr std::string_view ws = " \t\r\n\f\v";
    size_t b = s.find_first_not_of(ws);
    if (b == std::string_view::npos)
        return {};
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

}  // namespace

std::vector<std::string> LettersArrays::ParseLetters(std::string_view text,
                                                     std::string_view sectionName,
                                                     std::string_view displayName) {
    // Every line starts with an empty string, so an empty name would match the first line of the
    // section.
    if (displayName.empty())
        return {};
    const std::string header = "[" + std::string(sectionName) + "]";
    size_t start = text.find(header);
    if (start == std::string_view::npos)
        return {};

    // The section ends at the nearest header after its own, or at the end of the text, so the
    // sections may come in any order. The search begins past the opening bracket, which keeps the
    // section from finding its own header.
    size_t end = text.size();
    for (std::string_view other : {"[Vowels]", "[Consonants]", "[AllLetters]"}) {
        size_t at = text.find(other, start + sectionName.size());
        if (at != std::string_view::npos)
            end = std::min(end, at);
    }
    std::string_view section = text.substr(start, end - start);

    std::string_view value;
    while (!section.empty()) {
        size_t nl = section.find('\n');
        std::string_view line = section.substr(0, nl);
        section = nl == std::string_view::npos ? std::string_view{} : section.substr(nl + 1);
        // The first line with this prefix wins. The name has to stand at the very start of the
        // line, so a bare code such as "pl" does not find "Polish (pl) = ...".
        if (line.starts_with(displayName)) {
            size_t eq = line.find('=');
            // Trimming also takes off the carriage return of a Windows line ending, which the loop
            // below would keep, as it drops only spaces.
            value = eq == std::string_view::npos ? std::string_view{} : Trim(line.substr(eq + 1));
            break;
        }
    }

    std::string letters;
    for (char c : value)
        if (c != ' ')
            letters += c;
    return SplitLetters(letters);
}

std::vector<std::string> LettersArrays::GetLettersArray(std::string_view sectionName,
                                                        std::string_view language) {
    std::optional<std::string> text = Resources::Text(kResource);
    if (!text)
        return {};
    // The controller is asked only when no language is given, so a call with an explicit name
    // never creates one.
    std::string displayName = language.empty()
                                  ? std::string(LanguageController::Instance().DisplayName())
                                  : std::string(language);
    return ParseLetters(*text, sectionName, displayName);
}

std::vector<std::string> LettersArrays::GetVowelsArray() {
    return GetLettersArray(kVowels);
}
std::vector<std::string> LettersArrays::GetConsonantsArray() {
    return GetLettersArray(kConsonants);
}
std::vector<std::string> LettersArrays::GetAllLetters() {
    return GetLettersArray(kAllLetters);
}

}  // namespace velmora
