// The desktop's advertising network: interstitials between levels are the house ads
// of placement 4, loaded, shown, closed and replaced like a network's.
#include "HouseAdsFixture.h"
#include "engine/ui/Canvas.h"
#include "game/ads/AdsController.h"
#include "game/ads/HouseAdInterstitialNetwork.h"

namespace velmora::test {
namespace {

TEST(BetweenLevels, StoredHouseAdIsShownClosedAndTheNextOneLoads) {
    ScriptedAdServer server;
    TempDir dir;
    HouseAdsWorld world(server.BaseUrl(), dir.path());
    const std::string picture = ShippedPng("campaigns/pebble_paths_portrait.png");
    std::atomic<int> answers{0};
    server.SetScript([&](const ScriptedAdServer::Seen& s, httplib::Response& res) {
        if (s.path == "/ads/GetAd.php") {
            // Two campaigns in turn.
            const int n = answers++;
            res.set_content(AdAnswer(server.BaseUrl(), 20 + n % 2, 2, n % 2 ? "b.png" : "a.png"),
                            "application/json");
        } else if (s.path.starts_with("/ads/files/")) {
            res.set_content(picture, "image/png");
        } else {
            res.status = 404;
        }
    });
    AdsController* ads = AdsController::Instance();
    ads->clock = [&] { return world.now; };
    ads->InitializeAds();
    world.app.StepFrame();
    world.app.StepFrame();
    // Nothing stored yet: the load fails and waits; the answer arrives meanwhile.
    ASSERT_TRUE(ads->interstitialAd());
    EXPECT_FALSE(ads->interstitialAd()->IsLoaded());
    ASSERT_TRUE(world.PumpUntil([&] { return world.manager->RequestCount() == 0; }));
    world.Wait(2);
    ASSERT_TRUE(ads->interstitialAd()->IsLoaded());

    Node* room = world.app.root().AddChild("GameRoom");
    room->rect().SetStretch();
    room->AddComponent<Canvas>();
    ads->ShowInterstitialAd();
    world.app.Advance(1.0);
    auto* view = world.app.Get<InterstitialHouseAd>("UI_HouseAdInterstitial");
    ASSERT_TRUE(view);
    EXPECT_EQ(view->adName, "a");
    EXPECT_EQ(view->placementId, 4);
    ASSERT_TRUE(world.PumpUntil([&] { return world.manager->RequestCount() == 0; }));
    ASSERT_TRUE(world.app.Tap("UI_HouseAdInterstitial/CloseButtonImage"));
    world.app.Advance(0.3);
    EXPECT_FALSE(world.app.TryFind("UI_HouseAdInterstitial"));
    // Closed: the next interstitial is the newer answer.
    ASSERT_TRUE(ads->interstitialAd()->IsLoaded());
    ads->ShowInterstitialAd();
    world.app.Advance(0.5);
    auto* next = world.app.Get<InterstitialHouseAd>("UI_HouseAdInterstitial");
    ASSERT_TRUE(next);
    EXPECT_EQ(next->adName, "b");
}

}  // namespace
}  // namespace velmora::test
