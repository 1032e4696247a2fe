#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace velmora::QuilloryAdsManager {

enum class Placement : std::int32_t {
    NON = 0,
    MAIN_MENU_BANNER = 1,
    OPTIONS_BANNER = 2,
    FULL_SCREEN_START = 3,
    FULL_SCREEN_BETTWEEN_LEVELS = 4,
};

enum class AdType : std::int32_t {
    Banner = 1,
    InterstitialPortrait = 2,
    InterstitialLandscape = 3,
    FullScreenPortraitVideo = 4,
    FullScreenLandscapeVideo = 5,
    WindowedPortraitVideo = 6,
    WindowedLandscapeVideo = 7,
    VideoAndGame = 8,
};

// Larger pictures are refused before they are decoded: a few bytes of PNG header can
// ask the decoder for gigabytes.
inline constexpr std::uint32_t kMaxAdPictureSide = 2048;

enum class PlatformType : std::int32_t { Android = 1, IOS = 2 };

enum class FileNameCachedSprite : std::int32_t {
    interstitial_portrait_image_header = 1,
    interstitial_portrait_image_close_button = 2,
    interstitial_portrait_image_ad_button = 3,
    interstitial_landscape_image_header = 4,
    interstitial_landscape_image_close_button = 5,
    interstitial_landscape_image_ad_button = 6,
};
// "interstitial_portrait_image_header" for 1, and so on; the file names of the pictures.
std::string_view SpriteName(FileNameCachedSprite type);

// The common start of every request body.
struct BasicRequestDTO {
    int applicationId = 0;
    std::string language;
    int platform = 0;
};

struct HouseAdRequestDTO : BasicRequestDTO {
    int placement = 0;
    std::uint64_t views = 0;
    // The JSON text, members in the order the server expects.
    std::string ToJson() const;
};
std::string BasicRequestJson(const BasicRequestDTO& request);

struct HouseAdResponseDTO {
    std::int64_t adId = 0;
    int adType = 0;
    std::string url, clickUrl, buttonText, buttonColor, url2, clickUrl2;

    // A well-formed answer of the server: an object whose members have the kinds they
    // should (integers that fit, texts); missing texts read as empty. Anything else,
    // whatever it holds, is nullopt, so a hostile answer is simply a failed one.
    static std::optional<HouseAdResponseDTO> Parse(std::string_view text);
    // "No ad" (-1), or an ad with everything it needs to be fetched and shown.
    bool IsValid() const;
};

// A stored ad as a view gets it.
struct HouseAdDTO {
    AdType adType = AdType::Banner;
    std::string path;  // "file://" + the folder of the ad's file, ending with "/"
    std::string adURL;
    Color adButtonColor{0, 0, 0, 0};
    std::string adButtonText;
    std::string adName;
    int placementId = 0;
};

// "#RGB", "#RRGGBB" or "#RRGGBBAA"; nullopt for anything else.
std::optional<Color> ParseHtmlColor(std::string_view text);
std::string ToHtmlRgb(Color color);
// The file name of an address between its last "/" and its last ".".
std::string AdNameFromUrl(std::string_view url);

}  // namespace velmora::QuilloryAdsManager
