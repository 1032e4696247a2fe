/*
 * Fetches the interstitial's framing pictures in two stages and answers which picture to draw.
 * Init() must come first, as it sets the address, identity and folder the rest relies on.
 * GetAllSpritesFromServer() asks for a list of addresses, OnList() starts one download per
 * picture, and OnPicture() gathers the bytes in memory until WriteCompleteSets() can store a full
 * set. Failures at either stage wait in the download's own retry state, and Update() sends them
 * again when due.
 */
#include "game/house_ads/HouseAdsCachingSpritesManager.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/core/Time.h"
#include "engine/formats/Png.h"
#include "engine/io/Files.h"
#include "game/house_ads/HttpRequester.h"

namespace velmora::QuilloryAdsManager {
namespace {

// The order the pictures are fetched in.
constexpr FileNameCachedSprite kFetchOrder[] = {
    FileNameCachedSprite::interstitial_landscape_image_ad_button,
    FileNameCachedSprite::interstitial_landscape_image_close_button,
    FileNameCachedSprite::interstitial_landscape_image_header,
    FileNameCachedSprite::interstitial_portrait_image_ad_button,
    FileNameCachedSprite::interstitial_portrait_image_close_button,
    FileNameCachedSprite::interstitial_portrait_image_header,
};

}  // namespace

HouseAdsCachingSpritesManager* HouseAdsCachingSpritesManager::Instance() {
    return HostedService<HouseAdsCachingSpritesManager>::Instance(kHostName);
}

// Downloads already under way keep the app id and language they started with; a later call changes
// only what new ones use.
void HouseAdsCachingSpritesManager::Init(int appId, std::string language, int platform,
                                         std::string http, std::filesystem::path persistentFolder) {
    appId_ = appId;
    language_ = std::move(language);
    platform_ = platform;
    http_ = std::move(http);
    folder_ = std::move(persistentFolder);
}

double HouseAdsCachingSpritesManager::Now() const {
    return clock ? clock() : Time::realtimeSinceStartup();
}

// A download waiting for its next try still counts as busy, since only success sets done.
bool HouseAdsCachingSpritesManager::Busy() const {
    for (const auto& d : downloads_)
        if (!d->done)
            return true;
    return false;
}

// Finds an unfinished download for the same thing under the current identity, so that a repeated
// call does not fetch it twice. An empty type matches only the request for the list.
HouseAdsCachingSpritesManager::Download* HouseAdsCachingSpritesManager::Alive(
    std::optional<FileNameCachedSprite> type, const std::string& url) {
    for (auto& d : downloads_)
        if (!d->done && d->type == type && d->url == url && d->appId == appId_ &&
            d->language == language_)
            return d.get();
    return nullptr;
}

void HouseAdsCachingSpritesManager::GetAllSpritesFromServer() {
    const std::string url = http_ + kScript;
    if (Download* d = Alive(std::nullopt, url)) {
        // A second call adds no new request; it only resends the existing one when its retry state
        // agrees to restart.
        if (d->retry.Restart())
            Send(*d);
        return;
    }
    auto d = std::make_unique<Download>();
    d->url = url;
    d->appId = appId_;
    d->language = language_;
    Send(*downloads_.emplace_back(std::move(d)));
}

void HouseAdsCachingSpritesManager::Send(Download& d) {
    HttpRequester* http = HttpRequester::Instance();
    if (!http)
        return;
    // The callback keeps this address. Each record lives on the heap behind a unique_ptr, so when
    // downloads_ grows the pointers move but the record does not.
    Download* target = &d;
    if (!d.type) {
        const std::string body = BasicRequestJson({d.appId, d.language, platform_});
        d.transfer = http->SendPostGetJsonRequest(
            Bind(this, [this, target](
                           const HttpRequesterResult& r) { OnList(*target, r.success, r.data); }),
            d.url, body, 10);
    } else {
        d.transfer =
            http->SendGetRawBytesRequest(Bind(this,
                                              [this, target](const HttpRequesterResult& r) {
                                                  OnPicture(*target, r.success, r.data);
                                              }),
                                         d.url, 10, kMaxPictureBytes);
    }
}

void HouseAdsCachingSpritesManager::Fail(Download& d) {
    d.retry.Failed(Now());
}

void HouseAdsCachingSpritesManager::OnList(Download& d, bool ok, const std::string& text) {
    nlohmann::json answer = ok ? nlohmann::json::parse(text, nullptr, false) : nlohmann::json();
    std::map<FileNameCachedSprite, std::string> urls;
    if (answer.is_object())
        for (FileNameCachedSprite type : kFetchOrder) {
            // Looked up by name, so extra members in the answer are ignored, and a missing,
            // non-text or empty address leaves a gap in urls.
            auto it = answer.find(std::string(SpriteName(type)));
            if (it != answer.end() && it->is_string() && !it->get<std::string>().empty())
                urls[type] = it->get<std::string>();
        }
    // With five usable addresses out of six no picture is fetched at all, because an incomplete
    // set could never be written; the whole list is asked for again.
    if (urls.size() != std::size(kFetchOrder)) {
        Log::Warning("House ads: no usable list of interstitial pictures; trying again");
        Fail(d);
        return;
    }
    d.done = true;
    for (FileNameCachedSprite type : kFetchOrder) {
        if (Download* alive = Alive(type, urls[type])) {
            if (alive->retry.Restart())
                Send(*alive);
            continue;
        }
        auto p = std::make_unique<Download>();
        p->type = type;
        p->url = urls[type];
        p->appId = d.appId;
        p->language = d.language;
        Send(*downloads_.emplace_back(std::move(p)));
    }
}

void HouseAdsCachingSpritesManager::OnPicture(Download& d, bool ok, const std::string& bytes) {
    std::string why = "empty";
    // With no bytes CheckPng() is not run, so the reason stays "empty". A failed transfer is
    // retried too, but without this warning.
    if (!ok || bytes.empty() || !CheckPng(bytes, &why, kMaxAdPictureSide)) {
        if (ok)
            Log::Warning("House ads: picture " + std::string(SpriteName(*d.type)) + " refused (" +
                         why + "); trying again");
        Fail(d);
        return;
    }
    d.done = true;
    // Filed under the identity the download began with, so an Init() in between cannot mix
    // pictures of two languages in one set.
    received_[{d.appId, d.language}][static_cast<int>(*d.type)] = bytes;
    WriteCompleteSets();
}

void HouseAdsCachingSpritesManager::WriteCompleteSets() {
    for (auto& [key, pictures] : received_) {
        // Five of six pictures stay in memory only; if the run ends now, nothing of this set
        // reaches the disk.
        if (pictures.size() != std::size(kFetchOrder))
            continue;
        const auto dir = folder_ / std::to_string(key.first) / key.second;
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        for (const auto& [type, bytes] : pictures)
            Files::WriteAtomic(
                dir / (std::string(SpriteName(static_cast<FileNameCachedSprite>(type))) + ".png"),
                bytes);
        // Emptying the set keeps it from being written again when a picture for another identity
        // arrives, and releases the bytes.
        pictures.clear();
    }
}

void HouseAdsCachingSpritesManager::Update() {
    const double now = Now();
    // Sending may add downloads; walk by index.
    for (size_t i = 0; i < downloads_.size(); ++i)
        if (!downloads_[i]->done && downloads_[i]->retry.TakeDue(now))
            Send(*downloads_[i]);
    // Finished records are removed here and not in the answer handlers, which still use their
    // reference after setting done.
    std::erase_if(downloads_, [](const auto& d) { return d->done; });
}

std::string HouseAdsCachingSpritesManager::CachedSpritePicture(
    FileNameCachedSprite fileType) const {
    const std::string name(SpriteName(fileType));
    const auto file = folder_ / std::to_string(appId_) / language_ / (name + ".png");
    // The folder is empty until Init(), and without that test the lookup would run against a
    // relative path. Each picture is checked on its own, so one missing file falls back alone.
    if (!folder_.empty() && Files::Exists(file))
        return "file://" + file.string();
    return kDefaultFolder + name;
}

void HouseAdsCachingSpritesManager::GetCachedSprite(
    FileNameCachedSprite fileType, const std::function<void(const std::string&)>& callback) const {
    if (callback)
        callback(CachedSpritePicture(fileType));
}

}  // namespace velmora::QuilloryAdsManager
