// The banner and the start interstitial: what they show, what pressing them does and
// which reports they send.
#include <nlohmann/json.hpp>

#include "HouseAdsFixture.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/OpenUrl.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/house_ads/HouseAdsAnalytics.h"
#include "game/localization/LanguageController.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Runs the house-ad views against a scripted server in the test process. Tests choose the answers
// with Serve or Stored, drive a menu canvas through the test app, and read back what was sent with
// Reports.
class HouseAdsViews_ : public ::testing::Test {
  protected:
    void SetUp() override {
        world = std::make_unique<HouseAdsWorld>(server.BaseUrl(), dir.path());
        // The opener records addresses instead of opening a browser. It captures this fixture, so
        // TearDown has to replace it before the fixture is gone.
        UrlOpener::Set([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        platform = Application::AttachTo(world->app.world());
        menu = world->app.root().AddChild("Menu");
        menu->rect().SetStretch();
        menu->AddComponent<Canvas>();
        menu->AddComponent<GraphicRaycaster>();
    }
    // The opener and the application hooks are shared by the whole process, so both are put back
    // here or they would carry over into the next test.
    void TearDown() override {
        UrlOpener::Set({});
        Application::Reset();
    }
    // Type 1 gets the banner picture and every other type the portrait one. The answer names
    // spring_promo.png, and the reports call the ad spring_promo, without the extension.
    void Serve(int adType, const std::string& click = "https://velmora.example/promo") {
        const std::string picture =
            ShippedPng(adType == 1 ? "campaigns/pebble_paths_banner.png"
                                   : "campaigns/lantern_letters_portrait.png");
        const std::string answer = AdAnswer(server.BaseUrl(), 5, adType, "spring_promo.png", click);
        // The answer and picture are captured by value because requests arrive after Serve has
        // returned.
        server.SetScript(
            [answer, picture](const ScriptedAdServer::Seen& s, httplib::Response& res) {
                // One script plays all three roles of the server: the ad request, the picture
                // download and the report endpoint. Other paths get 404.
                if (s.path == "/ads/GetAd.php")
                    res.set_content(answer, "application/json");
                else if (s.path.starts_with("/ads/files/"))
                    res.set_content(picture, "image/png");
                else if (s.path == "/ads/Analytics.php")
                    res.set_content("{}", "application/json");
                else
                    res.status = 404;
            });
    }
    // Stores an answer for the placement and promotes it, as two earlier visits would.
    void Stored(Placement placement, int adType,
                const std::string& click = "https://velmora.example/promo") {
        // The first ask finds nothing stored and starts a request. Once no request is open the
        // answer is in the cache, and the view created next picks it up. A failed ASSERT in here
        // leaves only this helper, not the calling test.
        Serve(adType, click);
        world->manager->AskForPlacementAd(placement);
        ASSERT_TRUE(world->PumpUntil([&] { return world->manager->RequestCount() == 0; }));
    }
    // Settles first so that reports still on their way are counted, then parses each body the
    // server saw. Bodies are recorded whatever status the script answers with.
    std::vector<json> Reports() {
        world->Settle();
        std::vector<json> out;
        for (const auto& s : server.Seen_("/ads/Analytics.php"))
            out.push_back(json::parse(s.body));
        // Reports travel side by side and may arrive in any order: sorted by event.
        const std::vector<std::string> order = {
            "View", "Click", "Close", "TimeToClick", "TimeToClose", "TimeOutsideAppAfterClick"};
        // The rank is the event's place in the list above: View is 0, Close 2, TimeToClose 4. An
        // event not listed gets 6 and sorts to the end.
        auto rank = [&](const json& r) {
            return std::find(order.begin(), order.end(), r["event"].get<std::string>()) -
                   order.begin();
        };
        // A stable sort keeps two reports of the same event in the order they arrived.
        std::stable_sort(out.begin(), out.end(),
                         [&](const json& a, const json& b) { return rank(a) < rank(b); });
        return out;
    }

    // Members are destroyed from the bottom up: the platform subscription goes before the world it
    // was attached to, and the world before the folder and the server it uses.
    ScriptedAdServer server;
    TempDir dir;
    std::unique_ptr<HouseAdsWorld> world;
    std::vector<std::string> opened;
    Subscription platform;
    Node* menu = nullptr;
};

TEST_F(HouseAdsViews_, BannerWithoutAnAdRemovesItselfAndShowsTheAnswerNextTime) {
    Serve(1);
    HouseAdsViews::CreateBanner(*menu, Placement::MAIN_MENU_BANNER);
    // With nothing stored the banner has no picture to show. Two frames are enough for it to find
    // that out and disappear.
    world->app.StepFrame();
    world->app.StepFrame();
    EXPECT_FALSE(world->app.TryFind("Menu/UI_HouseAdBanner"));
    ASSERT_TRUE(world->PumpUntil([&] { return world->manager->RequestCount() == 0; }));

    // The request started by the first banner has been answered by now, so this second banner has
    // an ad on its first frame.
    HouseAdsViews::CreateBanner(*menu, Placement::MAIN_MENU_BANNER);
    world->app.StepFrame();
    auto* image = world->app.Get<Image>("Menu/UI_HouseAdBanner/BannerImage");
    ASSERT_TRUE(image);
    // The folders are the app, the language and the placement, 30, en and 1, the same three values
    // the report below carries.
    EXPECT_TRUE(image->picture.starts_with(
        "file://" + (dir.path() / "30/en/1/uncompressed/sprite.png").string()))
        << image->picture;
    // One report for two banners: the one that removed itself must not count as a view.
    ASSERT_EQ(Reports().size(), 1u);
    // Members in the order the server reads them.
    EXPECT_EQ(
        server.Seen_("/ads/Analytics.php")[0].body,
        R"({"app_id":30,"language":"en","placement_id":1,"ad_name":"spring_promo","event":"View","value":1.0})");
}

TEST_F(HouseAdsViews_, BannerClickOpensTheAddressAndReportsTheTimeToClick) {
    LogCapture log;
    Stored(Placement::OPTIONS_BANNER, 1);
    HouseAdsViews::CreateBanner(*menu, Placement::OPTIONS_BANNER);
    world->app.StepFrame();
    // The time to click runs from the banner's appearance, one frame before this wait, so the
    // value is compared with 3.5 within a tenth of a second.
    world->app.Advance(3.5);
    ASSERT_TRUE(world->app.Press("Menu/UI_HouseAdBanner/BannerImage"));
    // The frame shrinks while the picture is held and is back at full size once it is released.
    EXPECT_FLOAT_EQ(world->app.Find("Menu/UI_HouseAdBanner/Frame")->rect().localScale.x, 0.94f);
    world->app.Release("Menu/UI_HouseAdBanner/BannerImage");
    EXPECT_FLOAT_EQ(world->app.Find("Menu/UI_HouseAdBanner/Frame")->rect().localScale.x, 1.f);
    EXPECT_EQ(opened, std::vector<std::string>{"https://velmora.example/promo"});
    auto reports = Reports();
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0]["event"], "View");
    EXPECT_EQ(reports[1]["event"], "Click");
    EXPECT_EQ(reports[1]["placement_id"], 2);
    EXPECT_EQ(reports[2]["event"], "TimeToClick");
    EXPECT_NEAR(reports[2]["value"].get<double>(), 3.5, 0.1);
    // One log line a report, naming the ad and the placement: what a check of the real
    // window holds against the server's report.
    for (const char* line : {"House ads report: View spring_promo at placement 2",
                             "House ads report: Click spring_promo at placement 2"})
        EXPECT_EQ(log.Count(line), 1) << line;
}

TEST_F(HouseAdsViews_, ClickWithoutAnAddressDoesNothing) {
    // With 404 for everything, no fresh answer can replace the ad stored by hand below. The View
    // report is still recorded, because the server notes a request before its status matters.
    server.SetScript(
        [](const ScriptedAdServer::Seen&, httplib::Response& res) { res.status = 404; });
    // A stored ad whose click address is empty (the server would not send one, but
    // the status file may say so).
    HouseAdResponseDTO response;
    response.adId = 5;
    response.adType = 1;
    response.url = "http://x/quiet.png";
    HouseAdRequestDTO request;
    request.placement = 1;
    // Puts the ad straight into the cache, with no request, so the banner created next shows it at
    // once.
    world->manager->adsCaching()->CacheAd(request, response,
                                          ShippedPng("campaigns/pebble_paths_banner.png"), "");
    HouseAdsViews::CreateBanner(*menu, Placement::MAIN_MENU_BANNER);
    world->app.StepFrame();
    ASSERT_TRUE(world->app.Tap("Menu/UI_HouseAdBanner/BannerImage"));
    EXPECT_TRUE(opened.empty());
    auto reports = Reports();
    // The press leaves no trace at all: neither a Click nor a TimeToClick follows the View.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0]["event"], "View");
}

TEST_F(HouseAdsViews_, StartInterstitialShowsOncePerRunAndClosesWithItsReports) {
    Stored(Placement::FULL_SCREEN_START, 2);
    HouseAdsViews::CreateStartInterstitial(*menu);
    world->app.StepFrame();
    auto* view = world->app.Get<InterstitialHouseAd>("Menu/UI_HouseAdInterstitial");
    ASSERT_TRUE(view);
    world->app.Advance(0.2);
    auto* group = world->app.Get<CanvasGroup>("Menu/UI_HouseAdInterstitial");
    EXPECT_GT(group->alpha, 0.5f);  // appearing
    world->app.Advance(1.0);
    EXPECT_FLOAT_EQ(group->alpha, 1);
    EXPECT_EQ(world->app.Get<Text>("Menu/UI_HouseAdInterstitial/AdButtonImage/AdButtonText")->text,
              "Play");
    // Portrait pictures taller than the room for them are scaled to fit its height.
    EXPECT_NEAR(world->app.Find("Menu/UI_HouseAdInterstitial/AdImage")->rect().localScale.x, 1.f,
                1e-4);
    // Brings the time on screen to 0.2 + 1.0 + 0.8 = 2.0 seconds, which is the TimeToClose
    // expected below.
    world->app.Advance(0.8);
    ASSERT_TRUE(world->app.Tap("Menu/UI_HouseAdInterstitial/CloseButtonImage"));
    // Closing is animated, so the node is looked for only after 0.3 seconds.
    world->app.Advance(0.3);
    EXPECT_FALSE(world->app.TryFind("Menu/UI_HouseAdInterstitial"));
    auto reports = Reports();
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[1]["event"], "Close");
    EXPECT_EQ(reports[2]["event"], "TimeToClose");
    EXPECT_NEAR(reports[2]["value"].get<double>(), 2.0, 0.1);

    // The second main-menu visit of the run shows none, though an ad is stored.
    HouseAdsViews::CreateStartInterstitial(*menu);
    // The flag that stops a second showing is static and outlives the closed view, so a new
    // interstitial on the same menu stays away.
    world->app.StepFrame();
    world->app.StepFrame();
    EXPECT_FALSE(world->app.TryFind("Menu/UI_HouseAdInterstitial"));
}

TEST_F(HouseAdsViews_, ComingBackAfterAClickClosesTheInterstitialAndReportsTheTimeAway) {
    Stored(Placement::FULL_SCREEN_START, 2);
    HouseAdsViews::CreateStartInterstitial(*menu);
    world->app.Advance(1.0);
    ASSERT_TRUE(world->app.Tap("Menu/UI_HouseAdInterstitial/AdButtonImage"));
    EXPECT_EQ(opened.size(), 1u);
    // The recording opener does not take the focus from the app, so the test reports leaving and
    // returning itself. The 4 seconds between the two calls are the time away.
    Application::ReportFocus(false);
    world->app.Advance(4.0);
    Application::ReportFocus(true);
    world->app.Advance(0.3);
    EXPECT_FALSE(world->app.TryFind("Menu/UI_HouseAdInterstitial"));
    auto reports = Reports();
    // View, Click, TimeToClick and the time away make four. Closing by coming back sends neither
    // Close nor TimeToClose, since the close button was not pressed.
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_EQ(reports[1]["event"], "Click");
    EXPECT_EQ(reports[2]["event"], "TimeToClick");
    EXPECT_EQ(reports[3]["event"], "TimeOutsideAppAfterClick");
    EXPECT_NEAR(reports[3]["value"].get<double>(), 4.0, 0.1);
}

TEST_F(HouseAdsViews_, LandscapeAdAtThePortraitStartPlacementIsNotShown) {
    // Serve sends the portrait picture for type 3 as well, so the refusal has to come from the ad
    // type in the answer and not from the picture's shape.
    Stored(Placement::FULL_SCREEN_START, 3);
    HouseAdsViews::CreateStartInterstitial(*menu);
    world->app.StepFrame();
    world->app.StepFrame();
    EXPECT_FALSE(world->app.TryFind("Menu/UI_HouseAdInterstitial"));
    // The run's one showing is used up even though the ad was turned down.
    EXPECT_TRUE(HouseAdsPlacementInter::_hasBeenShown);
}

TEST_F(HouseAdsViews_, AReportThatFailsIsNotSentAgain) {
    server.SetScript(
        [](const ScriptedAdServer::Seen&, httplib::Response& res) { res.status = 503; });
    // Sends the report directly, without a view, so nothing else can add to the count at the end.
    HouseAdsAnalytics::SendEvent(1, "spring_promo", HouseAdsAnalyticsEvent::View, 1);
    world->Settle();
    // The long wait and the second Settle give a repeated report every chance to arrive. The count
    // must still be one.
    world->Wait(4000);
    world->Settle();
    EXPECT_EQ(server.Count("/ads/Analytics.php"), 1);
}

}  // namespace
}  // namespace velmora::test
