#pragma once

#include <string>
#include <string_view>

namespace velmora {

// Undoes the light scrambling of the question texts of online rooms and decodes
// plain Base64 text. Despite the name, no cipher is involved.
class DES {
  public:
    // Swaps each pair of UTF-16 code units, pads with '=' to a multiple of four and
    // decodes the result (FromBase64).
    static std::string DecryptBase64(std::string_view scrambled);
    // Standard Base64 to UTF-8 text; empty text (and a log line) when not Base64.
    static std::string FromBase64(std::string_view text);
};

}  // namespace velmora
