// Interstitials and consent: the pacing at the end of a level, the advertising
// service's loading with its back-off, the consent watch and the desktop dialog.
#include <gtest/gtest.h>

#include "engine/io/Files.h"
#include "engine/io/Settings.h"
#include "engine/platform/OpenUrl.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "game/ads/AdsController.h"
#include "game/ads/DesktopConsentHost.h"
#include "game/ads/EU_consent.h"
#include "game/ads/ParvaneConsentHandler.h"
#include "game/game_room/GameEndPermissions.h"
#include "game/player_state/PersistentTimer.h"
#include "game/player_state/UserPreferences.h"
#include "game/startup/BackManager.h"
#include "support/TestApp.h"

namespace velmora::test {
namespace {

// An advertising network of the test's making: loads succeed or fail as told, and
// everything it is asked is counted.
class CountingNetwork : public IAdNetwork {
  public:
    // Answers inside LoadAd itself, so a load has succeeded or failed by the time the call
    // returns. An ad serves once: Show clears loaded. Closing is left to the test, which fires
    // onAdClosed through the network's showing pointer.
    struct Ad : IInterstitialAd {
        CountingNetwork* owner;
        bool loaded = false;
        explicit Ad(CountingNetwork* o) : owner(o) {}
        void LoadAd() override {
            ++owner->loads;
            if (owner->fail) {
                onAdFailedToLoad.Invoke("no fill");
            } else {
                loaded = true;
                onAdLoaded.Invoke();
            }
        }
        bool IsLoaded() const override { return loaded; }
        void Show() override {
            ++owner->shows;
            loaded = false;
            owner->showing = this;
        }
    };
    // Reports readiness before returning, so the caller's callback must cope with running inside
    // its own Initialize call.
    void Initialize(std::function<void()> done) override {
        ++starts;
        done();
    }
    std::unique_ptr<IInterstitialAd> CreateInterstitial(const std::string&) override {
        return std::make_unique<Ad>(this);
    }
    int starts = 0, loads = 0, shows = 0;
    bool fail = false;
    // Not an owner, and not reset when the ad closes. Closing makes the controller load a new ad,
    // so a test should not use the old pointer after that.
    Ad* showing = nullptr;
};

// A consent host whose status the test sets.
class ScriptedConsentHost : public IConsentHost {
  public:
    void ShowConsentFirstTime() override { ++firstTimeForms; }
    void RequestConsent() override { ++forms; }
    bool CheckIfConsentAvailable() override { return available; }
    std::int32_t GetStatus() override {
        ++statusReads;
        return static_cast<std::int32_t>(status);
    }
    // REQUIRED is the status that keeps the consent watch polling, so a test has to change it to
    // end the watch.
    ConsentStatus status = ConsentStatus::REQUIRED;
    bool available = true;
    int firstTimeForms = 0, forms = 0, statusReads = 0;
};

// Gives each test a world with its own data directory, a counting network, a scripted consent host
// and a clock moved by hand. No frame has run when SetUp ends, so a test can still change
// preferences or the host before the service starts.
class AdsWorld : public ::testing::Test {
  protected:
    void SetUp() override {
        // The path and the settings come first, so that what is created below reads this test's
        // directory and not values left by an earlier test.
        PersistentData::SetPath(dir.path());
        Settings::Reload();
        ConsentHosts::Set(&host);
        Node* utilities = app.world().persistentRoot().AddChild("Utilities");
        prefs =
            utilities->AddComponent<UserPreferences>(UserPreferences::Config{dir.path(), {}, {}});
        ads = AdsController::Instance();
        auto owned = std::make_unique<CountingNetwork>();
        // The controller takes ownership on the next line; this plain pointer is kept for reading
        // the counters and switching failures on.
        network = owned.get();
        ads->SetNetwork(std::move(owned));
        // Load delays are measured on this clock, which stands still unless Frame is given
        // seconds.
        ads->clock = [this] { return now; };
        UrlOpener::Set([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    // The hooks are global and refer to members of this fixture. TearDown runs before those
    // members are destroyed, so they are let go in time.
    void TearDown() override {
        ConsentHosts::Set(nullptr);
        UrlOpener::Set({});
    }
    // The clock moves before the frame, so the frame already sees the new time. app.Advance steps
    // frames without touching this clock.
    void Frame(double seconds = 0) {
        now += seconds;
        app.StepFrame();
    }

    TestApp app{1.0 / 30};
    TempDir dir;
    ScriptedConsentHost host;
    UserPreferences* prefs = nullptr;
    AdsController* ads = nullptr;
    CountingNetwork* network = nullptr;
    std::vector<std::string> opened;
    double now = 50;
};

TEST_F(AdsWorld, InterstitialIsOfferedAfterTheFirstThirdAndFifthLevel) {
    prefs->playerData.gameRated = true;  // else the rate-app panel takes those turns
    ads->InitializeAds();
    Frame();
    std::vector<int> shownAfter;
    for (int level = 1; level <= 5; ++level) {
        const int before = network->shows;
        GameEndPermissions::HandlePanels();
        if (network->shows > before)
            shownAfter.push_back(level);
        // Null on levels 2 and 4, when nothing was shown.
        if (network->showing)
            network->showing->onAdClosed.Invoke();  // the player closes it; the next loads
        network->showing = nullptr;
        Frame();
    }
    EXPECT_EQ(shownAfter, (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(prefs->playerData.displayedInterstitialAdsNumber, 3);
    EXPECT_EQ(prefs->playerData.completedGamesNumber, 5);
}

TEST_F(AdsWorld, DisabledAdsAreNeverShownNorCounted) {
    prefs->playerData.gameRated = true;
    prefs->playerData.adsDisabled = true;
    ads->InitializeAds();
    Frame();
    // Four levels include the first and third, where an ad would otherwise be offered.
    for (int level = 1; level <= 4; ++level)
        GameEndPermissions::HandlePanels();
    EXPECT_EQ(network->shows, 0);
    EXPECT_EQ(prefs->playerData.displayedInterstitialAdsNumber, 0);
}

TEST_F(AdsWorld, NetworkStartsOnceAndAnUnreadyInterstitialIsCountedButNotShown) {
    ads->InitializeAds();
    ads->InitializeAds();
    Frame();
    Frame();
    EXPECT_EQ(network->starts, 1);
    EXPECT_EQ(network->loads, 1);
    network->fail = true;
    // Shows the ad loaded at the start, the one show expected below. Its replacement fails to
    // load, so the controller is left with an ad that is not ready.
    ads->ShowInterstitialAd();
    network->showing->onAdClosed.Invoke();  // closed: a new one loads and fails
    prefs->playerData.gameRated = true;
    prefs->playerData.completedGamesNumber = 2;  // the next is the 3rd: offered
    GameEndPermissions::HandlePanels();
    EXPECT_EQ(network->shows, 1);
    // Two turns, one show and one count: the direct call showed an ad, and the offer at the third
    // level is counted although nothing was ready.
    EXPECT_EQ(prefs->playerData.displayedInterstitialAdsNumber, 1);
}

// A failed load used to be retried at once and without end; it now waits 2 s, then
// 5 s longer each time.
TEST_F(AdsWorld, FailedLoadsWaitLongerEachTimeInsteadOfSpinning) {
    network->fail = true;
    ads->InitializeAds();
    Frame();
    ASSERT_EQ(network->loads, 1);
    std::vector<double> loadTimes;
    const double start = now;
    // 1200 frames of 1/30 s make 40 s. The waits of 2, 7, 12 and 17 s end at about 2, 9, 21 and 38
    // s; the next, of 22 s, would end near 60 s, which leaves four loads.
    for (int i = 0; i < 30 * 40; ++i) {
        const int before = network->loads;
        Frame(1.0 / 30);
        if (network->loads > before)
            loadTimes.push_back(now - start);
    }
    ASSERT_EQ(loadTimes.size(), 4u) << "loads in 40 s";
    // Each wait ends on the first frame after it is over.
    const double frame = 1.0 / 30 + 1e-6;
    EXPECT_NEAR(loadTimes[0], 2, frame);
    EXPECT_NEAR(loadTimes[1] - loadTimes[0], 7, frame);
    EXPECT_NEAR(loadTimes[2] - loadTimes[1], 12, frame);
    EXPECT_NEAR(loadTimes[3] - loadTimes[2], 17, frame);
    // A load that works brings the wait back to 2 s.
    network->fail = false;
    // Five loads have failed so far, the first one and four retries. The sixth comes when the 22 s
    // wait is over and succeeds.
    while (network->loads < 6)
        Frame(1.0 / 30);
    EXPECT_TRUE(ads->interstitialAd()->IsLoaded());
    EXPECT_EQ(ads->retry().wait(), 2);
}

TEST_F(AdsWorld, ConsentIsAskedAtStartAndWatchedUntilSettled) {
    Frame();  // the service starts
    EXPECT_EQ(Settings::GetInt(EU_consent::kShowConsentFirstTimeKey), 1);
    EXPECT_EQ(host.firstTimeForms, 1);
    auto* watch = ads->node()->GetComponent<ParvaneConsentHandler>();
    ASSERT_TRUE(watch);
    Frame();
    ASSERT_TRUE(PersistentTimer::Instance()->GetTimerForTask(ParvaneConsentHandler::kTimerName));
    // A countdown ends on the first frame after it reached zero: 2 s and a frame or two.
    app.Advance(10.5);
    EXPECT_EQ(host.statusReads, 5) << "every 2 s while REQUIRED";
    EXPECT_TRUE(watch->watching());
    host.status = ConsentStatus::OBTAINED;
    // Long enough for one more countdown, whose read sees OBTAINED and ends the watch.
    app.Advance(2.1);
    EXPECT_FALSE(watch->watching());
    const int reads = host.statusReads;
    app.Advance(10);
    EXPECT_EQ(host.statusReads, reads);
}

TEST_F(AdsWorld, OptionsReopenTheFormOrThePrivacyPage) {
    EU_consent::ReopenConsent();
    EXPECT_EQ(host.forms, 1);
    // Without a form to show, the same call opens a web page instead, and the count of forms stays
    // at 1.
    host.available = false;
    EU_consent::ReopenConsent();
    EXPECT_EQ(host.forms, 1);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].starts_with("https://"));
}

class DesktopConsent : public AdsWorld {
  protected:
    // The base sets the scripted host first; it is replaced before any frame has run, so the
    // service meets only the desktop one. The inherited TearDown clears this host too.
    void SetUp() override {
        AdsWorld::SetUp();
        ConsentHosts::Set(&desktop);
    }
    DesktopConsentHost desktop;
};

TEST_F(DesktopConsent, FirstStartShowsTheDialogAndTheAnswerIsKept) {
    // The dialog goes on the persistent root, beside the service's node.
    Frame();
    Frame();
    ASSERT_TRUE(app.TryFind("UI_ConsentPanel"));
    EXPECT_EQ(EU_consent::GetConsentStatus(), static_cast<int>(ConsentStatus::REQUIRED));
    // Following the link does not answer the question: the dialog stays open, and the accept
    // button is still there to tap.
    ASSERT_TRUE(app.Tap("UI_ConsentPanel/Dialog/PrivacyLink"));
    EXPECT_EQ(opened.size(), 1u);
    ASSERT_TRUE(app.Tap("UI_ConsentPanel/Dialog/AcceptButton"));
    app.StepFrame();
    EXPECT_FALSE(app.TryFind("UI_ConsentPanel"));
    EXPECT_EQ(EU_consent::GetConsentStatus(), static_cast<int>(ConsentStatus::OBTAINED));
    EXPECT_TRUE(DesktopConsentHost::PersonalisedAdsAllowed());
    // Reads the settings again, so the answer passes only if it was really stored and not just
    // held in memory.
    Settings::Reload();  // a new run
    EXPECT_EQ(Settings::GetInt(DesktopConsentHost::kAnswerKey), DesktopConsentHost::Accepted);
    desktop.ShowConsentFirstTime();
    app.StepFrame();
    EXPECT_FALSE(app.TryFind("UI_ConsentPanel")) << "answered already";

    EU_consent::ReopenConsent();
    app.StepFrame();
    ASSERT_TRUE(app.Tap("UI_ConsentPanel/Dialog/DeclineButton"));
    app.StepFrame();
    // Declining gives OBTAINED as well: the status says that the question was answered, and
    // PersonalisedAdsAllowed says how.
    EXPECT_EQ(EU_consent::GetConsentStatus(), static_cast<int>(ConsentStatus::OBTAINED));
    EXPECT_FALSE(DesktopConsentHost::PersonalisedAdsAllowed());
}

TEST_F(DesktopConsent, OptionsButtonReopensTheDialog) {
    // Stored before the first frame, since the service asks when it starts.
    Settings::SetInt(DesktopConsentHost::kAnswerKey, DesktopConsentHost::Declined);
    Frame();
    Frame();
    EXPECT_FALSE(app.TryFind("UI_ConsentPanel")) << "answered in an earlier run";
    Node* options = app.root().AddChild("Options");
    options->rect().SetStretch();
    options->AddComponent<Canvas>();
    // The button needs a raycaster on its canvas to receive the tap.
    options->AddComponent<GraphicRaycaster>();
    ConsentPanel::CreateOptionsButton(*options, {0.5f, 0.5f}, {0, -200});
    app.StepFrame();
    ASSERT_TRUE(app.Tap("Options/ConsentButton"));
    app.StepFrame();
    ASSERT_TRUE(app.TryFind("UI_ConsentPanel"));
    ASSERT_TRUE(app.Tap("UI_ConsentPanel/Dialog/AcceptButton"));
    app.StepFrame();
    // The new answer replaces the stored Declined.
    EXPECT_TRUE(DesktopConsentHost::PersonalisedAdsAllowed());
}

TEST_F(DesktopConsent, BackClosesOnlyAReopenedDialog) {
    Frame();
    Frame();
    ASSERT_TRUE(app.TryFind("UI_ConsentPanel"));
    // Start-up waits for an answer, so back cannot dismiss the first one.
    BackManager::Instance()->InvokeBackAction();
    app.StepFrame();
    ASSERT_TRUE(app.TryFind("UI_ConsentPanel"));
    // An answer closes the first dialog, and leaves a stored value for the last check to compare
    // with.
    ASSERT_TRUE(app.Tap("UI_ConsentPanel/Dialog/DeclineButton"));
    app.StepFrame();

    EU_consent::ReopenConsent();
    app.StepFrame();
    ASSERT_TRUE(app.TryFind("UI_ConsentPanel"));
    BackManager::Instance()->InvokeBackAction();
    app.StepFrame();
    EXPECT_FALSE(app.TryFind("UI_ConsentPanel"));
    // Going back leaves the earlier answer in place: closing a reopened dialog is not a new
    // answer.
    EXPECT_EQ(Settings::GetInt(DesktopConsentHost::kAnswerKey), DesktopConsentHost::Declined);
}

}  // namespace
}  // namespace velmora::test
