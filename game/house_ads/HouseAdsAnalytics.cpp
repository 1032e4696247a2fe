/*
 * Turns one player action on a house ad into a JSON report and posts it without waiting for a
 * reply. SendEvent() reads the server address, app id and language from the running
 * HouseAdsManager, so reports made before InitializeHouseAdsManager() are dropped silently. Body()
 * builds the text from its arguments alone, and no state is kept between reports.
 */
#include "game/house_ads/HouseAdsAnalytics.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "game/house_ads/HouseAdsManager.h"
#include "game/house_ads/HttpRequester.h"

namespace velmora::QuilloryAdsManager {

std::string_view EventName(HouseAdsAnalyticsEvent event) {
    switch (event) {
        case HouseAdsAnalyticsEvent::View:
            return "View";
        case HouseAdsAnalyticsEvent::Click:
            return "Click";
        case HouseAdsAnalyticsEvent::Close:
            return "Close";
        case HouseAdsAnalyticsEvent::TimeToClick:
            return "TimeToClick";
        case HouseAdsAnalyticsEvent::TimeToClose:
            return "TimeToClose";
        case HouseAdsAnalyticsEvent::TimeOutsideAppAfterClick:
            return "TimeOutsideAppAfterClick";
    }
    return "";
}

std::string HouseAdsAnalytics::Body(int appId, const std::string& language, int placementId,
                                    const std::string& adName, HouseAdsAnalyticsEvent actionEvent,
                                    double value) {
    using nlohmann::json;
    // JSON has no NaN or infinity, and the library would write null for them, so such a value goes
    // out as 0.
    if (!std::isfinite(value))
        value = 0;
    // A default nlohmann object sorts its keys, so joining the text by hand is what keeps app_id
    // first. Broken UTF-8 in an ad name becomes replacement characters instead of an exception.
    return "{\"app_id\":" + std::to_string(appId) + ",\"language\":" + json(language).dump() +
           ",\"placement_id\":" + std::to_string(placementId) +
           ",\"ad_name\":" + json(adName).dump(-1, ' ', false, json::error_handler_t::replace) +
           ",\"event\":\"" + std::string(EventName(actionEvent)) +
           "\",\"value\":" + json(value).dump() + "}";
}

void HouseAdsAnalytics::SendEvent(int placementId, const std::string& adName,
                                  HouseAdsAnalyticsEvent actionEvent, double value) {
    HouseAdsManager* ads = HouseAdsManager::Existing();
    HttpRequester* http = HttpRequester::Instance();
    if (!ads || !ads->initialized() || !http)
        return;
    Log::Info("House ads report: " + std::string(EventName(actionEvent)) + " " + adName +
              " at placement " + std::to_string(placementId));
    http->SendPostWithoutReceiver(
        ads->http + kScript,
        Body(ads->appId, ads->language, placementId, adName, actionEvent, value), 5);
}

}  // namespace velmora::QuilloryAdsManager
