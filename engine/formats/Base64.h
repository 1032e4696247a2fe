#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// Standard Base64 (RFC 4648 alphabet with '+' and '/', '=' padding).
namespace Base64 {

std::string Encode(std::string_view bytes);

// Strict decoding in the manner of the .NET decoder the earlier build used: spaces,
// tabs and line breaks are skipped, the remaining length must be a multiple of 4 and
// '=' may only close the text (at most two). Anything else gives nullopt.
std::optional<std::string> Decode(std::string_view text);

// The message a failed Decode reports.
inline constexpr std::string_view kInvalidMessage =
    "The input is not a valid Base-64 string as it contains a non-base 64 character, more "
    "than two padding characters, or an illegal character among the padding characters.";

}  // namespace Base64
}  // namespace velmora
