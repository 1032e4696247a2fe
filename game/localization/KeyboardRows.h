#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

enum class KeyboardKind { Consonants, Vowels, AllLetters };

// Keys per row, top row first, of the consonant, vowel and solving keyboards of a
// language, by display name ("Polish (pl)") or code ("pl"). An unknown language has
// no rows and so an empty keyboard. The sum of a language's rows is the length of
// its letter list in "Keyboards" (the alphabets test holds the two together).
std::vector<int> KeyboardRows(KeyboardKind kind, std::string_view displayNameOrCode);

// Cuts a letter list into rows of the given lengths, in order. A list too short
// for the rows leaves the last rows short rather than reading past its end.
std::vector<std::vector<std::string>> LayOutRows(const std::vector<std::string>& letters,
                                                 const std::vector<int>& rows);

}  // namespace velmora
