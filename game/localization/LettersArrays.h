#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The alphabets of the keyboards, read from the text resource "Keyboards":
// sections "[Vowels]", "[Consonants]" and "[AllLetters]", each with one line per
// language, "Polish (pl) = A Ą E ...", letters in keyboard order.
class LettersArrays {
  public:
    static constexpr std::string_view kResource = "Keyboards";
    static constexpr std::string_view kVowels = "Vowels";
    static constexpr std::string_view kConsonants = "Consonants";
    static constexpr std::string_view kAllLetters = "AllLetters";

    // For the run's language (LanguageController).
    static std::vector<std::string> GetVowelsArray();
    static std::vector<std::string> GetConsonantsArray();
    static std::vector<std::string> GetAllLetters();

    // Reads the resource anew. An empty `language` means the run's display name.
    static std::vector<std::string> GetLettersArray(std::string_view sectionName,
                                                    std::string_view language = {});

    // The same reading over a given text. A missing section or language line gives
    // an empty list.
    static std::vector<std::string> ParseLetters(std::string_view keyboardsText,
                                                 std::string_view sectionName,
                                                 std::string_view displayName);
};

}  // namespace velmora
