#pragma once

#include <string>
#include <string_view>

namespace velmora {

class HashStringGenerator {
  public:
    // SHA-1 of the text's UTF-8 bytes as 40 lower-case hexadecimal digits.
    static std::string GenerateSHA1Hash(std::string_view text);
};

}  // namespace velmora
