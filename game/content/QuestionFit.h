#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Whether a sentence can be played: it fits the four rows of the board (11, 13, 13
// and 11 slots; one or two lines go to the middle rows, three to the top three) and
// every tile is a letter someone can name or type in the language. A sentence that
// breaks this would leave a level nobody can finish.
class QuestionFit {
  public:
    static constexpr int kMaxLines = 4;
    static constexpr int kShortRow = 11;
    static constexpr int kLongRow = 13;

    // The row length each line of an n-line sentence is laid out on.
    static std::vector<int> RowLengths(int lineCount);

    // The solving keyboard's letters of a language code ("pl"); empty when the
    // language or its alphabet is unknown.
    static std::vector<std::string> Alphabet(std::string_view languageCode);

    // Empty when the sentence is playable, else what is wrong with it. The text is
    // upper-cased by the language's rules first, as the game room does. With an empty
    // alphabet the letters are not checked.
    static std::string Problem(std::string_view text, std::string_view languageCode,
                               const std::vector<std::string>& alphabet);
};

}  // namespace velmora
