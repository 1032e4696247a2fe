// The house-ad client against the real velmora-server with the shipped campaigns:
// rotation by the device's counter, and the reports the server keeps.
#ifdef VELMORA_HAS_SERVER
#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>

#include "HouseAdsFixture.h"
#include "engine/ui/Canvas.h"
#include "support/ServerProcess.h"

extern char** environ;

namespace velmora::test {
namespace {

// Runs velmora-server with the arguments and returns what it printed.
std::string RunServerCommand(std::vector<std::string> args, int* status = nullptr) {
    // Each argument goes to the shell in single quotes, so a path with spaces stays one argument.
    const std::string binary = std::string(VELMORA_BINARY_DIR) + "/app/velmora-server";
    args.insert(args.begin(), binary);
    std::string command;
    for (const auto& a : args)
        command += "'" + a + "' ";
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer{};
        while (size_t n = fread(buffer.data(), 1, buffer.size(), p))
            out.append(buffer.data(), n);
        int rc = pclose(p);
        // Written only when the command could be started. A caller that presets a nonzero value
        // therefore sees a failed popen as a failure too.
        if (status)
            *status = rc;
    }
    return out;
}

class HouseAdsAgainstServer : public ::testing::Test {
  protected:
    // The order matters: the campaigns are imported into the database file before the server
    // starts on that same file, and the world needs the address the running server reports.
    void SetUp() override {
        const std::string campaigns = (Resources::Root() / "server/ads/campaigns.ini").string();
        int status = -1;
        RunServerCommand({"ads", "import", campaigns, "--db", "sqlite:" + db.string()}, &status);
        ASSERT_EQ(status, 0);
        server = std::make_unique<ServerProcess>(VELMORA_BINARY_DIR, db);
        ASSERT_FALSE(server->BaseUrl().empty());
        world = std::make_unique<HouseAdsWorld>(server->BaseUrl() + "ads/", dir.path());
    }
    // Returns the ad that was in hand when the placement asked, then waits for the request this
    // visit started, so that its answer is ready for the next visit.
    std::optional<HouseAdDTO> Visit(Placement placement) {
        auto ad = world->manager->AskForPlacementAd(placement);
        EXPECT_TRUE(world->PumpUntil([&] { return world->manager->RequestCount() == 0; }));
        return ad;
    }

    // db is built from dir, so dir must be declared first. Members are destroyed in reverse, so
    // the client world goes before the server it talks to.
    TempDir dir;
    std::filesystem::path db = dir.path() / "server.db";
    std::unique_ptr<ServerProcess> server;
    std::unique_ptr<HouseAdsWorld> world;
};

TEST_F(HouseAdsAgainstServer, MenuBannerRotatesByTheDevicesCounter) {
    std::vector<std::string> shown;
    for (int visit = 0; visit < 5; ++visit) {
        auto ad = Visit(Placement::MAIN_MENU_BANNER);
        shown.push_back(ad ? ad->adName : "-");
        if (ad) {
            EXPECT_EQ(ad->adType, AdType::Banner);
            EXPECT_TRUE(ad->adURL.starts_with("https://"));
        }
    }
    // Weights 2 and 1; each visit shows the answer of the one before.
    EXPECT_EQ(shown, (std::vector<std::string>{"-", "lantern_letters_menu", "lantern_letters_menu",
                                               "pebble_paths_menu", "lantern_letters_menu"}));
    // Five requests were answered although four ads were shown: the fifth answer is still waiting
    // for a sixth visit.
    EXPECT_EQ(world->manager->showIds()->GetShowIdForPlacement(30, "en", 1), 5u);
}

TEST_F(HouseAdsAgainstServer, ShownBannerAndFramingPicturesComeFromTheServer) {
    Visit(Placement::MAIN_MENU_BANNER);
    // Visit waits for the ad request alone, so the framing picture is awaited by its file on disk.
    ASSERT_TRUE(world->PumpUntil([&] {
        return Files::Exists(dir.path() / "30/en/interstitial_portrait_image_header.png");
    }));
    Node* menu = world->app.root().AddChild("Menu");
    menu->rect().SetStretch();
    menu->AddComponent<Canvas>();
    HouseAdsViews::CreateBanner(*menu, Placement::MAIN_MENU_BANNER);
    world->app.StepFrame();
    ASSERT_TRUE(world->app.TryFind("Menu/UI_HouseAdBanner"));
    // Lets the View report reach the server before the command below reads the database.
    world->Settle();
    const std::string report = RunServerCommand({"ads", "report", "--db", "sqlite:" + db.string()});
    // The row ends in 1 0 0 because the banner was seen once and neither pressed nor closed.
    EXPECT_NE(report.find("lantern_letters_menu  1  1  0  0"), std::string::npos) << report;
}

}  // namespace
}  // namespace velmora::test
#endif
