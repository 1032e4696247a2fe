#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

struct PngInfo {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Checks that `bytes` are one whole PNG file before anyone decodes or stores them:
// the signature, an IHDR first, every chunk inside the data with a matching CRC, and
// IEND last with nothing after it. A truncated download, an error page or any other
// file fails; `why` says what was wrong. Pictures larger than `maxSide` pixels on a
// side are refused too, so a tiny file cannot ask the decoder for gigabytes.
std::optional<PngInfo> CheckPng(std::string_view bytes, std::string* why = nullptr,
                                std::uint32_t maxSide = 4096);

}  // namespace velmora
