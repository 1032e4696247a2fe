/*
 * Turns the ad request into the JSON text sent to the server, and the server's answer into a
 * checked HouseAdResponseDTO. An answer passes two gates: Parse refuses text whose members have
 * the wrong kind or do not fit their integer types, then IsValid decides whether the parsed values
 * are enough to use. The remaining helpers are stateless conversions between colours and HTML
 * text, from sprite types to file names and from addresses to ad names.
 */
#include "game/house_ads/HouseAdsTypes.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace velmora::QuilloryAdsManager {
namespace {

using nlohmann::json;

// A text member: missing is empty, another kind is a broken answer.
bool Text(const json& o, const char* name, std::string& out) {
    // A missing or null member returns true and leaves `out` untouched, so the field keeps its
    // empty default. The kind is checked before get(), which would throw on a number or an object.
    auto it = o.find(name);
    if (it == o.end() || it->is_null())
        return true;
    if (!it->is_string())
        return false;
    out = it->get<std::string>();
    return true;
}

// Returns -1 for a character that is not a hex digit, which ParseHtmlColor tests for.
int Hex(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string_view SpriteName(FileNameCachedSprite type) {
    switch (type) {
        case FileNameCachedSprite::interstitial_portrait_image_header:
            return "interstitial_portrait_image_header";
        case FileNameCachedSprite::interstitial_portrait_image_close_button:
            return "interstitial_portrait_image_close_button";
        case FileNameCachedSprite::interstitial_portrait_image_ad_button:
            return "interstitial_portrait_image_ad_button";
        case FileNameCachedSprite::interstitial_landscape_image_header:
            return "interstitial_landscape_image_header";
        case FileNameCachedSprite::interstitial_landscape_image_close_button:
            return "interstitial_landscape_image_close_button";
        case FileNameCachedSprite::interstitial_landscape_image_ad_button:
            return "interstitial_landscape_image_ad_button";
    }
    // Reached by a number cast to the enum that matches none of its values.
    return "";
}

std::string BasicRequestJson(const BasicRequestDTO& r) {
    // The sorted key order of the object is here the same as the order of assignment.
    json o = json::object();
    o["applicationId"] = r.applicationId;
    o["language"] = r.language;
    o["platform"] = r.platform;
    return o.dump();
}

std::string HouseAdRequestDTO::ToJson() const {
    // nlohmann's objects sort their keys; the order is written by hand instead.
    return "{\"applicationId\":" + std::to_string(applicationId) +
           ",\"language\":" + json(language).dump() + ",\"platform\":" + std::to_string(platform) +
           ",\"placement\":" + std::to_string(placement) + ",\"views\":" + std::to_string(views) +
           "}";
}

std::optional<HouseAdResponseDTO> HouseAdResponseDTO::Parse(std::string_view text) {
    // With exceptions turned off, malformed text gives a discarded value, which is not an object
    // and so ends as nullopt below.
    json o = json::parse(text, nullptr, false);
    if (!o.is_object())
        return std::nullopt;
    HouseAdResponseDTO r;
    auto id = o.find("adId");
    if (id == o.end() || !id->is_number_integer())
        return std::nullopt;
    // The library stores non-negative integers as unsigned, so one above INT64_MAX would turn
    // negative in the signed read below.
    if (id->is_number_unsigned() && id->get<std::uint64_t>() > INT64_MAX)
        return std::nullopt;
    r.adId = id->get<std::int64_t>();
    if (auto type = o.find("adType"); type != o.end() && !type->is_null()) {
        if (!type->is_number_integer())
            return std::nullopt;
        // Each signedness is compared in its own type before narrowing to int: 3000000000 arrives
        // as unsigned, exceeds INT32_MAX and fails the whole answer.
        if (type->is_number_unsigned()
                ? type->get<std::uint64_t>() > INT32_MAX
                : (type->get<std::int64_t>() > INT32_MAX || type->get<std::int64_t>() < INT32_MIN))
            return std::nullopt;
        r.adType = type->get<int>();
    }
    if (!Text(o, "url", r.url) || !Text(o, "clickUrl", r.clickUrl) ||
        !Text(o, "buttonText", r.buttonText) || !Text(o, "buttonColor", r.buttonColor) ||
        !Text(o, "url2", r.url2) || !Text(o, "clickUrl2", r.clickUrl2))
        return std::nullopt;
    return r;
}

bool HouseAdResponseDTO::IsValid() const {
    // -1 needs no other member, so this test has to come before the ones on type and addresses.
    if (adId == -1)
        return true;
    if (adId == 0 || adType == 0 || url.empty() || clickUrl.empty())
        return false;
    if (adType == static_cast<int>(AdType::VideoAndGame) && (url2.empty() || clickUrl2.empty()))
        return false;
    return true;
}

std::optional<Color> ParseHtmlColor(std::string_view t) {
    if (t.empty() || t[0] != '#')
        return std::nullopt;
    t.remove_prefix(1);
    int digits[8];
    // The length test comes before the loop because `digits` has room for eight entries.
    if (t.size() != 3 && t.size() != 6 && t.size() != 8)
        return std::nullopt;
    for (size_t i = 0; i < t.size(); ++i)
        if ((digits[i] = Hex(t[i])) < 0)
            return std::nullopt;
    // Two digits make one channel: "80" is 8 * 16 + 0 = 128, and 128 / 255 is about 0.502.
    auto pair = [&](int i) { return (digits[i] * 16 + digits[i + 1]) / 255.f; };
    // A single digit stands for itself doubled, which is a multiplication by 17: "A" is 10 * 17 =
    // 170, the same as "AA".
    if (t.size() == 3)
        return Color{digits[0] * 17 / 255.f, digits[1] * 17 / 255.f, digits[2] * 17 / 255.f, 1};
    return Color{pair(0), pair(2), pair(4), t.size() == 8 ? pair(6) : 1.f};
}

std::string ToHtmlRgb(Color c) {
    auto byte = [](float v) {
        // Clamping first keeps both table indexes within 0 to 15. A channel of 0.5 gives 127.5,
        // rounds to 128 and prints as "80"; alpha is dropped.
        int b = static_cast<int>(std::lround(std::clamp(v, 0.f, 1.f) * 255));
        const char* hex = "0123456789ABCDEF";
        return std::string{hex[b / 16], hex[b % 16]};
    };
    return "#" + byte(c.r) + byte(c.g) + byte(c.b);
}

std::string AdNameFromUrl(std::string_view url) {
    // The slash is cut first so that dots in earlier parts of the address do not count:
    // "a.b/summer.v2.png" gives "summer.v2". Without a slash or a dot that cut is skipped.
    if (auto slash = url.rfind('/'); slash != std::string_view::npos)
        url.remove_prefix(slash + 1);
    if (auto dot = url.rfind('.'); dot != std::string_view::npos)
        url = url.substr(0, dot);
    return std::string(url);
}

}  // namespace velmora::QuilloryAdsManager
