/*
 * Runs each placement's request from question to stored ad. SendRequest() creates or reuses a
 * record, Send() posts it, OnAnswer() judges the reply and starts the file download, OnFile()
 * checks the bytes, and ReceiveWebResponseAd() updates the view counter and the store. A failure
 * at any of these checks puts the record into its retry wait, from which Update() sends it again.
 * InitializeHouseAdsManager() has to run first, since asking and prefetching do nothing without
 * the store.
 */
#include "game/house_ads/HouseAdsManager.h"

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/core/Time.h"
#include "engine/formats/Ini.h"
#include "engine/formats/Png.h"
#include "engine/io/Files.h"
#include "engine/platform/DeviceLanguage.h"
#include "game/house_ads/HouseAdsCachingSpritesManager.h"
#include "game/house_ads/HttpRequester.h"

namespace velmora::QuilloryAdsManager {

namespace HouseAdsSettings {
namespace {
std::optional<std::string>& Override() {
    static std::optional<std::string> url;
    return url;
}
// Script names are appended directly to the base address, so it must end in a slash. An empty
// address stays empty instead of turning into "/".
std::string WithSlash(std::string url) {
    if (!url.empty() && url.back() != '/')
        url += '/';
    return url;
}
}  // namespace

// An override wins even when it is an empty string, while an empty environment variable counts as
// unset.
std::string ServerUrl() {
    if (Override())
        return WithSlash(*Override());
    if (const char* env = std::getenv("VELMORA_ADS_URL"); env && *env)
        return WithSlash(env);
    return WithSlash(
        IniFile::FromResource("DataFiles/house_ads_settings").GetString("server", "url"));
}

void SetServerUrlOverride(std::optional<std::string> url) {
    Override() = std::move(url);
}
}  // namespace HouseAdsSettings

HouseAdsManager* HouseAdsManager::Instance() {
    return HostedService<HouseAdsManager>::Instance(kHostName);
}
HouseAdsManager* HouseAdsManager::Existing() {
    return HostedService<HouseAdsManager>::Existing();
}

double HouseAdsManager::Now() const {
    return clock ? clock() : Time::realtimeSinceStartup();
}

// May run again with another id: the stores are replaced, and answers to requests made under the
// old identity are later dropped by ReceiveWebResponseAd().
void HouseAdsManager::InitializeHouseAdsManager(int id) {
    appId = id;
    const bool polish = DeviceLanguageCode() == "pl";
    systemLanguage = polish ? "Polish" : "English";
    language = polish ? "pl" : "en";
    http = HouseAdsSettings::ServerUrl();
    // Android builds and the desktop report Android, as the server knows no desktop.
#if defined(__APPLE__)
    platformType = static_cast<int>(PlatformType::IOS);
#else
    platformType = static_cast<int>(PlatformType::Android);
#endif
    Log::Info("Initialize Quillory House Ads appId=" + std::to_string(appId) +
              " language=" + language + " version=" + kVersion);
    const auto folder = PersistentData::Path();
    showIds_ = std::make_unique<HouseAdsShowIdManager>(folder);
    showIds_->Load();
    adsCaching_ = std::make_unique<AdsCaching>(folder, appId, language);
    if (auto* sprites = HouseAdsCachingSpritesManager::Instance()) {
        sprites->Init(appId, language, platformType, http, folder);
        // Passed on only here, so a clock set after initialization does not reach the picture
        // downloads.
        if (clock)
            sprites->clock = clock;
        sprites->GetAllSpritesFromServer();
    }
}

std::optional<HouseAdDTO> HouseAdsManager::AskForPlacementAd(Placement placement) {
    // The store is created after showIds_, so this test also guarantees the counters that
    // SendRequest() uses without checking.
    if (!adsCaching_)
        return std::nullopt;
    // The stored ad is taken before the new request goes out, so the visit cannot show the answer
    // to its own request.
    std::optional<HouseAdDTO> ad = adsCaching_->GetCachedAd(static_cast<int>(placement));
    SendRequest(placement);
    return ad;
}

void HouseAdsManager::PrefetchPlacementAds(std::initializer_list<Placement> placements) {
    if (!adsCaching_)
        return;
    for (Placement placement : placements)
        SendRequest(placement);
}

void HouseAdsManager::SendRequest(Placement placement) {
    HouseAdRequestDTO body;
    body.applicationId = appId;
    body.language = language;
    body.platform = platformType;
    body.placement = static_cast<int>(placement);
    body.views = showIds_->GetShowIdForPlacement(appId, language, body.placement);
    const std::string url = http + urlAdForPlacement;
    for (auto& r : requests_) {
        const auto& b = r->body;
        // The view count is part of a request's identity. Two visits before any answer both carry,
        // say, views 3 and share one record; once that answer is counted, the next visit asks with
        // 4 and gets a new one.
        if (!r->done && r->url == url && b.applicationId == body.applicationId &&
            b.language == body.language && b.placement == body.placement && b.views == body.views) {
            if (r->retry.Restart())
                Send(*r);
            return;
        }
    }
    auto r = std::make_unique<Request>();
    r->number = nextRequestNumber_++;
    r->url = url;
    r->body = body;
    Send(*requests_.emplace_back(std::move(r)));
}

void HouseAdsManager::Send(Request& r) {
    HttpRequester* requester = HttpRequester::Instance();
    if (!requester)
        return;
    // The callback holds this pointer while the transfer runs. The record is owned through a
    // unique_ptr, so growth of requests_ does not move it.
    Request* target = &r;
    r.transfer = requester->SendPostGetJsonRequest(
        Bind(this, [this, target](const HttpRequesterResult& res) { OnAnswer(*target, res); }),
        r.url, r.body.ToJson(), 10);
}

void HouseAdsManager::Fail(Request& r, const std::string& why) {
    // The failure is recorded first because the logged wait is computed from the new due time. The
    // cast drops the fraction, so 4.9 seconds is logged as 4.
    r.retry.Failed(Now());
    Log::Warning("House ads: placement " + std::to_string(r.body.placement) + ": " + why +
                 "; trying again in " + std::to_string(static_cast<int>(r.retry.dueAt() - Now())) +
                 " s");
}

void HouseAdsManager::OnAnswer(Request& r, const HttpRequesterResult& result) {
    if (!result.success) {
        Fail(r, "no answer (" + result.error + ")");
        return;
    }
    const std::string& text = result.data;
    Log::Info("House ads answer: " + text.substr(0, 1000));
    auto response = HouseAdResponseDTO::Parse(text);
    if (!response || !response->IsValid()) {
        Fail(r, "unusable answer");
        return;
    }
    r.response = *response;
    // Here -1 means that the placement has no ad. There is nothing to download, and the stored ad
    // will be deleted.
    if (response->adId == -1) {
        r.done = true;
        ReceiveWebResponseAd(r.body, r.response, nullptr);
        return;
    }
    if (response->adType < 1 || response->adType > 7) {
        // The view counter is not raised on this path, so the placement's next request carries the
        // same count.
        r.done = true;  // a kind this client does not show: dropped, not retried
        return;
    }
    HttpRequester* requester = HttpRequester::Instance();
    if (!requester)
        return;
    Request* target = &r;
    // Types 1 to 3 are pictures, limited to 4 MiB; types 4 to 7 get the 32 MiB video limit.
    r.transfer = requester->SendGetRawBytesRequest(
        Bind(this, [this, target](const HttpRequesterResult& res) { OnFile(*target, res); }),
        response->url, 10, response->adType <= 3 ? kMaxAdPictureBytes : kMaxAdVideoBytes);
}

void HouseAdsManager::OnFile(Request& r, const HttpRequesterResult& result) {
    const std::string& bytes = result.data;
    if (!result.success || bytes.empty()) {
        // The retry goes through Send(), so it asks the server again instead of repeating the
        // download, and the new answer may name a different ad.
        Fail(r, "download failed" +
                    (result.error.empty() ? std::string() : " (" + result.error + ")"));
        return;
    }
    std::string why;
    if (r.response.adType <= 3 && !CheckPng(bytes, &why, kMaxAdPictureSide)) {
        Fail(r, "picture refused (" + why + ")");
        return;
    }
    r.done = true;
    ReceiveWebResponseAd(r.body, r.response, &bytes);
}

void HouseAdsManager::ReceiveWebResponseAd(const HouseAdRequestDTO& request,
                                           const HouseAdResponseDTO& response,
                                           const std::string* data) {
    // An answer for another app id or language is dropped before it can touch the counters or the
    // store, and no event is raised.
    if (!adsCaching_ || request.applicationId != adsCaching_->appId() ||
        request.language != adsCaching_->language())
        return;
    // Counts delivered answers, including those that bring no ad. It comes before the event, so a
    // listener that asks again already sends the new count.
    showIds_->IncreaseShowIdForPlacement(request.applicationId, request.language, request.placement,
                                         1);
    if (response.adId == -1)
        adsCaching_->DeletePlacement(request.placement);
    else
        adsCaching_->CacheAd(request, response, data ? *data : std::string(), std::string());
    onAdStored.Invoke(static_cast<Placement>(request.placement));
}

void HouseAdsManager::Update() {
    const double now = Now();
    for (auto& r : requests_)
        if (!r->done && r->retry.TakeDue(now))
            Send(*r);
    // Finished records stay in the list until this point; the loops elsewhere therefore test done.
    std::erase_if(requests_, [](const auto& r) { return r->done; });
}

int HouseAdsManager::RequestCount() const {
    int n = 0;
    for (const auto& r : requests_)
        n += r->done ? 0 : 1;
    return n;
}

// Gives the first waiting request for the placement in order of creation, whatever its language or
// view count. A request being sent gives no time.
std::optional<double> HouseAdsManager::RetryDueAt(Placement placement) const {
    for (const auto& r : requests_)
        if (!r->done && r->body.placement == static_cast<int>(placement) && r->retry.waiting())
            return r->retry.dueAt();
    return std::nullopt;
}

}  // namespace velmora::QuilloryAdsManager
