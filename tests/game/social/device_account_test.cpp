// The desktop's device account against the real velmora-server: asked for once, kept
// in a file only the user can read, used from then on; a file that cannot be read or
// belongs to another server is set aside and a new account asked for; a server that
// answers nonsense leaves the device signed out.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/io/Files.h"
#include "game/server_client/ServerClientFixture.h"
#include "game/social/DeviceAccountSignIn.h"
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
