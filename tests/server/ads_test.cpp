// The house-ad service of velmora-server: campaigns in the store, the three scripts,
// the pictures, the reports, and the "ads" command.
#include <sstream>

#include "ServerTestSupport.h"
#include "engine/formats/Png.h"
#include "engine/io/Files.h"
#include "engine/io/Resources.h"
#include "server/AdsCommand.h"
#include "server/AdsService.h"

namespace velmora::server::test {
namespace {

// A picture that cannot be read becomes an empty string instead of failing here, so a missing
// resource shows up later, as a refused import or a failed picture check.
std::string Png(const std::string& name) {
    return Files::ReadAll(Resources::Root() / "server/ads" / name).value_or("");
}

// Placements 3 and up get ad type 2 with the portrait picture, lower ones type 1 with the banner,
// so placement 1 gives type 1. The dates span 2000 to 2099 to keep the campaign live on the days
// the tests ask about, and a test narrows a single field to see it filtered out. Language,
// platform and application keep the defaults of AdCampaign.
AdCampaign Campaign(const std::string& name, int placement, int weight = 1) {
    AdCampaign c;
    c.name = name;
    c.placement = placement;
    c.adType = placement >= 3 ? 2 : 1;
    c.picture = Png(placement >= 3 ? "campaigns/pebble_paths_portrait.png"
                                   : "campaigns/pebble_paths_banner.png");
    c.clickUrl = "https://velmora.example/" + name;
    c.buttonText = "Play";
    c.weight = weight;
    c.starts = "2000-01-01";
    c.ends = "2099-12-31";
    return c;
}

// The client sends its own count of views, and the server picks the campaign from that number, so
// a test chooses the turn it wants by passing it.
json AdRequest(int placement, uint64_t views, const std::string& language = "en") {
    return {{"applicationId", 30},
            {"language", language},
            {"platform", 1},
            {"placement", placement},
            {"views", views}};
}

// The weights 2 and 1 make a cycle of three turns. Views 0 and 1 fall to id 10, view 2 to id 11,
// and view 3 starts the cycle again.
TEST(AdsRotation, LiveCampaignsTakeTurnsByWeight) {
    std::vector<AdCampaign> live = {Campaign("a", 1, 2), Campaign("b", 1, 1)};
    live[0].id = 10;
    live[1].id = 11;
    std::vector<int64_t> seen;
    for (uint64_t views = 0; views < 6; ++views)
        seen.push_back(AdsService::Rotate(live, views));
    EXPECT_EQ(seen, (std::vector<int64_t>{10, 10, 11, 10, 10, 11}));
    // An empty list has a total weight of zero, which cannot be used as a divisor, so it needs an
    // answer of its own: -1, the same value GetAd sends as adId when nothing is live.
    EXPECT_EQ(AdsService::Rotate({}, 5), -1);
    // The largest counter must be reduced as an unsigned number; read as signed it would be -1.
    // UINT64_MAX is divisible by 3, so the remainder is 0 and the first campaign is expected.
    EXPECT_EQ(AdsService::Rotate(live, UINT64_MAX), live[UINT64_MAX % 3 < 2 ? 0 : 1].id);
}

TEST(AdsStoreDb, LiveCampaignsMatchAppLanguagePlatformPlacementAndDates) {
    TestDatabase db;
    auto store = OpenAdsStore(db.Url());
    // Opening a new database brings it straight to this schema version, so a change that raises
    // the version has to raise the number here too.
    EXPECT_EQ(store->SchemaVersion(), 3);
    AdCampaign any = Campaign("any", 1);
    AdCampaign polish = Campaign("polish", 1);
    polish.language = "pl";
    AdCampaign ios = Campaign("ios", 1);
    ios.platform = 2;
    AdCampaign over = Campaign("over", 1);
    // This one is live on 2020-06-01 but not on 2026-12-24, which lets the same campaign prove
    // both sides of the date filter below.
    over.ends = "2020-12-31";
    AdCampaign other = Campaign("other", 2);
    for (const auto* c : {&any, &polish, &ios, &over, &other})
        store->Add(*c);
    EXPECT_THROW(store->Add(any), StoreError);  // names are unique

    // Whole lists are compared, so the order in which Live returns campaigns counts as well as
    // which ones match. A campaign with no language or platform set matches any value asked for,
    // which is why "any" turns up in each placement 1 result.
    auto names = [&](const std::string& lang, int platform, int placement, const std::string& day) {
        std::vector<std::string> out;
        for (const auto& c : store->Live(30, lang, platform, placement, day))
            out.push_back(c.name);
        return out;
    };
    EXPECT_EQ(names("en", 1, 1, "2026-12-24"), (std::vector<std::string>{"any"}));
    EXPECT_EQ(names("pl", 1, 1, "2026-12-24"), (std::vector<std::string>{"any", "polish"}));
    EXPECT_EQ(names("en", 2, 1, "2026-12-24"), (std::vector<std::string>{"any", "ios"}));
    EXPECT_EQ(names("en", 1, 1, "2020-06-01"), (std::vector<std::string>{"any", "over"}));
    EXPECT_EQ(names("en", 1, 2, "2026-12-24"), (std::vector<std::string>{"other"}));
    EXPECT_TRUE(names("en", 1, 4, "2026-12-24").empty());
    EXPECT_EQ(store->Picture("any"), any.picture);
    EXPECT_FALSE(store->Picture("nobody"));

    // Remove tells whether there was something to remove. Five campaigns were stored, the refused
    // duplicate added no row, and one removal leaves four.
    EXPECT_TRUE(store->Remove(store->List().front().id));
    EXPECT_FALSE(store->Remove(999));
    EXPECT_EQ(store->List().size(), 4u);
}

// The database is declared before the server because members are built in that order and destroyed
// in reverse: the server needs the address to start, and must have stopped before the schema or
// file under it goes away.
class AdsServiceDb : public ::testing::Test {
  protected:
    TestDatabase db;
    TestServer server{db.Url()};
    // The result is false when no answer came at all, so callers assert it before they look at
    // status or body.
    httplib::Result Get(const std::string& path) {
        httplib::Client client("127.0.0.1", server.Port());
        return client.Get(path.c_str());
    }
};

TEST_F(AdsServiceDb, GetAdRotatesByViewsAndSaysMinusOneWithoutCampaigns) {
    // Having nothing to show is a normal answer, status 200 with adId -1, and not an error status.
    auto none = server.Post("/ads/GetAd.php", AdRequest(1, 0).dump());
    EXPECT_EQ(none.status, 200);
    EXPECT_EQ(none.Json()["adId"], -1);

    // Campaigns added through the running server's own store must count from the next request on,
    // without a restart. With weights 2 and 1, views 0 and 1 give lanterns and view 2 gives
    // pebbles.
    server.App().Ads().Add(Campaign("lanterns", 1, 2));
    server.App().Ads().Add(Campaign("pebbles", 1, 1));
    std::vector<std::string> urls;
    for (uint64_t views = 0; views < 3; ++views) {
        json answer = server.Post("/ads/GetAd.php", AdRequest(1, views).dump()).Json();
        // Reading a key from anything but an object or null throws in the JSON library, so the
        // test stops here with a clear failure first.
        ASSERT_TRUE(answer.is_object());
        EXPECT_EQ(answer["adType"], 1);
        EXPECT_EQ(answer["buttonText"], "Play");
        EXPECT_EQ(answer["buttonColor"], "#ff8806");
        urls.push_back(answer["url"]);
    }
    const std::string base = "http://127.0.0.1:" + std::to_string(server.Port()) + "/ads/pictures/";
    EXPECT_EQ(urls, (std::vector<std::string>{base + "lanterns.png", base + "lanterns.png",
                                              base + "pebbles.png"}));
    auto picture = Get("/ads/pictures/pebbles.png");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->status, 200);
    EXPECT_TRUE(CheckPng(picture->body));
    // An unknown campaign, an unknown static name and two paths that climb with ".." must all end
    // as a plain 404. The ASSERT on the result separates that from a connection that was simply
    // dropped.
    for (const char* path : {"/ads/pictures/nobody.png", "/ads/pictures/../velmora.db",
                             "/ads/static/secret.png", "/ads/static/../../etc/passwd.png"}) {
        auto r = Get(path);
        ASSERT_TRUE(r) << path;
        EXPECT_EQ(r->status, 404) << path;
    }
}

TEST_F(AdsServiceDb, StaticSpritesNameSixPicturesThatAreServed) {
    json answer = server
                      .Post("/ads/GetStaticSprites.php",
                            R"({"applicationId":30,"language":"pl","platform":1})")
                      .Json();
    ASSERT_TRUE(answer.is_object());
    // The exact count catches an extra key, which the loop over the known names would never
    // notice.
    ASSERT_EQ(answer.size(), 6u);
    for (const char* name : kStaticSpriteNames) {
        std::string url = answer[name];
        // The answer holds an absolute address while Get wants a path, so the scheme and host are
        // cut off. If "/ads/" were missing, substr would throw and fail the test.
        auto r = Get(url.substr(url.find("/ads/")));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200) << name;
        EXPECT_TRUE(CheckPng(r->body)) << name;
    }
}

TEST_F(AdsServiceDb, MalformedRequestsAndReportsAreRefused) {
    // This body is accepted once, which shows that the refusals below come from the one thing each
    // variant changes and not from the common part.
    const std::string good =
        R"({"app_id":30,"language":"en","placement_id":1,"ad_name":"pebbles","event":"View","value":1})";
    EXPECT_EQ(server.Post("/ads/Analytics.php", good).status, 200);
    // The variants cover text that is not a JSON object, a number sent as a string, an unknown
    // placement and event, values below zero or absurdly large, a blank in the language and a 100
    // character name. The last two are about size: 3000 blanks of padding on a valid report, and
    // 20000 open braces that would nest a parser deeply.
    for (
        const std::string& body : std::vector<std::string>{
            "", "nonsense", "[]", R"({"app_id":"30"})",
            R"({"app_id":30,"language":"en","placement_id":9,"ad_name":"x","event":"View","value":1})",
            R"({"app_id":30,"language":"en","placement_id":1,"ad_name":"x","event":"Explode","value":1})",
            R"({"app_id":30,"language":"en","placement_id":1,"ad_name":"x","event":"View","value":-1})",
            R"({"app_id":30,"language":"en","placement_id":1,"ad_name":"x","event":"View","value":1e300})",
            R"({"app_id":30,"language":"e n","placement_id":1,"ad_name":"x","event":"View","value":1})",
            R"({"app_id":30,"language":"en","placement_id":1,"ad_name":")" + std::string(100, 'a') +
                R"(","event":"View","value":1})",
            good.substr(0, good.size() - 1) + R"(,"pad":")" + std::string(3000, ' ') + "\"}",
            std::string(20000, '{')}) {
        auto reply = server.Post("/ads/Analytics.php", body);
        EXPECT_EQ(reply.status, 400) << body.substr(0, 80);
    }
    // The view counter has to be a whole number of zero or more, so -1 and 1.5 are both refused.
    // The last application id does not fit in 32 bits and must be refused, not cut down to some
    // other id.
    for (
        const std::string& body : std::vector<std::string>{
            "", "{", R"({"applicationId":30})",
            R"({"applicationId":30,"language":"en","platform":1,"placement":1,"views":-1})",
            R"({"applicationId":30,"language":"en","platform":1,"placement":1,"views":1.5})",
            R"({"applicationId":99999999999,"language":"en","platform":1,"placement":1,"views":1})"}) {
        EXPECT_EQ(server.Post("/ads/GetAd.php", body).status, 400) << body;
    }
    // One row with one view is exactly the accepted report. A refused report that was stored
    // anyway would raise the count or add a row.
    auto report = server.App().Ads().Report("");
    ASSERT_EQ(report.size(), 1u);
    EXPECT_EQ(report[0].views, 1);
}

TEST(AdsServicePrefix, PrefixAndPublicAddressAreSettings) {
    TestDatabase db;
    // The prefix ends in a slash and the public address does not, yet the picture URL expected
    // below has exactly one slash at the joint.
    TestServer server(db.Url(), [](ServerConfig& c) {
        c.adsPrefix = "/promo/v1/";
        c.adsPublicUrl = "https://ads.velmora.example/promo/v1";
    });
    EXPECT_EQ(server.Post("/promo/v1/GetAd.php", AdRequest(1, 0).dump()).Json()["adId"], -1);
    // The prefix replaces the default path, so the old address is no longer served.
    EXPECT_EQ(server.Post("/ads/GetAd.php", AdRequest(1, 0).dump()).status, 404);
    server.App().Ads().Add(Campaign("lanterns", 1));
    EXPECT_EQ(server.Post("/promo/v1/GetAd.php", AdRequest(1, 0).dump()).Json()["url"],
              "https://ads.velmora.example/promo/v1/pictures/lanterns.png");

    std::string error;
    // A prefix without slashes around it, one that climbs with "..", and a public address that is
    // not http or https are all rejected while the settings are parsed, before a server exists.
    for (const char* bad :
         {"--ads-prefix=ads", "--ads-prefix=/a/../b/", "--ads-public-url=ftp://x/"})
        EXPECT_FALSE(ParseServerConfig({bad}, error)) << bad;
    // Here option and value are two separate arguments; the list above joins them with "=". Both
    // spellings must work.
    auto config = ParseServerConfig({"--ads-prefix", "/house/"}, error);
    ASSERT_TRUE(config);
    EXPECT_EQ(config->adsPrefix, "/house/");
}

// The command a studio manages campaigns with; broken pictures and dates are refused.
TEST(AdsCommandDb, AddRefusesBrokenImportsAndReportCountsPerCampaign) {
    TestDatabase db;
    velmora::test::TempDir dir;
    const std::string png = Png("campaigns/pebble_paths_banner.png");
    Files::WriteAtomic(dir.path() / "good.png", png);
    // A PNG ends with a 12 byte IEND chunk, so cutting 20 bytes also damages the chunk before it.
    // The signature at the front is intact, and a check of the first bytes alone would let this
    // file through.
    Files::WriteAtomic(dir.path() / "truncated.png", png.substr(0, png.size() - 20));
    Files::WriteAtomic(dir.path() / "not.png", "<svg></svg>");
    Files::WriteAtomic(dir.path() / "huge.png", std::string(kMaxCampaignPictureBytes + 1, 'x'));
    // Each call gets the test's database appended, so no command touches another one. The exit
    // code is the result, and normal and error output are joined for the caller who wants the
    // text.
    auto run = [&](std::vector<std::string> args, std::string* output = nullptr) {
        args.push_back("--db");
        args.push_back(db.Url());
        std::ostringstream out, err;
        int rc = RunAdsCommand(args, out, err);
        if (output)
            *output = out.str() + err.str();
        return rc;
    };
    // Extra arguments follow the standard ones, so the bad_click case passes --click twice, with
    // the unacceptable address second.
    auto add = [&](const std::string& name, const std::string& picture,
                   std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"add",
                                         "--name",
                                         name,
                                         "--picture",
                                         (dir.path() / picture).string(),
                                         "--click",
                                         "https://velmora.example/" + name};
        args.insert(args.end(), more.begin(), more.end());
        return run(args);
    };
    // The standard arguments succeed once, so each refusal after this is due to the single thing
    // that call changes.
    EXPECT_EQ(add("good_one", "good.png"), 0);
    EXPECT_NE(add("truncated", "truncated.png"), 0);
    EXPECT_NE(add("not_png", "not.png"), 0);
    EXPECT_NE(add("huge", "huge.png"), 0);
    EXPECT_NE(add("missing", "nothing.png"), 0);
    EXPECT_NE(add("bad_dates", "good.png", {"--start", "2026-02-30x"}), 0);
    EXPECT_NE(add("backwards", "good.png", {"--start", "2026-05-01", "--end", "2026-04-01"}), 0);
    EXPECT_NE(add("Bad/Name", "good.png"), 0);
    EXPECT_NE(add("bad_colour", "good.png", {"--button-color", "red"}), 0);
    EXPECT_NE(add("bad_click", "good.png", {"--click", "javascript:alert(1)"}), 0);
    EXPECT_NE(add("good_one", "good.png"), 0);  // taken
    auto store = OpenAdsStore(db.Url());
    // Only the first import may leave a row; a refused one must not store a campaign halfway.
    ASSERT_EQ(store->List().size(), 1u);

    store->Record({30, "en", 1, "good_one", "View", 1});
    store->Record({30, "en", 1, "good_one", "View", 1});
    store->Record({30, "en", 1, "good_one", "Click", 1});
    // A time to click is a duration and not an event to count, so it must leave the view, click
    // and close totals as they are.
    store->Record({30, "en", 1, "good_one", "TimeToClick", 3.5});
    // No campaign is called "gone". Its reports are kept and listed all the same, so figures
    // outlive a removed campaign.
    store->Record({30, "en", 3, "gone", "Close", 1});
    std::string report;
    EXPECT_EQ(run({"report"}, &report), 0);
    // The last three numbers are views, clicks and closes: two views, one click and no close here,
    // and a single close for "gone".
    EXPECT_NE(report.find("good_one  1  2  1  0"), std::string::npos) << report;
    EXPECT_NE(report.find("gone  0  0  0  1"), std::string::npos) << report;
    // A day without reports is still a success with exit code 0, just without the lines, while a
    // date that cannot be read is an error.
    EXPECT_EQ(run({"report", "--since", "2999-01-01"}, &report), 0);
    EXPECT_EQ(report.find("good_one"), std::string::npos) << report;
    EXPECT_NE(run({"report", "--since", "yesterday"}), 0);
    EXPECT_EQ(run({"remove", std::to_string(store->List()[0].id)}), 0);
    EXPECT_NE(run({"remove", "12345"}), 0);
}

TEST(AdsCommandDb, ShippedCampaignsImportOnceAndAreValid) {
    TestDatabase db;
    std::ostringstream out, err;
    const std::string file = (Resources::Root() / "server/ads/campaigns.ini").string();
    EXPECT_EQ(RunAdsCommand({"import", file, "--db", db.Url()}, out, err), 0) << err.str();
    // The second import must succeed and leave this count alone. That differs from "add", which
    // fails on a name already taken.
    const size_t count = OpenAdsStore(db.Url())->List().size();
    EXPECT_GE(count, 4u);
    EXPECT_EQ(RunAdsCommand({"import", file, "--db", db.Url()}, out, err), 0) << err.str();
    EXPECT_EQ(OpenAdsStore(db.Url())->List().size(), count);
    // Every placement has something to show.
    auto store = OpenAdsStore(db.Url());
    // The day is fixed, so the shipped campaigns must stay live on 2026-12-24 for English,
    // platform 1 and application 30. Shortening their dates breaks this check.
    for (int placement = 1; placement <= 4; ++placement)
        EXPECT_FALSE(store->Live(30, "en", 1, placement, "2026-12-24").empty()) << placement;
}

}  // namespace
}  // namespace velmora::server::test
