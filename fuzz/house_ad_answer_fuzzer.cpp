// The house-ad server's answers and pictures are outside input: the answer parser,
// its checks and the PNG check must take any bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/formats/Png.h"
#include "game/house_ads/HouseAdsTypes.h"

using namespace velmora;
using namespace velmora::QuilloryAdsManager;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (auto answer = HouseAdResponseDTO::Parse(bytes)) {
        (void)answer->IsValid();
        (void)ParseHtmlColor(answer->buttonColor);
        (void)AdNameFromUrl(answer->url);
    }
    (void)CheckPng(bytes);
    return 0;
}
