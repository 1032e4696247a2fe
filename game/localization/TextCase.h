#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Letters are single Unicode characters held as UTF-8 and compared exactly, so
// upper-casing maps one character to one character, by the rules of the language:
// Turkish i becomes İ and ı becomes I, Greek loses its accents and diaeresis (ά and
// ϊ become Α and Ι, the letters of the Greek keyboard), and a letter whose capital would be two
// letters (German ß) stays as it is - ß is a key of the German keyboard.
//
// Invalid UTF-8 bytes are dropped: a tile nobody can name or type would make a
// level impossible to finish.

// `languageCode` is a locale code ("tr"); empty means no language's special rules.
std::string ToUpperLetter(std::string_view letterUtf8, std::string_view languageCode);
// Character by character; the result has as many characters as the valid input.
std::string ToUpper(std::string_view textUtf8, std::string_view languageCode);

// The letters of a text, one per board tile. The text is composed first (NFC), so
// an "e" followed by a combining acute is the single letter é. Combining marks
// with no composed letter (stress marks over Cyrillic vowels) are dropped and
// leave their base letter, which the keyboards can name.
std::vector<std::string> SplitLetters(std::string_view utf8);

// Number of valid characters (code points) in a UTF-8 text.
size_t CountCharacters(std::string_view utf8);

}  // namespace velmora
