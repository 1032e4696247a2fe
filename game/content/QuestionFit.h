#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Whether a sentence can be played: it fits the board's four rows and every tile is
// a letter someone can name or type in the language. A sentence that
// breaks this would leave a level nobody can finish.
class QuestionFit {
  public:
    // The letters a player of a language ("pl") can get onto the board: on the solving
    // keyboard and on the vowel or the consonant keyboard. Empty when the language or
    // its alphabet is unknown.
    static std::vector<std::string> Alphabet(std::string_view languageCode);

    // Empty when the sentence is playable, else what is wrong with it. The text is
    // upper-cased by the language's rules first, as the game room does. With an empty
    // alphabet the letters are not checked.
    static std::string Problem(std::string_view text, std::string_view languageCode,
                               const std::vector<std::string>& alphabet);
};

}  // namespace velmora
