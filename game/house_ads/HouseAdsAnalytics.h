#pragma once

#include <string>
#include <string_view>

namespace velmora::QuilloryAdsManager {

enum class HouseAdsAnalyticsEvent : int {
    View = 0,
    Click = 1,
    Close = 2,
    TimeToClick = 3,
    TimeToClose = 4,
    TimeOutsideAppAfterClick = 5,
};
std::string_view EventName(HouseAdsAnalyticsEvent event);

// Reports of what players did with house ads, sent once to the house-ad server and
// never retried or stored: without a network they are lost.
class HouseAdsAnalytics {
  public:
    static constexpr const char* kScript = "Analytics.php";
    static void SendEvent(int placementId, const std::string& adName,
                          HouseAdsAnalyticsEvent actionEvent, double value);
    // The report body, members in the server's order.
    static std::string Body(int appId, const std::string& language, int placementId,
                            const std::string& adName, HouseAdsAnalyticsEvent actionEvent,
                            double value);
};

}  // namespace velmora::QuilloryAdsManager
