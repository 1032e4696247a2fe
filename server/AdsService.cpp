/*
 * Answers the HTTP requests of the house-ad service and holds the rules that decide whether a
 * campaign may be stored. `Handle` strips the prefix, sends GET to the picture lookup and POST to
 * one of three JSON scripts, and turns store errors into a 500. An ad request checks its JSON,
 * asks the store for today's live campaigns and lets `Rotate` choose one by the device's view
 * count, so no per-device state is kept here. The picture addresses it answers with lead back to
 * `File`, which is why campaign names are held to one narrow alphabet on both paths. The options
 * are changed only in the constructor and merely read afterwards.
 */
#include "server/AdsService.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <nlohmann/json.hpp>

#include "engine/formats/Png.h"
#include "engine/io/Files.h"
#include "server/ServerLog.h"
#include "server/Store.h"

namespace velmora::server {

// These serve twice: as the keys of the `GetStaticSprites` answer and as the list of names `File`
// agrees to read. The array is visible to other sources only because the header declares it
// `extern`; a namespace-level `const` would otherwise be local to this one.
const char* const kStaticSpriteNames[6] = {
    "interstitial_portrait_image_header",        "interstitial_portrait_image_close_button",
    "interstitial_portrait_image_ad_button",     "interstitial_landscape_image_header",
    "interstitial_landscape_image_close_button", "interstitial_landscape_image_ad_button",
};

namespace {

using nlohmann::json;

// The event names a report may carry, matched exactly and with case. The store's report counts the
// first three; the timing events are recorded but not counted there.
constexpr std::string_view kEvents[] = {"View",        "Click",       "Close",
                                        "TimeToClick", "TimeToClose", "TimeOutsideAppAfterClick"};

AdsReply Json(int status, const json& value) {
    return {status, value.dump(), "application/json"};
}
AdsReply Refused(std::string_view why) {
    return Json(400, json{{"error", std::string(why)}});
}

// The store compares this text with the campaigns' start and end days, so the form must stay year
// first with padded zeros. `gmtime_r` fills a local struct, where `gmtime` would share one buffer
// between threads.
std::string TodayUtc() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
    return text;
}

// An integer member within [lo, hi]; nullopt when missing or of another kind.
std::optional<int64_t> IntMember(const json& o, const char* name, int64_t lo, int64_t hi) {
    auto it = o.find(name);
    if (it == o.end() || !it->is_number_integer())
        return std::nullopt;
    // A value above the signed range would turn negative when read as `int64_t`, so unsigned
    // numbers are compared with `hi` before that read. This relies on `hi` not being negative.
    if (it->is_number_unsigned() && it->get<uint64_t>() > static_cast<uint64_t>(hi))
        return std::nullopt;
    int64_t v = it->get<int64_t>();
    if (v < lo || v > hi)
        return std::nullopt;
    return v;
}

// Accepts 1 to 8 ASCII letters, '-' or '_', such as "en" or "pt-BR". The text is returned as sent,
// with no change of case.
std::optional<std::string> LanguageMember(const json& o, const char* name) {
    auto it = o.find(name);
    if (it == o.end() || !it->is_string())
        return std::nullopt;
    std::string s = it->get<std::string>();
    if (s.empty() || s.size() > 8)
        return std::nullopt;
    for (char c : s)
        if (!(c >= 'a' && c <= 'z') && !(c >= 'A' && c <= 'Z') && c != '-' && c != '_')
            return std::nullopt;
    return s;
}

// Allows what a host with a port or a bracketed IPv6 address needs. The text is placed inside the
// addresses of the answer, so a slash, space or quote must not get through.
bool IsHostText(std::string_view host) {
    if (host.empty() || host.size() > 255)
        return false;
    for (char c : host)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != ':' && c != '-' &&
            c != '[' && c != ']')
            return false;
    return true;
}

bool IsColor(std::string_view c) {
    if (c.size() != 7 || c[0] != '#')
        return false;
    // The cast matters: `isxdigit` is undefined for negative values, which a plain `char` above
    // 127 can be.
    for (char h : c.substr(1))
        if (!std::isxdigit(static_cast<unsigned char>(h)))
            return false;
    return true;
}

}  // namespace

// Shared by `CheckCampaign` and `File`. A name accepted for storage can therefore also be fetched,
// and no name can hold a dot or a slash.
bool IsCampaignName(std::string_view name) {
    if (name.empty() || name.size() > 40)
        return false;
    for (char c : name)
        if (!(c >= 'a' && c <= 'z') && !(c >= '0' && c <= '9') && c != '_')
            return false;
    return true;
}

// The digits are checked before any arithmetic uses them. The length of the month isn't
// considered, so day 31 passes in every month.
bool IsDay(std::string_view t) {
    if (t.size() != 10 || t[4] != '-' || t[7] != '-')
        return false;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (t[i] < '0' || t[i] > '9')
            return false;
    int month = (t[5] - '0') * 10 + (t[6] - '0');
    int day = (t[8] - '0') * 10 + (t[9] - '0');
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// Stops at the first broken rule and returns its text, so a campaign with several mistakes reports
// them one at a time.
std::string CheckCampaign(const AdCampaign& c) {
    if (!IsCampaignName(c.name))
        return "the name must be 1 to 40 lower-case letters, digits or '_'";
    if (c.placement < 1 || c.placement > 4)
        return "the placement must be 1 to 4";
    if (c.adType < 1 || c.adType > 3)
        return "the ad type must be 1 (banner), 2 (portrait) or 3 (landscape)";
    if (c.language != "*" &&
        (c.language.size() != 2 || !std::islower(static_cast<unsigned char>(c.language[0])) ||
         !std::islower(static_cast<unsigned char>(c.language[1]))))
        return "the language must be a two-letter code or *";
    if (c.platform < 0 || c.platform > 2)
        return "the platform must be 0 (all), 1 or 2";
    if (c.weight < 1 || c.weight > 1000)
        return "the weight must be 1 to 1000";
    if (!IsDay(c.starts) || !IsDay(c.ends))
        return "the dates must be written YYYY-MM-DD";
    // Text order equals date order only for the fixed-width form, so this must follow the `IsDay`
    // checks. Equal days are fine and give a campaign of one day.
    if (c.ends < c.starts)
        return "the campaign ends before it starts";
    if (!(c.clickUrl.starts_with("https://") || c.clickUrl.starts_with("http://")) ||
        c.clickUrl.size() > 500)
        return "the click address must be an http(s) address";
    // Counted in bytes, so accented letters in UTF-8 use up more than one each.
    if (c.buttonText.size() > 60)
        return "the button text is longer than 60 bytes";
    if (!IsColor(c.buttonColor))
        return "the button colour must be written #RRGGBB";
    if (c.picture.size() > kMaxCampaignPictureBytes)
        return "the picture is larger than " + std::to_string(kMaxCampaignPictureBytes) + " bytes";
    std::string why;
    if (!CheckPng(c.picture, &why, kMaxCampaignPictureSide))
        return "the picture is not usable: " + why;
    return {};
}

AdsService::AdsService(AdsStore& store, AdsOptions options)
    : store_(store), options_(std::move(options)) {
    // After these steps the prefix starts and ends with '/': "ads" becomes "/ads/" and an empty
    // one becomes "/". `Handle` and `BaseUrl` cut and join text relying on that.
    if (options_.prefix.empty() || options_.prefix.front() != '/')
        options_.prefix.insert(options_.prefix.begin(), '/');
    if (options_.prefix.back() != '/')
        options_.prefix += '/';
    // An empty public address stays empty, because `BaseUrl` takes that as the sign to use the
    // request's host.
    if (!options_.publicUrl.empty() && options_.publicUrl.back() != '/')
        options_.publicUrl += '/';
}

// With weights 2 and 1 the total is 3: views 0 and 1 give the first campaign, view 2 the second,
// and view 3 starts over with the first. Negative weights count as 0, since a direct conversion to
// unsigned would make them huge.
int64_t AdsService::Rotate(const std::vector<AdCampaign>& live, uint64_t views) {
    uint64_t total = 0;
    for (const auto& c : live)
        total += static_cast<uint64_t>(std::max(0, c.weight));
    // Covers an empty list as well as all-zero weights, and keeps the modulo below from dividing
    // by zero.
    if (total == 0)
        return -1;
    uint64_t k = views % total;
    for (const auto& c : live) {
        const auto w = static_cast<uint64_t>(std::max(0, c.weight));
        // `k` is the position left inside the remaining campaigns. For weights 2 and 1 and `k` =
        // 2, the first is passed, `k` drops to 0 and the second is returned.
        if (k < w)
            return c.id;
        k -= w;
    }
    return -1;
}

std::string AdsService::BaseUrl(std::string_view host) const {
    if (!options_.publicUrl.empty())
        return options_.publicUrl;
    // A host that fails the check is replaced by the loopback address. Either way the result ends
    // in '/', so callers append names directly.
    return "http://" + std::string(IsHostText(host) ? host : "127.0.0.1") + options_.prefix;
}

std::optional<AdsReply> AdsService::Handle(std::string_view method, std::string_view path,
                                           std::string_view body, std::string_view host) const {
    if (!path.starts_with(options_.prefix))
        return std::nullopt;
    // For the default prefix, "/ads/GetAd.php" leaves "GetAd.php", the form the comparisons below
    // expect.
    std::string_view rest = path.substr(options_.prefix.size());
    try {
        if (method == "GET")
            return File(rest);
        if (method != "POST")
            return AdsReply{405, "", "text/plain"};
        if (rest == "GetAd.php")
            return GetAd(body, BaseUrl(host));
        if (rest == "GetStaticSprites.php")
            return GetStaticSprites(body, BaseUrl(host));
        if (rest == "Analytics.php")
            return Analytics(body);
        return AdsReply{404, "", "text/plain"};
    } catch (const StoreError& e) {
        // The store's message goes to the log only; the client gets a fixed word.
        ServerLog::Error(std::string("ads: ") + e.what());
        return Json(500, json{{"error", "store"}});
    }
}

AdsReply AdsService::GetAd(std::string_view body, const std::string& base) const {
    // With exceptions switched off, broken JSON yields a discarded value. That isn't an object, so
    // one test refuses both bad syntax and the wrong kind.
    json req = json::parse(body, nullptr, false);
    if (!req.is_object())
        return Refused("malformed request");
    auto app = IntMember(req, "applicationId", 0, INT32_MAX);
    auto platform = IntMember(req, "platform", 0, 100);
    auto placement = IntMember(req, "placement", 0, 100);
    auto language = LanguageMember(req, "language");
    // `views` is checked by hand because it may use the full unsigned 64-bit range, which
    // `IntMember` can't return.
    auto it = req.find("views");
    if (!app || !platform || !placement || !language || it == req.end() ||
        !it->is_number_integer() || (!it->is_number_unsigned() && it->get<int64_t>() < 0))
        return Refused("malformed request");
    const uint64_t views = it->get<uint64_t>();
    auto live = store_.Live(static_cast<int>(*app), *language, static_cast<int>(*platform),
                            static_cast<int>(*placement), TodayUtc());
    // Rotation needs the campaigns in a steady order, which the store provides by sorting on id.
    // With none live it returns -1, the loop finds no match, and the answer is still a 200, with
    // `adId` -1.
    const int64_t id = Rotate(live, views);
    for (const auto& c : live)
        if (c.id == id)
            return Json(200, json{{"adId", c.id},
                                  {"adType", c.adType},
                                  {"url", base + "pictures/" + c.name + ".png"},
                                  {"clickUrl", c.clickUrl},
                                  {"buttonText", c.buttonText},
                                  {"buttonColor", c.buttonColor}});
    return Json(200, json{{"adId", -1}});
}

AdsReply AdsService::GetStaticSprites(std::string_view body, const std::string& base) const {
    json req = json::parse(body, nullptr, false);
    // Both members are required, though the answer is the same for every application and language.
    if (!req.is_object() || !IntMember(req, "applicationId", 0, INT32_MAX) ||
        !LanguageMember(req, "language"))
        return Refused("malformed request");
    json answer = json::object();
    for (const char* name : kStaticSpriteNames)
        answer[name] = base + "static/" + name + ".png";
    return Json(200, answer);
}

AdsReply AdsService::Analytics(std::string_view body) const {
    // Checked before parsing, so an overlong body costs no parsing work.
    if (body.size() > kMaxAdReportBytes)
        return Refused("report too long");
    json req = json::parse(body, nullptr, false);
    if (!req.is_object())
        return Refused("malformed report");
    AdEvent e;
    auto app = IntMember(req, "app_id", 0, INT32_MAX);
    // A report may give placement 0, which no stored campaign can have.
    auto placement = IntMember(req, "placement_id", 0, 4);
    auto language = LanguageMember(req, "language");
    auto name = req.find("ad_name");
    auto event = req.find("event");
    auto value = req.find("value");
    if (!app || !placement || !language || name == req.end() || !name->is_string() ||
        event == req.end() || !event->is_string() || value == req.end() || !value->is_number())
        return Refused("malformed report");
    e.appId = static_cast<int>(*app);
    e.placement = static_cast<int>(*placement);
    e.language = *language;
    e.adName = name->get<std::string>();
    e.event = event->get<std::string>();
    e.value = value->get<double>();
    // The ad name needn't match a stored campaign; only its length is limited. The value may be
    // written as an integer or a fraction, from 0 to ten million.
    if (e.adName.size() > 64 || !std::isfinite(e.value) || e.value < 0 || e.value > 1e7 ||
        std::find(std::begin(kEvents), std::end(kEvents), e.event) == std::end(kEvents))
        return Refused("malformed report");
    store_.Record(e);
    return Json(200, json{{"result", 1}});
}

AdsReply AdsService::File(std::string_view rest) const {
    auto picture = [](std::string bytes) { return AdsReply{200, std::move(bytes), "image/png"}; };
    if (rest.starts_with("pictures/") && rest.ends_with(".png")) {
        // 9 and 4 are the lengths of "pictures/" and ".png": "pictures/spring.png" has 19
        // characters, which leaves 6 for "spring". The two parts can't overlap, so the length
        // never goes below 0, and an empty name fails the check that follows.
        std::string name(rest.substr(9, rest.size() - 9 - 4));
        if (IsCampaignName(name))
            if (auto bytes = store_.Picture(name))
                return picture(std::move(*bytes));
    }
    if (rest.starts_with("static/") && rest.ends_with(".png")) {
        std::string_view name = rest.substr(7, rest.size() - 7 - 4);
        // Only the six fixed names ever become a path.
        for (const char* fixed : kStaticSpriteNames)
            if (name == fixed)
                if (auto bytes = Files::ReadAll(options_.staticDir / (std::string(fixed) + ".png")))
                    return picture(std::move(*bytes));
    }
    // Also reached when a name is well formed but its picture isn't found, so the client sees one
    // answer for all of these.
    return AdsReply{404, "", "text/plain"};
}

}  // namespace velmora::server
