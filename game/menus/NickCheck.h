#pragma once

#include <string_view>

namespace velmora {

// What the game knows of the server's nick rule before it sends a nick, so that a
// nick the server is sure to refuse is refused at once with the reason. The server
// decides in the end (it also knows the words that are not allowed).
namespace NickCheck {

inline constexpr int kMinLength = 3;
inline constexpr int kMaxLength = 16;

enum class Verdict {
    Ok,
    TooShort,       // fewer than kMinLength characters
    TooLong,        // more than kMaxLength characters
    Spaces,         // only spaces, a space in front, or two in a row
    TrailingSpace,  // a space at the end: likely the next word is still coming
    BadCharacters,  // control characters, direction marks, emoji, symbols
    MixedScripts,   // letters of more than one alphabet
};

Verdict Check(std::string_view nickUtf8);
// The string-table entry that tells the player why (empty for Ok, TooShort and
// TrailingSpace, which only keep the OK button off while the nick is being typed).
std::string_view ReasonKey(Verdict verdict);

}  // namespace NickCheck
}  // namespace velmora
