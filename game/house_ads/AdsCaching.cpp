#include "game/house_ads/AdsCaching.h"

#include <system_error>

#include "engine/core/Log.h"
#include "engine/formats/Png.h"
#include "engine/io/Files.h"

namespace velmora::QuilloryAdsManager {
namespace fs = std::filesystem;
namespace {

// The status file is line-based: an answer's text must not be able to add lines.
std::string OneLine(std::string_view text, size_t maxBytes) {
    std::string out;
    for (char c : text.substr(0, maxBytes))
        out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? ' ' : c;
    return out;
}

// The stored file is there and is what its type says: a whole PNG for pictures.
bool FileFits(const fs::path& folder, int adType) {
    const char* name = AdFileName(adType);
    if (!*name)
        return false;
    if (adType <= 3) {
        auto bytes = Files::ReadAll(folder / name);
        return bytes && CheckPng(*bytes, nullptr, kMaxAdPictureSide).has_value();
    }
    std::error_code ec;
    return fs::is_regular_file(folder / name, ec);
}

}  // namespace

const char* AdFileName(int adType) {
    if (adType >= 1 && adType <= 3)
        return "sprite.png";
    if (adType >= 4 && adType <= 7)
        return "video.mp4";
    return "";
}

AdsCachingStatus::AdsCachingStatus(fs::path file) : file_(std::move(file)) {
    if (auto loaded = IniFile::TryLoad(file_)) {
        ini_ = std::move(*loaded);
        return;
    }
    ini_.SetInt("status", "tmp_ready", 0);
    ini_.SetInt("status", "is_ad_cached", 0);
    ini_.SetInt("status", "cached_ad_type", 0);
    ini_.SetString("status", "ad_url", "");
    ini_.SetString("status", "button_text", "");
    ini_.SetString("status", "ad_name", "");
    Save();
}

void AdsCachingStatus::Set(std::string_view key, std::string_view value) {
    ini_.SetString("status", key, value);
}

bool AdsCachingStatus::Save() const {
    return ini_.Save(file_);
}

AdsCaching::AdsCaching(fs::path persistentFolder, int appId, std::string language)
    : root_(std::move(persistentFolder) / std::to_string(appId) / language),
      appId_(appId),
      language_(std::move(language)) {}

fs::path AdsCaching::PlacementFolder(int placement) const {
    return root_ / std::to_string(placement);
}

bool AdsCaching::IsAdCached(int placement) const {
    std::error_code ec;
    const fs::path folder = PlacementFolder(placement);
    if (!fs::is_directory(folder, ec))
        return false;
    AdsCachingStatus status(folder / "status.ini");
    return status.GetInt("is_ad_cached") == 1 || status.GetInt("tmp_ready") == 1;
}

std::optional<HouseAdDTO> AdsCaching::GetCachedAd(int placement) {
    std::error_code ec;
    const fs::path folder = PlacementFolder(placement);
    if (!fs::is_directory(folder, ec))
        return std::nullopt;
    AdsCachingStatus status(folder / "status.ini");
    const fs::path tmp = folder / "tmp", shown = folder / "uncompressed";
    const int type = status.GetInt("cached_ad_type");

    // A hand-edited or half-written status may promise files that are not there:
    // what cannot be shown is taken back, so the placement shows nothing until the
    // next answer rather than a broken ad.
    if (status.GetInt("is_ad_cached") == 1 && !FileFits(shown, type)) {
        status.Set("is_ad_cached", 0);
        status.Save();
    }
    if (status.GetInt("is_ad_cached") != 1 && status.GetInt("tmp_ready") == 1) {
        if (FileFits(tmp, type)) {
            fs::remove_all(shown, ec);
            fs::rename(tmp, shown, ec);
            if (ec)
                Log::Warning("House ads: cannot promote " + tmp.string() + ": " + ec.message());
        }
        fs::create_directories(tmp, ec);
        // A promotion cut short after the rename has the new ad in place already.
        if (FileFits(shown, type))
            status.Set("is_ad_cached", 1);
        else
            status.Set("tmp_ready", 0);
        status.Save();
    }
    if (status.GetInt("is_ad_cached") != 1)
        return std::nullopt;

    HouseAdDTO ad;
    ad.adType = static_cast<AdType>(type);
    ad.path = "file://" + shown.string() + "/";
    ad.adURL = status.GetString("ad_url");
    ad.adButtonColor = ParseHtmlColor(status.GetString("button_color")).value_or(Color{0, 0, 0, 0});
    ad.adButtonText = status.GetString("button_text");
    ad.adName = status.GetString("ad_name");
    return ad;
}

void AdsCaching::CacheAd(const HouseAdRequestDTO& request, const HouseAdResponseDTO& response,
                         const std::string& data, const std::string& /*optionalData*/) {
    std::error_code ec;
    const fs::path folder = PlacementFolder(request.placement);
    fs::create_directories(folder, ec);
    AdsCachingStatus status(folder / "status.ini");
    const fs::path tmp = folder / "tmp";
    if (fs::exists(tmp, ec)) {
        // Marked not ready before anything in it changes: a run cut short here leaves
        // a status that never points at a half-written file.
        status.Set("tmp_ready", 0);
        status.Save();
        fs::remove_all(tmp, ec);
    }
    fs::create_directories(tmp, ec);
    if (const char* name = AdFileName(response.adType); *name)
        if (!Files::WriteAtomic(tmp / name, data)) {
            Log::Warning("House ads: cannot store the ad of placement " +
                         std::to_string(request.placement));
            return;
        }
    status.Set("tmp_ready", 1);
    status.Set("is_ad_cached", 0);
    status.Set("cached_ad_type", response.adType);
    status.Set("ad_url", OneLine(response.clickUrl, 2048));
    status.Set("button_color",
               ToHtmlRgb(ParseHtmlColor(response.buttonColor).value_or(Color{0, 0, 0, 1})));
    status.Set("button_text", OneLine(response.buttonText, 200));
    status.Set("ad_name", OneLine(AdNameFromUrl(response.url), 100));
    status.Save();
}

void AdsCaching::DeletePlacement(int placement) {
    std::error_code ec;
    fs::remove_all(PlacementFolder(placement), ec);
}

}  // namespace velmora::QuilloryAdsManager
