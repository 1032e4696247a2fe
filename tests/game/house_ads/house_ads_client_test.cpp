// The house-ad client against a loopback server that answers as the test says:
// requests, counters, the retry policy, the cache and the framing pictures.
#include <nlohmann/json.hpp>

#include "HouseAdsFixture.h"
#include "engine/formats/Ini.h"
#include "game/house_ads/RetryPolicy.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The whole path as the server records it: the base address ends in /ads/ and the client adds the
// script name. Count and Seen_ compare complete paths, so a different folder here would make every
// count zero.
constexpr const char* kGetAd = "/ads/GetAd.php";

// Ties a scripted server, a temporary folder and a client world together for one test. Tests steer
// the client by changing what the server answers, then look at both sides: the requests the server
// saw and the files the client left in the folder.
class HouseAdsClient : public ::testing::Test {
  protected:
    // The world is built here because it needs the port the server was given. No script is set
    // yet, so requests sent before the first Serve get a 404.
    void SetUp() override { world = std::make_unique<HouseAdsWorld>(server.BaseUrl(), dir.path()); }
    // Answers GetAd with `answer` and the picture files with `picture`.
    void Serve(std::string answer,
               std::string picture = ShippedPng("campaigns/pebble_paths_banner.png")) {
        // Both strings are captured by copy because the script runs on server threads after Serve
        // has returned. Calling Serve again swaps the script for later requests, while one already
        // being answered keeps its own copy.
        server.SetScript(
            [answer, picture](const ScriptedAdServer::Seen& s, httplib::Response& res) {
                // Any file name under files/ returns the same picture, so the name in an answer
                // matters only for the ad name the client derives from it. Other paths, such as
                // the framing picture list, get a 404.
                if (s.path == kGetAd)
                    res.set_content(answer, "application/json");
                else if (s.path.starts_with("/ads/files/"))
                    res.set_content(picture, "image/png");
                else
                    res.status = 404;
            });
    }
    // The client's folder layout: application id, language, placement. 30 is the id HouseAdsWorld
    // initializes the manager with and "en" is its default language, so both must change together.
    fs::path Placement(int p) const { return dir.path() / "30" / "en" / std::to_string(p); }
    // Reads the file from disk on each call, so a condition that polls it sees the client's latest
    // write.
    IniFile Status(int p) const { return IniFile::Load(Placement(p) / "status.ini"); }
    std::string Url() const { return server.BaseUrl(); }

    // Declared first so that it is destroyed last: members go in reverse order, which ends the
    // world while its server still runs and its folder still exists.
    ScriptedAdServer server;
    TempDir dir;
    std::unique_ptr<HouseAdsWorld> world;
};

// With nothing stored the first ask returns no ad, but it still sends the request that fills the
// placement for a later ask.
TEST_F(HouseAdsClient, FreshInstallSendsViewsZeroAndCreatesTheCounterFile) {
    Serve(AdAnswer(Url(), 7, 1, "a.png"));
    EXPECT_FALSE(world->manager->AskForPlacementAd(Placement::MAIN_MENU_BANNER));
    EXPECT_TRUE(fs::exists(dir.path() / HouseAdsShowIdManager::kFileName));
    // Nothing in flight can also mean that a failed request is waiting for its retry. Only a
    // request count of zero, waited for next, tells that the request is finished.
    ASSERT_TRUE(world->Settle());
    ASSERT_TRUE(world->PumpUntil([&] { return world->manager->RequestCount() == 0; }));
    auto seen = server.Seen_(kGetAd);
    ASSERT_EQ(seen.size(), 1u);
    // Compared as exact text, so field order and spacing count too. "views" is the counter from
    // before this answer: 0 is sent here, and the counter becomes 1 once the answer is handled.
    EXPECT_EQ(seen[0].body,
              R"({"applicationId":30,"language":"en","platform":1,"placement":1,"views":0})");
    // The answer was counted and written.
    HouseAdsShowIdManager reread(dir.path());
    // A second manager on the same folder has no memory of the first, so the 1 must come from the
    // file.
    reread.Load();
    EXPECT_EQ(reread.GetShowIdForPlacement(30, "en", 1), 1u);
}

TEST(HouseAdsLanguage, PolishStaysPolishAndEverythingElseIsEnglish) {
    // Each pass builds and destroys its own world, which clears the language override before the
    // next. The language is already set once the world is constructed, so no server has to answer.
    for (auto [device, expected] : {std::pair{"pl_PL", "pl"}, {"de_DE", "en"}, {"en_US", "en"}}) {
        TempDir dir;
        HouseAdsWorld world("http://127.0.0.1:1/ads/", dir.path(), device);
        EXPECT_EQ(world.manager->language, expected) << device;
    }
}

// Traces one ad through its two folders: the answer is stored in tmp/, and the next ask moves it
// to uncompressed/, returns it and requests its successor. Three asks therefore give nothing,
// first_promo and second_promo.
TEST_F(HouseAdsClient, PlacementShowsAnAnswerOnlyFromTheVisitAfterItArrived) {
    Serve(AdAnswer(Url(), 7, 1, "first_promo.png"));
    EXPECT_FALSE(world->manager->AskForPlacementAd(Placement::MAIN_MENU_BANNER));
    // tmp_ready turns 1 when the stored answer is complete, so waiting for it also covers the
    // picture download.
    ASSERT_TRUE(world->PumpUntil([&] { return Status(1).GetInt("status", "tmp_ready") == 1; }));
    EXPECT_TRUE(fs::exists(Placement(1) / "tmp" / "sprite.png"));
    // The ad name is the picture's file name without its extension, and the colour sent as
    // "#ff8806" is stored in upper case.
    EXPECT_EQ(Status(1).GetString("status", "ad_name"), "first_promo");
    EXPECT_EQ(Status(1).GetString("status", "button_color"), "#FF8806");

    // The first request must be gone before the next ask, which would otherwise restart it instead
    // of making a new one.
    world->PumpUntil([&] { return world->manager->RequestCount() == 0; });
    Serve(AdAnswer(Url(), 8, 1, "second_promo.png"));
    auto second = world->manager->AskForPlacementAd(Placement::MAIN_MENU_BANNER);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->adName, "first_promo");
    // The path names the promoted folder, not tmp/, with a file scheme in front and a closing
    // slash.
    EXPECT_EQ(second->path, "file://" + (Placement(1) / "uncompressed").string() + "/");
    EXPECT_EQ(second->adURL, "https://velmora.example/x");
    // ad_name in the status file follows the newest stored answer, so it changes to second_promo
    // while first_promo is the ad just handed out.
    ASSERT_TRUE(world->PumpUntil(
        [&] { return Status(1).GetString("status", "ad_name") == "second_promo"; }));
    world->PumpUntil([&] { return world->manager->RequestCount() == 0; });
    auto third = world->manager->AskForPlacementAd(Placement::MAIN_MENU_BANNER);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->adName, "second_promo");
}

TEST_F(HouseAdsClient, NoAdAnswerClearsThePlacementAndCounts) {
    Serve(AdAnswer(Url(), 7, 1, "a.png"));
    world->manager->AskForPlacementAd(Placement::OPTIONS_BANNER);
    ASSERT_TRUE(world->PumpUntil([&] { return fs::exists(Placement(2) / "tmp" / "sprite.png"); }));
    world->PumpUntil([&] { return world->manager->RequestCount() == 0; });
    Serve(R"({"adId":-1})");
    world->manager->AskForPlacementAd(Placement::OPTIONS_BANNER);
    // An adId of -1 means no ad: the whole placement folder goes, including the picture that this
    // second ask had just promoted.
    ASSERT_TRUE(world->PumpUntil([&] { return !fs::exists(Placement(2)); }));
    // One count for the stored ad and one for the no-ad answer, since both are valid answers.
    EXPECT_EQ(world->manager->showIds()->GetShowIdForPlacement(30, "en", 2), 2u);
}

TEST_F(HouseAdsClient, UnsupportedTypeIsDroppedWithoutCountingOrRetrying) {
    Serve(
        AdAnswer(Url(), 7, 8, "a.png", "https://velmora.example/x",
                 R"(,"url2":"https://velmora.example/b","clickUrl2":"https://velmora.example/c")"));
    world->manager->AskForPlacementAd(Placement::MAIN_MENU_BANNER);
    ASSERT_TRUE(world->PumpUntil([&] { return world->manager->RequestCount() == 0; }));
    // Longer than the 3600 s ceiling of the retry wait, so a retry would be due by now whatever
    // its wait, and the request count below would show it.
    world->Wait(4000);
    world->Settle();
    EXPECT_EQ(server.Count(kGetAd), 1);
    EXPECT_EQ(world->manager->showIds()->GetShowIdForPlacement(30, "en", 1), 0u);
    EXPECT_FALSE(fs::exists(Placement(1) / "tmp"));
}

// An answer whose click address is empty is not usable: tried again after 2 s, then
// 7 s, then 12 s, measured on the injected clock.
TEST_F(HouseAdsClient, InvalidAnswersAreRetriedWithGrowingWaits) {
    Serve(AdAnswer(Url(), 7, 1, "a.png", ""));
    world->manager->AskForPlacementAd(Placement::MAIN_MENU_BANNER);
    // The clock starts at 1000, so the retries fall due at 1002, 1009 and 1021. Each pass waits
    // for the failure to be noted; this relies on RetryDueAt being empty once a retry has gone
    // out, or it would read the previous due time.
    for (double wait : {2.0, 7.0, 12.0}) {
        ASSERT_TRUE(world->PumpUntil(
            [&] { return world->manager->RetryDueAt(Placement::MAIN_MENU_BANNER).has_value(); }));
        const int before = server.Count(kGetAd);
        // An exact comparison works because the clock moves only through Wait, however long the
        // sockets take.
        EXPECT_DOUBLE_EQ(*world->manager->RetryDueAt(Placement::MAIN_MENU_BANNER) - world->now,
                         wait);
        // Stops half a second short, at 1.5, 6.5 and 11.5 s into the wait, to show that nothing
        // leaves early; the remaining half second then makes the retry due.
        world->Wait(wait - 0.5);
        world->Settle();
        EXPECT_EQ(server.Count(kGetAd), before) << "sent early, wait " << wait;
        world->Wait(0.5);
        ASSERT_TRUE(world->PumpUntil([&] { return server.Count(kGetAd) == before + 1; }));
    }
}

TEST(HouseAdsRetryPolicy, WaitGrowsByFiveSecondsUpToAnHourAndRestartsAtTwo) {
    RetryPolicy retry;
    double now = 0;
    std::vector<double> waits;
    // Waits follow 2 + 5n: the 720th is 3597 and the next would be 3602, so it is held at 3600.
    // 800 rounds go well past that point.
    for (int i = 0; i < 800; ++i) {
        retry.Failed(now);
        waits.push_back(retry.dueAt() - now);
        // Jumping exactly to the due time shows that a retry is due at that moment and not only
        // after it. TakeDue ends the wait, so the next Failed starts a longer one.
        now = retry.dueAt();
        ASSERT_TRUE(retry.TakeDue(now));
    }
    EXPECT_EQ(waits[0], 2);
    EXPECT_EQ(waits[1], 7);
    EXPECT_EQ(waits[2], 12);
    EXPECT_EQ(waits.back(), 3600);
    EXPECT_EQ(*std::max_element(waits.begin(), waits.end()), 3600);
    retry.Failed(now);
    // Called while a retry is pending: it drops that retry and sets the wait back to 2 instead of
    // letting it grow further.
    EXPECT_TRUE(retry.Restart());
    EXPECT_EQ(retry.wait(), 2);
    EXPECT_FALSE(retry.waiting());
}

TEST_F(HouseAdsClient, AskingAgainWhileRetryingRestartsTheSameRequestAtOnce) {
    Serve(AdAnswer(Url(), 7, 1, "a.png", ""));
    world->manager->AskForPlacementAd(Placement::MAIN_MENU_BANNER);
    ASSERT_TRUE(world->PumpUntil(
        [&] { return world->manager->RetryDueAt(Placement::MAIN_MENU_BANNER).has_value(); }));
    world->Wait(2);
    // Both conditions are needed: the server counts a request on arrival, before the client has
    // read the answer and planned the next retry.
    ASSERT_TRUE(world->PumpUntil([&] {
        return server.Count(kGetAd) == 2 && world->manager->RetryDueAt(Placement::MAIN_MENU_BANNER);
    }));
    EXPECT_DOUBLE_EQ(*world->manager->RetryDueAt(Placement::MAIN_MENU_BANNER) - world->now, 7);

    // The clock stands still here, so the third request can only come from this ask and not from
    // the 7 s wait running out.
    world->manager->AskForPlacementAd(Placement::MAIN_MENU_BANNER);
    EXPECT_EQ(world->manager->RequestCount(), 1);
    ASSERT_TRUE(world->PumpUntil([&] { return server.Count(kGetAd) == 3; }));
    ASSERT_TRUE(world->PumpUntil(
        [&] { return world->manager->RetryDueAt(Placement::MAIN_MENU_BANNER).has_value(); }));
    // Back to the first wait.
    EXPECT_DOUBLE_EQ(*world->manager->RetryDueAt(Placement::MAIN_MENU_BANNER) - world->now, 2);
    // Three sends so far, yet still request number 1: neither a retry nor a restart counts as a
    // new request.
    EXPECT_EQ(world->manager->requestNumber(), 1);
}

// Whatever the server sends, the client keeps running, stores nothing and tries again
// on the policy's clock.
TEST_F(HouseAdsClient, HostileAnswersAreFailuresThatRetry) {
    const std::string png = ShippedPng("campaigns/pebble_paths_banner.png");
    struct Case {
        const char* what;
        std::string answer;
        std::string picture;
    };
    // The first ten cases break the answer itself, the last five pair a good answer with a bad
    // picture. 18446744073709551615 fits an unsigned 64-bit number but not a signed one, and
    // 99999999999 exceeds 32 bits. The altered byte 40 lies in the type of the PNG's second chunk,
    // so that chunk's checksum no longer matches. The last picture is over the cap by the size of
    // the real PNG in front.
    const std::vector<Case> cases = {
        {"not JSON", "<html>oops", png},
        {"truncated JSON", R"({"adId":7,"adType":1,"url":")", png},
        {"a list", "[1,2,3]", png},
        {"adId as text", R"({"adId":"7","adType":1,"url":"u","clickUrl":"c"})", png},
        {"adId too large",
         R"({"adId":123456789012345678901234567890,"adType":1,"url":"u","clickUrl":"c"})", png},
        {"adId beyond int64",
         R"({"adId":18446744073709551615,"adType":1,"url":"u","clickUrl":"c"})", png},
        {"adType too large", R"({"adId":7,"adType":99999999999,"url":"u","clickUrl":"c"})", png},
        {"adType as float", R"({"adId":7,"adType":1.5,"url":"u","clickUrl":"c"})", png},
        {"url as number", R"({"adId":7,"adType":1,"url":5,"clickUrl":"c"})", png},
        {"adId 0", AdAnswer(Url(), 0, 1, "a.png"), png},
        {"not a PNG", AdAnswer(Url(), 7, 1, "a.png"), "GIF89a not really"},
        {"truncated PNG", AdAnswer(Url(), 7, 1, "a.png"), png.substr(0, png.size() / 2)},
        {"empty picture", AdAnswer(Url(), 7, 1, "a.png"), ""},
        {"PNG with a bad checksum", AdAnswer(Url(), 7, 1, "a.png"),
         png.substr(0, 40) + std::string(1, static_cast<char>(png[40] ^ 0x55)) + png.substr(41)},
        {"picture over the cap", AdAnswer(Url(), 7, 1, "a.png"),
         png + std::string(kMaxAdPictureBytes, 'x')},
    };
    // All cases share one client and one placement, so a case also shows that the ones before it
    // left the client working.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Serve(c.answer, c.picture);
        const int before = server.Count(kGetAd);
        // From the second case on, a retry from the previous case is still pending. This ask
        // restarts it and clears its due time, so the wait below sees the new failure.
        world->manager->AskForPlacementAd(Placement::FULL_SCREEN_START);
        ASSERT_TRUE(world->PumpUntil(
            [&] { return world->manager->RetryDueAt(Placement::FULL_SCREEN_START).has_value(); }));
        EXPECT_EQ(server.Count(kGetAd), before + 1);
        EXPECT_FALSE(fs::exists(Placement(3) / "tmp" / "sprite.png"));
        // A failed answer leaves the counter alone, so the server is told the same number of views
        // on the next try.
        EXPECT_EQ(world->manager->showIds()->GetShowIdForPlacement(30, "en", 3), 0u);
        EXPECT_FALSE(
            world->manager->AskForPlacementAd(Placement::FULL_SCREEN_START));  // restarts it
        // No clock movement here either: the second request comes from the restart, and it must
        // fail in turn before the next case changes the script.
        ASSERT_TRUE(world->PumpUntil([&] {
            return server.Count(kGetAd) == before + 2 &&
                   world->manager->RetryDueAt(Placement::FULL_SCREEN_START);
        }));
    }
    // And a good answer after all that is stored.
    Serve(AdAnswer(Url(), 7, 2, "good.png"), png);
    world->manager->AskForPlacementAd(Placement::FULL_SCREEN_START);
    ASSERT_TRUE(world->PumpUntil([&] { return Status(3).GetInt("status", "tmp_ready") == 1; }));
}

// Texts of an answer end up in the status file: they must not be able to write keys.
TEST_F(HouseAdsClient, AnswerTextsCannotAddLinesToTheStatusFile) {
    // Built as JSON rather than by joining text, so the line breaks set below are escaped in the
    // answer and reach the client as real ones.
    json answer = json::parse(AdAnswer(Url(), 7, 1, "..%2F..%2Fevil.png"));
    // Written as it stands, this text would open another [status] section claiming a cached ad of
    // type 2. The checks below expect 0 and the answer's own type 1.
    answer["buttonText"] = "Play\n[status]\nis_ad_cached = 1\ncached_ad_type = 2";
    // Not a colour in the #RRGGBB form, so black is stored in its place.
    answer["buttonColor"] = "red; drop";
    Serve(answer.dump());
    world->manager->AskForPlacementAd(Placement::MAIN_MENU_BANNER);
    ASSERT_TRUE(world->PumpUntil([&] { return Status(1).GetInt("status", "tmp_ready") == 1; }));
    IniFile status = Status(1);
    EXPECT_EQ(status.GetInt("status", "is_ad_cached"), 0);
    EXPECT_EQ(status.GetInt("status", "cached_ad_type"), 1);
    EXPECT_EQ(status.GetString("status", "button_color"), "#000000");
    // The escapes stay undecoded, so the name holds no path separator.
    EXPECT_EQ(status.GetString("status", "ad_name"), "..%2F..%2Fevil");
    // The file went where the fixed names say, nowhere else.
    EXPECT_TRUE(fs::exists(Placement(1) / "tmp" / "sprite.png"));
    // Where the decoded name would lead from the placement folder: two levels up from 30/en/1.
    EXPECT_FALSE(fs::exists(dir.path() / "30" / "evil.png"));
}

// A status file edited by hand or cut short never makes the client show a file that
// is not there, and the next answer repairs the placement.
TEST_F(HouseAdsClient, BrokenStatusFilesShowNothingAndAreRepaired) {
    struct Case {
        const char* what;
        std::string status;
    };
    // The flags are the claims a status file can make about pictures. In each case the folder
    // exists but holds no picture, so a client that believed the flags alone would return an ad
    // without a file.
    const std::vector<Case> cases = {
        {"says cached, no file", "[status]\nis_ad_cached = 1\ncached_ad_type = 1\n"},
        {"says tmp ready, no file", "[status]\ntmp_ready = 1\ncached_ad_type = 1\n"},
        {"cut short", "[status]\ntmp_ready = 1\nis_ad_ca"},
        {"garbage", "\x01\x02 nonsense \n = = \n[[["},
        {"unknown type", "[status]\nis_ad_cached = 1\ncached_ad_type = 99\n"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes what the previous case left, so each status text is judged alone.
        fs::remove_all(Placement(1));
        fs::create_directories(Placement(1) / "uncompressed");
        Files::WriteAtomic(Placement(1) / "status.ini", c.status);
        Serve(R"({"adId":7,"adType":1,"url":"","clickUrl":""})");  // keeps failing
        EXPECT_FALSE(world->manager->AskForPlacementAd(Placement::MAIN_MENU_BANNER));
        // IsAdCached may go by the flag in the file; what must not happen is that GetCachedAd
        // returns an ad as well.
        EXPECT_FALSE(world->manager->adsCaching()->IsAdCached(1) &&
                     world->manager->adsCaching()->GetCachedAd(1).has_value());
    }
    world->Settle();
    // Lets the last failing request reach its wait first, so the ask below restarts it against the
    // good answer.
    world->PumpUntil(
        [&] { return world->manager->RetryDueAt(Placement::MAIN_MENU_BANNER).has_value(); });
    Serve(AdAnswer(Url(), 7, 1, "fixed.png"));
    world->manager->AskForPlacementAd(Placement::MAIN_MENU_BANNER);
    ASSERT_TRUE(world->PumpUntil([&] { return Status(1).GetInt("status", "tmp_ready") == 1; }));
    world->PumpUntil([&] { return world->manager->RequestCount() == 0; });
    // The repaired ad sits in tmp/ until this ask promotes it.
    auto ad = world->manager->AskForPlacementAd(Placement::MAIN_MENU_BANNER);
    ASSERT_TRUE(ad);
    EXPECT_EQ(ad->adName, "fixed");
}

// The app ends while an answer is being stored or promoted; the next run finds the
// placement consistent: the old ad or the new one, never half of one.
TEST(HouseAdsRestart, StoreCutShortKeepsTheShownAdAndPromotionCutShortIsFinished) {
    TempDir dir;
    const std::string png = ShippedPng("campaigns/pebble_paths_banner.png");
    const fs::path p = dir.path() / "30" / "en" / "1";
    // The cache is used directly, without a server or clock, so the test can stop between two
    // steps by editing the folder itself.
    AdsCaching cache(dir.path(), 30, "en");
    HouseAdRequestDTO request;
    request.placement = 1;
    HouseAdResponseDTO old;
    old.adId = 1;
    old.adType = 1;
    old.url = "http://x/old_one.png";
    old.clickUrl = "https://velmora.example/old";
    cache.CacheAd(request, old, png, "");
    // Reading the ad is what promotes it from tmp/ to uncompressed/. Without this call there would
    // be no shown ad to protect below.
    ASSERT_TRUE(cache.GetCachedAd(1));  // promoted and shown

    // A new answer was being written when the run ended: tmp/ marked not ready, half a file.
    IniFile status = IniFile::Load(p / "status.ini");
    // The flag is what tells a complete tmp/ from a half-written one, so clearing it before the
    // picture is cut gives the state of an interrupted store.
    status.SetInt("status", "tmp_ready", 0);
    status.Save(p / "status.ini");
    Files::WriteAtomic(p / "tmp" / "sprite.png", png.substr(0, 100));
    {
        // A new object on the same folder stands for the next run: it knows only what is on disk.
        AdsCaching next(dir.path(), 30, "en");
        auto ad = next.GetCachedAd(1);
        ASSERT_TRUE(ad);
        EXPECT_EQ(ad->adName, "old_one");
    }

    // A newer answer stored, then the run ended right after tmp/ became uncompressed/.
    HouseAdResponseDTO fresh = old;
    // The ad name comes from the picture address, so changing that alone is enough to tell the two
    // ads apart.
    fresh.url = "http://x/new_one.png";
    cache.CacheAd(request, fresh, png, "");
    // Repeats by hand the folder moves of a promotion but leaves the status file as it was: it
    // still says tmp_ready while tmp/ is gone.
    fs::remove_all(p / "uncompressed");
    fs::rename(p / "tmp", p / "uncompressed");
    {
        AdsCaching next(dir.path(), 30, "en");
        // The lookup must notice that the move has already happened and finish the rest: the new
        // ad is returned and an empty place for the next answer exists again.
        auto ad = next.GetCachedAd(1);
        ASSERT_TRUE(ad);
        EXPECT_EQ(ad->adName, "new_one");
        EXPECT_TRUE(fs::is_directory(p / "tmp"));
    }
}

TEST(HouseAdsCaching, DeletingAPlacementThatHasNoFolderDoesNothing) {
    TempDir dir;
    AdsCaching cache(dir.path(), 30, "pl");
    cache.DeletePlacement(4);
    EXPECT_FALSE(cache.IsAdCached(4));
    EXPECT_FALSE(cache.GetCachedAd(4));
    // Neither the deletion nor the two lookups may create the folder as a side effect.
    EXPECT_FALSE(fs::exists(dir.path() / "30" / "pl" / "4"));
}

TEST(HouseAdsCounters, FileIsReadForgivinglyAndCountsStopAtZero) {
    TempDir dir;
    const fs::path file = dir.path() / HouseAdsShowIdManager::kFileName;
    // From an empty file to wrongly typed fields: an appId given as text does not match the number
    // 30, and a negative showId of -4 reads as 0.
    for (
        const char* text :
        {"", " ", "{", "null", R"({"appIds":5})", R"({"appIds":[{"appId":"30","languages":[]}]})",
         R"({"appIds":[{"appId":30,"languages":[{"language":"en","placements":[{"placementId":1,"showId":-4}]}]}]})"}) {
        Files::WriteAtomic(file, text);
        HouseAdsShowIdManager ids(dir.path());
        ids.Load();
        EXPECT_EQ(ids.GetShowIdForPlacement(30, "en", 1), 0u) << text;
    }
    // The last entry of an app id wins; the first of a language or placement.
    Files::WriteAtomic(file, R"({"appIds":[
        {"appId":30,"languages":[{"language":"en","placements":[{"placementId":1,"showId":5}]}]},
        {"appId":30,"languages":[{"language":"en","placements":[{"placementId":1,"showId":9},{"placementId":1,"showId":11}]},
                                 {"language":"en","placements":[{"placementId":1,"showId":13}]}]}]})");
    HouseAdsShowIdManager ids(dir.path());
    ids.Load();
    // The second entry for app 30 replaces the first, which drops the 5. Its first "en" list hides
    // the 13, and the first entry for placement 1 hides the 11, leaving 9.
    EXPECT_EQ(ids.GetShowIdForPlacement(30, "en", 1), 9u);
    // 9 - 20 would be -11 but stops at 0, so adding 3 next gives 3 and not -8.
    ids.IncreaseShowIdForPlacement(30, "en", 1, -20);
    EXPECT_EQ(ids.GetShowIdForPlacement(30, "en", 1), 0u);
    ids.IncreaseShowIdForPlacement(30, "en", 1, 3);
    // Each increase is saved as part of the call, so a new manager finds the 3 without a separate
    // save.
    HouseAdsShowIdManager reread(dir.path());
    reread.Load();
    EXPECT_EQ(reread.GetShowIdForPlacement(30, "en", 1), 3u);
}

// Five of the six framing pictures arrive: nothing is written and the shipped ones
// serve; with the sixth, all six are written together.
TEST_F(HouseAdsClient, FramingPicturesAreWrittenOnlyAsAWholeSet) {
    const std::string png = ShippedPng("static/interstitial_portrait_image_header.png");
    // Atomic because the test thread sets it while server threads read it.
    std::atomic<bool> sixth{false};
    server.SetScript([&](const ScriptedAdServer::Seen& s, httplib::Response& res) {
        if (s.path == "/ads/GetStaticSprites.php") {
            json answer;
            // The keys are the sprite names the client looks for, while the addresses use plain
            // numbers so the script can hold back one picture by its number.
            for (int t = 1; t <= 6; ++t)
                answer[std::string(SpriteName(static_cast<FileNameCachedSprite>(t)))] =
                    Url() + "static/" + std::to_string(t) + ".png";
            res.set_content(answer.dump(), "application/json");
        } else if (s.path == "/ads/static/1.png" && !sixth) {
            res.status = 503;
        } else if (s.path.starts_with("/ads/static/")) {
            res.set_content(png, "image/png");
        }
    });
    world->sprites->GetAllSpritesFromServer();  // restarts the list request at once
    // Pictures 1 and 2 must both have been requested before settling; otherwise the check for
    // missing files could pass simply because no download had started.
    ASSERT_TRUE(world->PumpUntil([&] {
        return server.Count("/ads/static/1.png") >= 1 && server.Count("/ads/static/2.png") >= 1;
    }));
    world->Settle();
    const fs::path folder = dir.path() / "30" / "en";
    for (int t = 1; t <= 6; ++t)
        EXPECT_FALSE(fs::exists(
            folder / (std::string(SpriteName(static_cast<FileNameCachedSprite>(t))) + ".png")));
    // With no complete set on disk the shipped resource is named, without a file scheme.
    EXPECT_EQ(world->sprites->CachedSpritePicture(
                  FileNameCachedSprite::interstitial_portrait_image_header),
              "HouseAds/DefaultSprites/interstitial_portrait_image_header");
    sixth = true;
    // The refused picture waits the first 2 s of the retry policy, so this step sends it again,
    // now with an answer.
    world->Wait(2);
    ASSERT_TRUE(world->PumpUntil(
        [&] { return fs::exists(folder / "interstitial_portrait_image_header.png"); }));
    // No frame runs between seeing the first file and checking the others, so all six must have
    // been written in the same step.
    for (int t = 1; t <= 6; ++t)
        EXPECT_TRUE(fs::exists(
            folder / (std::string(SpriteName(static_cast<FileNameCachedSprite>(t))) + ".png")));
    EXPECT_EQ(world->sprites->CachedSpritePicture(
                  FileNameCachedSprite::interstitial_portrait_image_header),
              "file://" + (folder / "interstitial_portrait_image_header.png").string());
}

}  // namespace
}  // namespace velmora::test
