// The server client against the real velmora-server, started on loopback with a
// fresh SQLite database for each test and stopped afterwards.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ServerClientFixture.h"
#include "game/server_client/NetworkMessages.h"
#include "game/server_client/ProgressSync.h"
#include "game/server_client/ServerCommunication.h"
#include "support/ServerProcess.h"

namespace velmora::test {
namespace {

#ifdef VELMORA_HAS_SERVER

using test::ServerProcess;

// Keeps every outcome in order of arrival, so a caller can tell a new one from an old one by the
// vector's size.
struct Outcomes : ILoginResponse, IRegisterResponse {
    std::vector<LOGIN_RESPONSE> logins;
    std::vector<REGISTER_RESPONSE> registrations;
    void OnLoginResponse(LOGIN_RESPONSE r) override { logins.push_back(r); }
    void OnRegisterResponse(REGISTER_RESPONSE r) override { registrations.push_back(r); }
};

// One device: a world with its own record, talking to the shared server.
class Device {
  public:
    Device(const std::string& url, const std::string& accountId) : w(url) {
        // The account id goes into the record before any request is made; two Devices given the
        // same id act as two installs of one account.
        w.prefs->playerData.userId = accountId;
        communication = w.app.root().AddChild("Screen")->AddComponent<ServerCommunication>();
    }
    // Turns the callback into a return value by pumping frames until one more outcome than before
    // has arrived. If none comes, the failure is recorded but the test goes on, and the result is
    // the previous outcome, or NETWORK_ERROR when there is none.
    LOGIN_RESPONSE Login() {
        size_t before = outcomes.logins.size();
        communication->LoginUser(&outcomes);
        EXPECT_TRUE(w.PumpUntil([&] { return outcomes.logins.size() > before; }));
        return outcomes.logins.empty() ? LOGIN_RESPONSE::NETWORK_ERROR : outcomes.logins.back();
    }
    REGISTER_RESPONSE Register(const std::string& nick) {
        size_t before = outcomes.registrations.size();
        communication->RegisterUser(&outcomes, nick);
        EXPECT_TRUE(w.PumpUntil([&] { return outcomes.registrations.size() > before; }));
        return outcomes.registrations.empty() ? REGISTER_RESPONSE::NETWORK_ERROR
                                              : outcomes.registrations.back();
    }
    // Sends any request straight through the queue and waits for its answer. It overwrites the
    // sender, which is why callers can build requests with nullptr.
    HttpResponse Ask(HttpRequest request) {
        RecordingReceiver receiver;
        request.sender = &receiver;
        w.manager->HttpRequest(std::move(request));
        EXPECT_TRUE(w.PumpUntil([&] { return !receiver.responses.empty(); }));
        return receiver.responses.empty() ? HttpResponse{} : receiver.responses[0];
    }

    ServerClientWorld w;
    // Not owned here: the component belongs to a node in the world above and lives as long as that
    // does.
    ServerCommunication* communication = nullptr;
    Outcomes outcomes;
};

class VelmoraServerTest : public ::testing::Test {
  protected:
    TempDir dir;
    // Needs dir to be initialised first. A server that failed to start shows as an empty
    // BaseUrl(), which each test asserts on before using it.
    ServerProcess server{VELMORA_BINARY_DIR, dir.path() / "server.db"};
};

TEST_F(VelmoraServerTest, AccountLifeFromFirstLoginToAnotherDevice) {
    ASSERT_FALSE(server.BaseUrl().empty()) << "velmora-server did not start";
    {
        Device phone(server.BaseUrl(), "4242");
        EXPECT_EQ(phone.Login(), LOGIN_RESPONSE::USER_NOT_EXISTS);
        EXPECT_EQ(phone.Register("Marta"), REGISTER_RESPONSE::SUCCESS);
        // Registering does not log the user in; the flag changes only with the successful login
        // that follows.
        EXPECT_FALSE(phone.w.globals->serverLoggedIn);
        EXPECT_EQ(phone.Login(), LOGIN_RESPONSE::SUCCESS);
        EXPECT_TRUE(phone.w.globals->serverLoggedIn);

        // Play on: the save pushes the progress, the avatar goes with it.
        PlayerData& p = phone.w.prefs->playerData;
        p.playerName = "Marta";
        p.money = 1500;
        p.currentWorld = 4;
        p.currentLevel = 9;
        p.currentLevelTransition = 2;
        phone.w.now = {2026, 4, 1, 12, 0, 0};
        phone.w.prefs->Save();
        ProgressSync::SendAvatar(GENDER::FEMALE, 6);
        // Both the save and the avatar must have been answered before the ranking is requested, or
        // it could show the state from before them.
        ASSERT_TRUE(phone.w.Drain());

        HttpResponse ranking = phone.Ask(UserServiceRequests::GetRanking(nullptr));
        ASSERT_EQ(ranking.result, HttpResponseResult::Ok);
        auto list = FromPlainJson<NetworkRankingList>(ranking.data);
        ASSERT_TRUE(list);
        ASSERT_FALSE(list->scores.empty());
        EXPECT_EQ(list->scores[0].name, "Marta");
        // The ranking score is the player's money, so the 1500 saved above comes back here.
        EXPECT_EQ(list->scores[0].score, 1500);

        HttpResponse position = phone.Ask(UserServiceRequests::GetRankingPosition(nullptr));
        // Positions count from zero: the only account in a fresh database stands at 0.
        EXPECT_EQ(ReadRankingPosition(position.data), 0);

        HttpResponse facebook = phone.Ask(UserServiceRequests::SetFacebookId(nullptr, "fb-77"));
        EXPECT_FALSE(facebook.IsError());
        EXPECT_GE(facebook.GetDataError().result, 0);
    }
    {
        // A fresh install of the same account: the server's copy is newer and wins.
        Device tablet(server.BaseUrl(), "4242");
        // This record was given nothing but the account id, so the values checked below arrive
        // with the login. Gender and avatar show that the separate SendAvatar() call was stored
        // too.
        EXPECT_EQ(tablet.Login(), LOGIN_RESPONSE::SUCCESS);
        const PlayerData& p = tablet.w.prefs->playerData;
        EXPECT_EQ(p.playerName, "Marta");
        EXPECT_EQ(p.money, 1500);
        EXPECT_EQ(p.currentWorld, 4);
        EXPECT_EQ(p.currentLevel, 9);
        EXPECT_EQ(p.currentLevelTransition, 2);
        EXPECT_EQ(p.playerGender, GENDER::FEMALE);
        EXPECT_EQ(p.playerAvatar, 6);
    }
}

TEST_F(VelmoraServerTest, NickRulesReachTheRegistrationOutcome) {
    ASSERT_FALSE(server.BaseUrl().empty()) << "velmora-server did not start";
    Device device(server.BaseUrl(), "1001");
    EXPECT_EQ(device.Register("Piotr"), REGISTER_RESPONSE::SUCCESS);
    // Another account asks for the same nick, then for a rude one.
    device.w.prefs->playerData.userId = "1002";
    EXPECT_EQ(device.Register("Piotr"), REGISTER_RESPONSE::NICKNAME_TAKEN);
    EXPECT_EQ(device.Register("shit"), REGISTER_RESPONSE::BAD_WORDS);
    // The two refusals did not use up account 1002, which can still register. A nick that merely
    // begins with a taken one is allowed.
    EXPECT_EQ(device.Register("Piotr2"), REGISTER_RESPONSE::SUCCESS);
}

TEST_F(VelmoraServerTest, TamperedProgressIsRefusedAndNotStored) {
    ASSERT_FALSE(server.BaseUrl().empty()) << "velmora-server did not start";
    Device phone(server.BaseUrl(), "5005");
    ASSERT_EQ(phone.Register("Ola"), REGISTER_RESPONSE::SUCCESS);
    // A copy, so the forged amount goes only into the request and never into the device's own
    // record.
    PlayerData player = phone.w.prefs->playerData;
    player.money = 999999;
    // The body is complete apart from the salt, so the refusal rests on that and not on a missing
    // field. Sending it through Ask() goes around the normal save.
    auto body = MakeSaveProgress(player, false, {2026, 5, 1, 0, 0, 0}, "WrongSalt");
    HttpResponse reply = phone.Ask({HttpRequestType::SaveProgress, ToGeneralJson(body)});
    EXPECT_LT(reply.GetDataError().result, 0);

    // The same account from a fresh record: nothing of the tampered save came back.
    PlayerData fresh = PlayerData::Create(FixedNow());
    fresh.userId = "5005";
    phone.w.prefs->playerData = fresh;
    EXPECT_EQ(phone.Login(), LOGIN_RESPONSE::SUCCESS);
    // A login brings back stored progress, as the tablet case above shows, so 999999 would appear
    // here had the server kept it.
    EXPECT_NE(phone.w.prefs->playerData.money, 999999);
}

// A token in use for a while comes back renewed from the server in token mode, and the
// client sends the new one from then on.
TEST(VelmoraServerTokens, ARenewedTokenReplacesTheOldOne) {
    TempDir dir;
    const std::string key = "a-key-of-at-least-thirty-two-bytes!";
    // The temporary stream closes at the end of this statement, so the key is completely on disk
    // before the server starts. Tokens made below with the same key are therefore accepted.
    std::ofstream(dir.path() / "key") << key;
    ServerProcess server(
        VELMORA_BINARY_DIR, dir.path() / "server.db",
        {"--identity", "token", "--identity-secret-file", (dir.path() / "key").string()});
    ASSERT_FALSE(server.BaseUrl().empty()) << "velmora-server did not start";
    auto tokenFor = [&](const std::string& id, long long issued) {
        return IdentityTokenFor(key, id, issued);
    };
    // Real time in seconds, not the world's settable clock, because the server is a separate
    // process that judges a token's age by its own.
    const long long now = std::chrono::duration_cast<std::chrono::seconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    Device phone(server.BaseUrl(), "6006");
    // Issued 2 * 24 * 3600 = 172800 seconds ago, two days, which is old enough for the server to
    // renew it.
    const std::string old = tokenFor("6006", now - 2 * 24 * 3600);
    phone.w.manager->identityToken = old;
    // Any accepted request can bring the new token; here the manager's identityToken is replaced
    // while the registration is answered.
    ASSERT_EQ(phone.Register("Ula"), REGISTER_RESPONSE::SUCCESS);
    const std::string renewed = phone.w.manager->identityToken;
    EXPECT_NE(renewed, old);
    EXPECT_EQ(phone.Login(), LOGIN_RESPONSE::SUCCESS);   // with the renewed one
    EXPECT_EQ(phone.w.manager->identityToken, renewed);  // fresh: not renewed again
}

TEST(VelmoraServerDown, StoppedServerIsANetworkError) {
    TempDir dir;
    std::string url;
    {
        ServerProcess server(VELMORA_BINARY_DIR, dir.path() / "server.db");
        url = server.BaseUrl();
    }
    // Shows that the server did run before the inner scope stopped it; with an empty address the
    // login would fail for another reason.
    ASSERT_FALSE(url.empty());
    Device phone(url, "6006");
    // Keeps the wait short should the connection hang instead of being refused.
    phone.w.manager->timeout = 0.5f;
    EXPECT_EQ(phone.Login(), LOGIN_RESPONSE::NETWORK_ERROR);
    EXPECT_FALSE(phone.w.globals->serverLoggedIn);
}

#endif

}  // namespace
}  // namespace velmora::test
