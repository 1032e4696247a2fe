// The desktop's device account against the real velmora-server: asked for once, kept
// in a file only the user can read, used from then on; a file that cannot be read or
// belongs to another server is set aside and a new account asked for; a server that
// answers nonsense leaves the device signed out; a token the server renews is written
// back to the file.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "engine/io/Files.h"
#include "game/server_client/ProgressSync.h"
#include "game/server_client/ServerClientFixture.h"
#include "game/social/DeviceAccountSignIn.h"
#include "game/social/PlatformServiceFacade.h"
#include "support/ServerProcess.h"
#include "support/TestApp.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

class DeviceAccountTest : public ::testing::Test {
  protected:
    std::unique_ptr<DeviceAccountSignIn> Plugin(const std::string& url) {
        auto plugin = std::make_unique<DeviceAccountSignIn>(folder.path(), [url] { return url; });
        plugin->SetUserName("Ada Lovelace");
        return plugin;
    }
    // Signs in and waits for the answer.
    std::optional<SignInStatus> SignIn(DeviceAccountSignIn& plugin) {
        std::optional<SignInStatus> status;
        plugin.Authenticate([&](SignInStatus s) { status = s; });
        for (int i = 0; i < 400 && !status; ++i) {
            plugin.WaitForNetwork(0.02);
            app.StepFrame();
        }
        return status;
    }
    std::string FileText() {
        return Files::ReadAll(folder.path() / "device_account.json").value_or("");
    }

    LogCapture log;
    test::TestApp app;
    test::TempDir folder;
};

#ifdef VELMORA_HAS_SERVER
TEST_F(DeviceAccountTest, AskedForOnceKeptPrivateAndUsedFromThenOn) {
    test::TempDir dir;
    test::ServerProcess server(VELMORA_BINARY_DIR, dir.path() / "server.db");
    ASSERT_FALSE(server.BaseUrl().empty());
    auto plugin = Plugin(server.BaseUrl());
    EXPECT_FALSE(plugin->IsAuthenticated());
    EXPECT_EQ(plugin->UserId(), "");
    ASSERT_EQ(SignIn(*plugin), SignInStatus::Success);
    EXPECT_TRUE(plugin->IsAuthenticated());
    EXPECT_EQ(plugin->UserName(), "Ada Lovelace");
    const std::string id = plugin->UserId();
    EXPECT_EQ(id.size(), 20u);
    EXPECT_NE(plugin->IdentityToken().find('.'), std::string::npos) << "issue time and digest";
    const fs::path file = plugin->File();
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(FileText().find(plugin->IdentityToken()) != std::string::npos, true);
    for (const auto& line : log.Lines())
        EXPECT_EQ(line.text.find(plugin->IdentityToken()), std::string::npos) << "token logged";

    // The next start reads the file: signed in without asking the server.
    auto next = Plugin(server.BaseUrl());
    EXPECT_TRUE(next->IsAuthenticated());
    EXPECT_EQ(next->UserId(), id);

    // The same file names another server there: set aside, a new account asked for.
    auto elsewhere = Plugin("http://127.0.0.1:9/");
    EXPECT_FALSE(elsewhere->IsAuthenticated());
    EXPECT_TRUE(Files::Exists(folder.path() / "device_account.json.old"));
    EXPECT_FALSE(Files::Exists(file));
}

TEST_F(DeviceAccountTest, AnUnreadableFileIsSetAsideAndANewAccountAskedFor) {
    test::TempDir dir;
    test::ServerProcess server(VELMORA_BINARY_DIR, dir.path() / "server.db");
    ASSERT_FALSE(server.BaseUrl().empty());
    ASSERT_TRUE(Files::WriteAtomic(folder.path() / "device_account.json", "{\"account_id\": 12"));
    auto plugin = Plugin(server.BaseUrl());
    EXPECT_FALSE(plugin->IsAuthenticated());
    EXPECT_EQ(Files::ReadAll(folder.path() / "device_account.json.old").value_or(""),
              "{\"account_id\": 12");
    ASSERT_EQ(SignIn(*plugin), SignInStatus::Success);
    EXPECT_TRUE(plugin->IsAuthenticated());
    int warnings = 0;
    for (const auto& line : log.Lines())
        warnings +=
            line.text.find("Device account: the account file cannot be read") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}
// A token near the end of its lifetime, used through the game's request queue, comes
// back renewed; the renewed one is what the account file holds afterwards, so the
// next run signs in with it. A file that became unreadable meanwhile is set aside,
// once and with a warning, and written anew: the account is not lost.
TEST(DeviceAccountRenewal, ARenewedTokenIsWrittenBackToTheAccountFile) {
    test::TempDir dir;
    const std::string key = "a-key-of-at-least-thirty-two-bytes!";
    std::ofstream(dir.path() / "key") << key;
    test::ServerProcess server(
        VELMORA_BINARY_DIR, dir.path() / "server.db",
        {"--identity", "token", "--identity-secret-file", (dir.path() / "key").string()});
    ASSERT_FALSE(server.BaseUrl().empty()) << "velmora-server did not start";
    const std::string url = server.BaseUrl();
    test::ServerClientWorld w(url);
    test::TempDir folder;
    const fs::path file = folder.path() / DeviceAccountSignIn::kFileName;
    auto plugin = [&] {
        return std::make_shared<DeviceAccountSignIn>(folder.path(), [url] { return url; });
    };

    std::string id, secret;
    {
        auto first = plugin();
        std::optional<SignInStatus> status;
        first->Authenticate([&](SignInStatus s) { status = s; });
        ASSERT_TRUE(w.PumpUntil([&] {
            first->WaitForNetwork(0.01);
            return status.has_value();
        }));
        ASSERT_EQ(status, SignInStatus::Success);
        id = first->UserId();
        auto written = nlohmann::json::parse(Files::ReadAll(file).value_or(""), nullptr, false);
        ASSERT_TRUE(written.is_object());
        secret = written.value("secret", "");
        ASSERT_FALSE(secret.empty());
    }
    const long long now = std::chrono::duration_cast<std::chrono::seconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    PlatformServiceFacade* facade = PlatformServiceFacade::Instance();
    ASSERT_NE(facade, nullptr);
    facade->FollowTokenRenewals(*w.manager);
    w.prefs->playerData.userId = id;

    for (const bool corrupt : {false, true}) {
        SCOPED_TRACE(corrupt ? "file unreadable at the renewal" : "file as written");
        // The file as a device keeps it for 29 of the token's 30 days.
        const std::string old = test::IdentityTokenFor(key, id, now - 29 * 24 * 3600);
        nlohmann::json kept = {
            {"server", url}, {"account_id", id}, {"token", old}, {"secret", secret}};
        ASSERT_TRUE(Files::WriteAtomic(file, kept.dump(2), 0600));
        auto device = plugin();
        ASSERT_TRUE(device->IsAuthenticated());
        ASSERT_EQ(device->IdentityToken(), old);
        GameServicesPlugin::Install(device);
        w.manager->identityToken = device->IdentityToken();
        if (corrupt)
            ASSERT_TRUE(Files::WriteAtomic(file, "{\"account_id\": ", 0600));
        LogCapture log;

        test::RecordingReceiver receiver;
        w.manager->HttpRequest(UserServiceRequests::GetRankingPosition(&receiver));
        ASSERT_TRUE(w.PumpUntil([&] { return !receiver.responses.empty(); }));
        ASSERT_FALSE(receiver.responses[0].IsError());
        const std::string renewed = w.manager->identityToken;
        EXPECT_NE(renewed, old);
        EXPECT_EQ(device->IdentityToken(), renewed);

        auto stored = nlohmann::json::parse(Files::ReadAll(file).value_or(""), nullptr, false);
        ASSERT_TRUE(stored.is_object());
        EXPECT_EQ(stored.value("token", ""), renewed);
        EXPECT_EQ(stored.value("account_id", ""), id);
        EXPECT_EQ(stored.value("server", ""), url);
        EXPECT_EQ(stored.value("secret", ""), secret);
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(log.Count("kept aside"), corrupt ? 1 : 0);
        if (corrupt)
            EXPECT_EQ(Files::ReadAll(folder.path() / "device_account.json.old").value_or(""),
                      "{\"account_id\": ");
        for (const auto& line : log.Lines())
            EXPECT_EQ(line.text.find(renewed), std::string::npos) << "token logged";

        // The next run signs in from the file with the renewed token, which the server
        // takes and, being fresh, does not renew again.
        auto next = plugin();
        EXPECT_TRUE(next->IsAuthenticated());
        EXPECT_EQ(next->UserId(), id);
        EXPECT_EQ(next->IdentityToken(), renewed);
        w.manager->identityToken = next->IdentityToken();
        test::RecordingReceiver again;
        w.manager->HttpRequest(UserServiceRequests::GetRankingPosition(&again));
        ASSERT_TRUE(w.PumpUntil([&] { return !again.responses.empty(); }));
        EXPECT_FALSE(again.responses[0].IsError());
        EXPECT_EQ(w.manager->identityToken, renewed);
    }
    GameServicesPlugin::Install(std::make_shared<NoGameServicesPlugin>());
}
#endif

TEST_F(DeviceAccountTest, WithoutAServerOrWithNonsenseItStaysSignedOut) {
    auto nobody = Plugin("http://127.0.0.1:9/");
    EXPECT_EQ(SignIn(*nobody), SignInStatus::InternalError);
    EXPECT_FALSE(nobody->IsAuthenticated());

    test::ScriptedServer server;
    for (
        const char* answer :
        {"garbage", R"({"result":0})", R"({"result":0,"account_id":"12ab","token":"x"})",
         R"({"result":-1,"account_id":"123","token":"0000000000000000000000000000000000000000000000000000000000000000"})"}) {
        server.Answer(200, answer);
        auto plugin = Plugin(server.BaseUrl());
        EXPECT_EQ(SignIn(*plugin), SignInStatus::InternalError) << answer;
        EXPECT_FALSE(plugin->IsAuthenticated()) << answer;
    }
    EXPECT_FALSE(Files::Exists(folder.path() / "device_account.json"));
}

}  // namespace
}  // namespace velmora
