/*
 * Runs logins, registrations and progress pushes against a scripted loopback server and checks
 * what reaches the player record, the save file, the receivers and the wire. The fixture saves a
 * known local record; the tests then script an answer, start a request and step frames until a
 * report arrives or the queue is empty. A login reply replaces the local copy when its date is
 * newer or the local date cannot be read, and a successful login sets serverLoggedIn, without
 * which nothing is pushed. Requests are told apart by their t number: 0 registers, 1 logs in, 5
 * saves progress, 6 sends the avatar.
 */
#include <gtest/gtest.h>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "ServerClientFixture.h"
#include "engine/formats/Sha1.h"
#include "game/player_state/SaveDate.h"
#include "game/server_client/NetworkMessages.h"
#include "game/server_client/ProgressSync.h"
#include "game/server_client/ServerCommunication.h"

namespace velmora::test {
namespace {

// Keeps the reports in vectors, so a test can check their number as well as their values: no
// report and a doubled report are both outcomes that matter here.
struct Outcomes : ILoginResponse, IRegisterResponse {
    std::vector<LOGIN_RESPONSE> logins;
    std::vector<REGISTER_RESPONSE> registrations;
    void OnLoginResponse(LOGIN_RESPONSE r) override { logins.push_back(r); }
    void OnRegisterResponse(REGISTER_RESPONSE r) override { registrations.push_back(r); }
};

// The fixed values all differ from those the fixture stores locally (world 7 against 2, level 11
// against 3), so one look at a field tells which copy it came from.
std::string LoginReply(const std::string& date, int score = 4321) {
    return nlohmann::json{{"result", 0},      {"err_code", 0},   {"facebook_id", ""},
                          {"name", "Server"}, {"score", score},  {"gender", 2},
                          {"avatar", 5},      {"world", 7},      {"level", 11},
                          {"transitions", 3}, {"device_id", ""}, {"date", date},
                          {"version", 1}}
        .dump();
}

class AccountSyncTest : public ::testing::Test {
  protected:
    AccountSyncTest() {
        Node* screen = w.app.root().AddChild("Screen");
        communication = screen->AddComponent<ServerCommunication>();
        PlayerData& p = w.prefs->playerData;
        p.playerName = "Local";
        p.money = 100;
        p.playerGender = GENDER::MALE;
        p.playerAvatar = 1;
        p.currentWorld = 2;
        p.currentLevel = 3;
        p.currentLevelTransition = 1;
        // Local copy saved at 2026-03-14 15:09:26.
        w.prefs->Save();
    }

    // Waits for one more report than before the call rather than for a non-empty list, so that
    // loops can log in repeatedly without taking an earlier report for the new one.
    void Login() {
        size_t before = outcomes.logins.size();
        communication->LoginUser(&outcomes);
        ASSERT_TRUE(w.PumpUntil([&] { return outcomes.logins.size() > before; }));
    }
    // Returns the matching requests in the order the server received them, retries included.
    std::vector<SeenRequest> SentOf(int t) {
        std::vector<SeenRequest> out;
        for (auto& s : server.Seen())
            if (s.script == "velmora" && s.t == t)
                out.push_back(s);
        return out;
    }

    // The order of these members matters: the world needs the server's address when it is built,
    // and, being destroyed in reverse order, the client is gone before the server stops.
    ScriptedServer server;
    ServerClientWorld w{server.BaseUrl()};
    ServerCommunication* communication = nullptr;
    Outcomes outcomes;
};

TEST_F(AccountSyncTest, NewerServerCopyReplacesTheLocalOneAndLoginSucceeds) {
    // The record keeps its date as month/day/year while the server sends year-month-day, so the
    // two must be parsed, not compared as text. The server copy is newer by a single second, 27
    // against 26.
    ASSERT_EQ(w.prefs->playerData.saveDate, "03/14/2026 15:09:26");
    server.Answer(200, LoginReply("2026-03-14 15:09:27"));
    w.now.second = 40;  // the merge's own save is stamped later
    Login();
    EXPECT_EQ(outcomes.logins, std::vector{LOGIN_RESPONSE::SUCCESS});
    EXPECT_TRUE(w.globals->serverLoggedIn);

    const PlayerData& p = w.prefs->playerData;
    EXPECT_EQ(p.playerName, "Server");
    EXPECT_EQ(p.money, 4321);
    EXPECT_EQ(p.playerGender, GENDER::FEMALE);
    EXPECT_EQ(p.playerAvatar, 5);
    EXPECT_EQ(p.currentWorld, 7);
    EXPECT_EQ(p.currentLevel, 11);
    EXPECT_EQ(p.currentLevelTransition, 3);
    // The merged record carries the time of its own save, second 40, and not the server's second
    // 27.
    EXPECT_EQ(p.saveDate, "03/14/2026 15:09:40");
    // Written to the file, too.
    UserPreferences reread(UserPreferences::Config{w.dir.path(), {}, FixedNow});
    EXPECT_EQ(reread.playerData.playerName, "Server");

    // The login body is the plain envelope; the merge's save pushed nothing.
    auto logins = SentOf(1);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].body, R"({"google_id":"12345","ios":0})");
    // Empties the queue first; otherwise a push still waiting there would be missed by the check
    // that none was sent.
    ASSERT_TRUE(w.Drain());
    EXPECT_TRUE(SentOf(5).empty());
}

// Money is never negative, so a negative score is no amount at all: the rest of the
// newer copy is taken, the local money stays.
TEST_F(AccountSyncTest, NewerServerCopyWithANegativeScoreKeepsTheLocalMoney) {
    for (int score : {-1, -4321, INT32_MIN}) {
        SCOPED_TRACE(score);
        // Date and name go back to their local values so that each round has to merge afresh; with
        // "Server" left over from the round before, the name check would prove nothing. The money
        // is not reset, since it must stay 100 throughout.
        w.prefs->playerData.saveDate = "03/14/2026 15:09:26";
        w.prefs->playerData.playerName = "Local";
        server.Answer(200, LoginReply("2026-03-14 15:09:27", score));
        Login();
        EXPECT_EQ(outcomes.logins.back(), LOGIN_RESPONSE::SUCCESS);
        EXPECT_EQ(w.prefs->playerData.playerName, "Server");
        EXPECT_EQ(w.prefs->playerData.money, 100);
    }
    UserPreferences reread(UserPreferences::Config{w.dir.path(), {}, FixedNow});
    EXPECT_EQ(reread.playerData.money, 100);
}

TEST_F(AccountSyncTest, ServerCopyOfTheSameDateOrOlderOrUnreadableChangesNothing) {
    PlayerData before = w.prefs->playerData;
    // An equal date is not newer, so the first row changes nothing, just as the row one second
    // older. Unreadable dates skip the merge but do not fail the login.
    for (const char* date : {"2026-03-14 15:09:26", "2026-03-14 15:09:25", "yesterday", ""}) {
        SCOPED_TRACE(date);
        server.Answer(200, LoginReply(date));
        Login();
        EXPECT_EQ(outcomes.logins.back(), LOGIN_RESPONSE::SUCCESS);
        EXPECT_EQ(w.prefs->playerData, before);
    }
    EXPECT_TRUE(w.globals->serverLoggedIn);
}

TEST_F(AccountSyncTest, LocalCopyWithAnUnreadableDateYieldsToAnyValidServerCopy) {
    w.prefs->playerData.saveDate = "garbled";
    // Any readable date will do here, even one decades before the local save.
    server.Answer(200, LoginReply("1990-01-01 00:00:00"));
    Login();
    EXPECT_EQ(w.prefs->playerData.playerName, "Server");
}

TEST_F(AccountSyncTest, LoginOutcomesOfFailedAndRefusedExchanges) {
    struct Case {
        const char* name;
        int status;
        const char* body;
        bool offline;
        LOGIN_RESPONSE expected;
    };
    // A 200 reply that cannot be parsed counts as a missing account, not as a transport error. The
    // two rows with status 500 differ only in what the device says about its network, and that
    // alone turns HTTP_ERROR into NETWORK_ERROR.
    const Case cases[] = {
        {"no account", 200, R"({"result":-1,"err_code":0})", false,
         LOGIN_RESPONSE::USER_NOT_EXISTS},
        {"empty reply", 200, "", false, LOGIN_RESPONSE::USER_NOT_EXISTS},
        {"garbage reply", 200, "<html>", false, LOGIN_RESPONSE::USER_NOT_EXISTS},
        {"server error", 500, "", false, LOGIN_RESPONSE::HTTP_ERROR},
        {"server error while offline", 500, "", true, LOGIN_RESPONSE::NETWORK_ERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.Answer(c.status, c.body);
        w.network->Set(c.offline ? NetworkReachability::NotReachable
                                 : NetworkReachability::ReachableViaLocalAreaNetwork);
        Login();
        EXPECT_EQ(outcomes.logins.back(), c.expected);
        EXPECT_FALSE(w.globals->serverLoggedIn);
        EXPECT_EQ(w.prefs->playerData.playerName, "Local");
    }
    // A reply without a result key is not a missing account.
    server.Answer(200, R"({"name":"x"})");
    // The last row left the device reporting that it is offline, so this also shows that a good
    // answer counts whatever the reachability state says.
    Login();
    EXPECT_EQ(outcomes.logins.back(), LOGIN_RESPONSE::SUCCESS);
}

TEST_F(AccountSyncTest, UnreachableServerIsANetworkErrorNotAMissingAccount) {
    server.SetScript(
        [this](const SeenRequest&, httplib::Response&) { server.HoldUntilReleased(); });
    // Two attempts of 0.2 seconds end long before the 10 seconds for which the script may hold a
    // request, so the client gives up before any answer comes.
    w.manager->timeout = 0.2f;
    Login();
    EXPECT_EQ(outcomes.logins, std::vector{LOGIN_RESPONSE::NETWORK_ERROR});
    // The timed-out login is sent once more before the failure is reported, and the receiver hears
    // of it only once.
    EXPECT_EQ(SentOf(1).size(), 2u);
    EXPECT_FALSE(w.globals->serverLoggedIn);
}

TEST_F(AccountSyncTest, RegistrationOutcomesAndItDoesNotLogIn) {
    struct Case {
        int status;
        const char* body;
        std::optional<REGISTER_RESPONSE> expected;
    };
    // Only a negative result makes the error code count: code 4 without a result is still a
    // success. An expected value of nullopt means that the receiver is not called at all, as for
    // the unknown code -7.
    const Case cases[] = {
        {200, R"({"result":0,"err_code":0})", REGISTER_RESPONSE::SUCCESS},
        {200, R"({"err_code":4})", REGISTER_RESPONSE::SUCCESS},
        {200, R"({"result":0})", REGISTER_RESPONSE::SUCCESS},
        {200, R"({"result":-1,"err_code":-1})", REGISTER_RESPONSE::BAD_WORDS},
        {200, R"({"result":-1,"err_code":-2})", REGISTER_RESPONSE::NICKNAME_TAKEN},
        {200, R"({"result":-1,"err_code":-7})", std::nullopt},
        {200, "", REGISTER_RESPONSE::HTTP_ERROR},
        {200, "oops", REGISTER_RESPONSE::HTTP_ERROR},
        {503, "", REGISTER_RESPONSE::HTTP_ERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        server.Answer(c.status, c.body);
        outcomes.registrations.clear();
        communication->RegisterUser(&outcomes, "Zoë");
        // Waits for an empty queue instead of a report, because one of the rows never produces a
        // report.
        ASSERT_TRUE(w.Drain());
        if (c.expected)
            EXPECT_EQ(outcomes.registrations, std::vector{*c.expected});
        else
            EXPECT_TRUE(outcomes.registrations.empty());
    }
    EXPECT_FALSE(w.globals->serverLoggedIn);
    auto sent = SentOf(0);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].body, R"({"google_id":"12345","ios":0,"name":"Zoë"})");

    // The server still gives the 503 of the last row; only the device state has changed, and the
    // outcome becomes NETWORK_ERROR.
    w.network->Set(NetworkReachability::NotReachable);
    outcomes.registrations.clear();
    communication->RegisterUser(&outcomes, "Zoë");
    ASSERT_TRUE(w.Drain());
    EXPECT_EQ(outcomes.registrations, std::vector{REGISTER_RESPONSE::NETWORK_ERROR});
}

TEST_F(AccountSyncTest, ProgressIsPushedOnlyAfterLoginWithAValidHash) {
    w.prefs->Save();
    ProgressSync::SendAvatar(GENDER::FEMALE, 4);
    ASSERT_TRUE(w.Drain());
    EXPECT_TRUE(SentOf(5).empty());
    EXPECT_TRUE(SentOf(6).empty());

    // The date is older than the local save, so the login succeeds without a merge and the world,
    // level and transitions checked below are still the fixture's.
    server.Answer(200, LoginReply("2000-01-01 00:00:00"));
    Login();
    ASSERT_TRUE(w.globals->serverLoggedIn);
    server.Answer(200, R"({"result":0,"err_code":0})");
    w.prefs->playerData.money = 777;
    w.now = {2026, 3, 15, 8, 0, 1};
    w.prefs->Save();
    ProgressSync::SendAvatar(GENDER::FEMALE, 4);
    ASSERT_TRUE(w.Drain());

    auto saves = SentOf(5);
    // Exactly one save is expected: the one made before the login must not be sent late.
    ASSERT_EQ(saves.size(), 1u);
    auto body = nlohmann::json::parse(saves[0].body);
    EXPECT_EQ(body["google_id"], "12345");
    EXPECT_EQ(body["world"], 2);
    EXPECT_EQ(body["level"], 3);
    EXPECT_EQ(body["transitions"], 1);
    EXPECT_EQ(body["cash"], 777);
    // The pushed date is the moment of the save, taken from the world's clock and written in the
    // server's format.
    EXPECT_EQ(body["date"], "2026-03-15 08:00:01");
    // Account id, world, level, cash, account id again, date, salt.
    EXPECT_EQ(body["s"], Sha1::Hex("12345"
                                   "2"
                                   "3"
                                   "777"
                                   "12345"
                                   "2026-03-15 08:00:01" +
                                   ServerClientSettings::IntegritySalt()));
    auto avatars = SentOf(6);
    ASSERT_EQ(avatars.size(), 1u);
    EXPECT_EQ(avatars[0].body, R"({"google_id":"12345","ios":0,"gender":2,"avatar":4})");
}

// There is one place for the login receiver, and it is read when an answer arrives. Both requests
// go out, so the second receiver gets both answers and the first gets none.
TEST_F(AccountSyncTest, ASecondLoginBeforeTheAnswerTakesOverTheReceiver) {
    server.Answer(200, R"({"result":-1})");
    Outcomes second;
    communication->LoginUser(&outcomes);
    communication->LoginUser(&second);
    ASSERT_TRUE(w.Drain());
    EXPECT_TRUE(outcomes.logins.empty());
    EXPECT_EQ(second.logins.size(), 2u);
}

TEST_F(AccountSyncTest, NoReportReachesAScreenThatWasClosed) {
    struct NickScreen : Component, IRegisterResponse {
        int* calls;
        // The counter belongs to the test, so it can still be read after the component has been
        // destroyed.
        explicit NickScreen(int* c) : calls(c) {}
        void OnRegisterResponse(REGISTER_RESPONSE) override { ++*calls; }
    };
    int calls = 0;
    Node* panel = w.app.root().AddChild("NickPanel");
    communication->RegisterUser(panel->AddComponent<NickScreen>(&calls), "Nick");
    // The panel goes while its registration is still pending; the answer then arrives with no
    // receiver left to call.
    Destroy(panel);
    ASSERT_TRUE(w.Drain());
    EXPECT_EQ(calls, 0);

    // And none from a communication component that went with its screen.
    communication->LoginUser(&outcomes);
    // This time the receiver is alive and the sender is gone. The queue does not hang on that
    // screen, so it can still be drained.
    Destroy(communication->node());
    ASSERT_TRUE(w.Drain());
    EXPECT_TRUE(outcomes.logins.empty());
}

}  // namespace
}  // namespace velmora::test
