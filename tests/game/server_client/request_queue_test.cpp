/*
 * Drives the client's HTTP request queue from outside: requests go in through the manager, frames
 * are pumped, and the test compares what the server saw with what the receivers heard. Most cases
 * use a scripted loopback server whose answers the test chooses; one runs against the real server
 * binary when VELMORA_HAS_SERVER is defined. Answers arrive only while frames run, so a test
 * queues first, then calls Drain() or PumpUntil(), and only then looks at receivers. The address
 * override and the debug flag are process-wide, so tests that change them set them explicitly or
 * put them back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

#include "ServerClientFixture.h"
#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "game/localization/LanguageController.h"
#include "support/Loopback.h"
#include "support/ServerProcess.h"

namespace velmora::test {
namespace {

class RequestQueueTest : public ::testing::Test {
  protected:
    ScriptedServer server;
    // Must stay below server: members are initialised in declaration order and this initialiser
    // reads the server's address. Destruction runs in reverse, so the client world goes away while
    // its server still exists.
    ServerClientWorld w{server.BaseUrl()};
};

TEST(RequestUrls, KindsWithoutAnAddressHaveNoneAndTheTransportDefaults) {
    TestApp app;
    ServerClientSettings::SetServerUrlOverride("https://game.example/");
    auto* manager = HttpNetworkManager::Instance();
    // rfind with start position 0 can match only at index 0, so the result is 0 when the address
    // begins with the override and npos otherwise.
    EXPECT_EQ(manager->GetUrlFromHttpRequestType(HttpRequestType::Login)
                  .rfind("https://game.example/", 0),
              0u);
    // Each of these values must give an empty string, not a default script. Later tests depend on
    // that: a CancelRoom request fails on the client and never reaches the server.
    for (HttpRequestType type :
         {HttpRequestType::Error, HttpRequestType::CancelRoom, static_cast<HttpRequestType>(99)})
        EXPECT_EQ(manager->GetUrlFromHttpRequestType(type), "") << static_cast<int>(type);
    EXPECT_FLOAT_EQ(manager->timeout, 3);
    // Counts attempts in total, not extra retries: with 2, a request answered by status 500
    // reaches the server twice and then gives up.
    EXPECT_EQ(manager->maxAttempts, 2);
    // The override is static and outlives this test, so it is cleared for whatever runs next in
    // the process.
    ServerClientSettings::SetServerUrlOverride(std::nullopt);
}

#ifdef VELMORA_HAS_SERVER

// Where each kind goes is checked by the peer, not by a copy of our own table: the
// real server logs the operation each request reached, by its name on the server, so
// a kind sent to the wrong script or number fails here.
TEST(RequestUrls, EveryKindReachesItsOperationOnTheRealServer) {
    // Declared before the server so that it is destroyed after it; the database and the log both
    // live in this folder.
    TempDir dir;
    const std::filesystem::path log = dir.path() / "server.log";
    ServerProcess server(VELMORA_BINARY_DIR, dir.path() / "server.db", {"--log-requests", "yes"},
                         log);
    ASSERT_FALSE(server.BaseUrl().empty()) << "velmora-server did not start";
    ServerClientWorld w{server.BaseUrl()};
    // The left word is the script and the right one the operation as the server logs them. Nine
    // kinds go to the first script and six to the second.
    const std::pair<HttpRequestType, const char*> kinds[] = {
        {HttpRequestType::Register, "velmora Register"},
        {HttpRequestType::Login, "velmora Login"},
        {HttpRequestType::SetUserScore, "velmora SetUserScore"},
        {HttpRequestType::GetRanking, "velmora GetRanking"},
        {HttpRequestType::SaveProgress, "velmora SaveProgress"},
        {HttpRequestType::SetAvatar, "velmora SetAvatar"},
        {HttpRequestType::GetRankingPosition, "velmora GetRankingPosition"},
        {HttpRequestType::SetFacebookId, "velmora SetFacebookId"},
        {HttpRequestType::RegisterDevice, "velmora RegisterDevice"},
        {HttpRequestType::FindGame, "VelmoraGameController FindGame"},
        {HttpRequestType::NewMove, "VelmoraGameController NewMove"},
        {HttpRequestType::GetRoomState, "VelmoraGameController GetRoomState"},
        {HttpRequestType::CreateFacebookGame, "VelmoraGameController CreateFacebookGame"},
        {HttpRequestType::GetWithFriendsGames, "VelmoraGameController GetWithFriendsGames"},
        {HttpRequestType::UnmarkFriendsGame, "VelmoraGameController UnmarkFriendsGame"},
    };
    for (const auto& [type, arrival] : kinds) {
        SCOPED_TRACE(arrival);
        RecordingReceiver receiver;
        // One body serves all kinds because only the arrival is checked. Whether the operation
        // accepts these fields does not matter, since a refusal is an answer too.
        w.manager->HttpRequest({type, R"({"google_id":"12345","ios":0})", &receiver});
        // Waiting for the answer before the next kind is queued keeps one request in flight, so
        // the last log line belongs to this kind.
        ASSERT_TRUE(w.PumpUntil([&] { return !receiver.responses.empty(); }));
        // The server writes its line before it answers.
        const std::string text = Files::ReadAll(log).value_or("");
        const size_t last = text.rfind("request: ");
        ASSERT_NE(last, std::string::npos) << text;
        // If the newline is not there yet, find gives npos and the oversized count makes substr
        // take the rest of the text.
        const std::string line = text.substr(last, text.find('\n', last) - last);
        // The " (t=" after the name ends the match. Without it "velmora GetRanking" would also
        // accept a line for "velmora GetRankingPosition".
        EXPECT_TRUE(line.starts_with("request: " + std::string(arrival) + " (t=")) << line;
    }
}

#endif

TEST(RequestUrls, BaseAddressComesFromTheLanguagesStringTable) {
    TestApp app;
    LanguageController::ResetForTests();
    // An override would hide the string table, so it has to be absent for the address to come from
    // the language.
    ServerClientSettings::SetServerUrlOverride(std::nullopt);
    // Both languages define serverURL with different hosts, so the expected address shows that the
    // chosen language is read and not the English entry.
    LanguageController pl("pl",
                          StringTable::FromTexts({{"en", "serverURL = http://en.example/\n"},
                                                  {"pl", "serverURL = http://pl.example/\n"}}),
                          IniFile{});
    pl.Start();
    ASSERT_EQ(LanguageController::Current(), &pl);
    EXPECT_EQ(HttpNetworkManager::Instance()->GetUrlFromHttpRequestType(HttpRequestType::Login),
              "http://pl.example/velmora.php?t=1");
}

TEST_F(RequestQueueTest, BackToBackRequestsAreSentOneAtATimeAndAnsweredInOrder) {
    // Echoes the operation number into the answer, which ties each response to its request:
    // GetRanking goes out with t=4 and must come back as {"answer":4}.
    server.SetScript([](const SeenRequest& seen, httplib::Response& res) {
        res.set_content("{\"answer\":" + std::to_string(seen.t) + "}", "application/json");
    });
    RecordingReceiver receiver;
    w.manager->HttpRequest({HttpRequestType::GetRanking, "", &receiver});
    w.manager->HttpRequest({HttpRequestType::GetRankingPosition, "{\"n\":2}", &receiver});
    w.manager->HttpRequest({HttpRequestType::FindGame, "{\"n\":3}", &receiver});
    // No frame has run since the three calls, so all of them still count. The number falls to 0
    // only once the queue has been drained.
    EXPECT_EQ(w.manager->GetRequestsNumber(), 3);
    ASSERT_TRUE(w.Drain());

    // Taken on the server side, where overlapping requests would show as 2 or more even if the
    // answers still came back in order.
    EXPECT_EQ(server.MaxConcurrent(), 1);
    auto seen = server.Seen();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].t, 4);
    EXPECT_EQ(seen[1].t, 7);
    EXPECT_EQ(seen[2].script, "VelmoraGameController");
    ASSERT_EQ(receiver.responses.size(), 3u);
    EXPECT_EQ(receiver.responses[0].requestType, HttpRequestType::GetRanking);
    EXPECT_EQ(receiver.responses[0].data, "{\"answer\":4}");
    EXPECT_EQ(receiver.responses[1].requestType, HttpRequestType::GetRankingPosition);
    EXPECT_EQ(receiver.responses[2].requestType, HttpRequestType::FindGame);
    for (const auto& r : receiver.responses) {
        EXPECT_EQ(r.result, HttpResponseResult::Ok);
        EXPECT_FALSE(r.IsError());
    }
    EXPECT_EQ(w.manager->GetRequestsNumber(), 0);
}

TEST_F(RequestQueueTest, EmptyBodyGoesOutAsOneZeroByteOfJson) {
    RecordingReceiver receiver;
    w.manager->HttpRequest({HttpRequestType::GetRanking, "", &receiver});
    w.manager->HttpRequest({HttpRequestType::Login, "{\"google_id\":\"1\"}", &receiver});
    ASSERT_TRUE(w.Drain());
    auto seen = server.Seen();
    ASSERT_EQ(seen.size(), 2u);
    // Built by count because a plain "\0" literal would convert to an empty string, stopping at
    // its first zero. The Login body below shows that a body with content gets no byte added.
    EXPECT_EQ(seen[0].body, std::string(1, '\0'));
    EXPECT_EQ(seen[0].contentType, "application/json");
    EXPECT_EQ(seen[1].body, "{\"google_id\":\"1\"}");
}

// What the receiver hears for answers that are not a plain success.
TEST_F(RequestQueueTest, FailedAndEmptyAnswersReadAsRefusals) {
    // attempts is how many requests the server must see for one queued request, and dataResult is
    // what GetDataError() reads out of the body that was delivered.
    struct Case {
        const char* name;
        int status;
        const char* body;
        int attempts;
        HttpResponseResult result;
        const char* data;
        int dataResult;
    };
    // Error statuses are tried twice and lose their body, so the {"result":0} sent with a 500
    // reads as -1, not 0. A 200 is never repeated, whatever it holds. Its dataResult is -1 for a
    // body that is no JSON object, 0 for an object without a result key, and otherwise the number
    // given, such as -3.
    const Case cases[] = {
        {"500 twice", 500, R"({"result":0})", 2, HttpResponseResult::HttpError, "", -1},
        {"404", 404, "", 2, HttpResponseResult::HttpError, "", -1},
        {"empty 200", 200, "", 1, HttpResponseResult::Ok, "", -1},
        {"garbage 200", 200, "<html>oops", 1, HttpResponseResult::Ok, "<html>oops", -1},
        {"JSON list", 200, "[1,2]", 1, HttpResponseResult::Ok, "[1,2]", -1},
        {"refusal", 200, R"({"result":-3,"err_code":7})", 1, HttpResponseResult::Ok,
         R"({"result":-3,"err_code":7})", -3},
        {"no result key", 200, R"({"name":"x"})", 1, HttpResponseResult::Ok, R"({"name":"x"})", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The server's count runs on across the cases, so only the difference belongs to this one.
        int before = server.SeenCount();
        server.Answer(c.status, c.body);
        RecordingReceiver receiver;
        w.manager->HttpRequest({HttpRequestType::Login, "{}", &receiver});
        ASSERT_TRUE(w.Drain());
        EXPECT_EQ(server.SeenCount() - before, c.attempts);
        ASSERT_EQ(receiver.responses.size(), 1u);
        const HttpResponse& r = receiver.responses[0];
        EXPECT_EQ(r.result, c.result);
        EXPECT_EQ(r.data, c.data);
        EXPECT_EQ(r.GetDataError().result, c.dataResult);
        EXPECT_EQ(r.GetErrorType(), c.result == HttpResponseResult::Ok
                                        ? HttpResponseResult::Ok
                                        : HttpResponseResult::HttpError);
    }
}

TEST_F(RequestQueueTest, UnreachableServerIsANetworkErrorAfterTwoAttempts) {
    // Replaces the address that the fixture's world was set up with, so requests queued from here
    // on go to a port that refuses connections.
    ServerClientSettings::SetServerUrlOverride("http://127.0.0.1:" + std::to_string(RefusedPort()) +
                                               "/");
    RecordingReceiver receiver;
    w.manager->HttpRequest({HttpRequestType::Login, "{}", &receiver});
    ASSERT_TRUE(w.Drain());
    ASSERT_EQ(receiver.responses.size(), 1u);
    // With no HTTP status at all the failure is a NetworkError; HttpError is kept for a server
    // that answered with an error status.
    EXPECT_EQ(receiver.responses[0].result, HttpResponseResult::NetworkError);
    EXPECT_EQ(receiver.responses[0].GetErrorType(), HttpResponseResult::NetworkError);
    EXPECT_TRUE(receiver.responses[0].data.empty());
}

TEST_F(RequestQueueTest, OfflineDeviceReportsNetworkErrorWhateverTheTransferSaid) {
    server.Answer(500, "");
    w.network->Set(NetworkReachability::NotReachable);
    RecordingReceiver receiver;
    w.manager->HttpRequest({HttpRequestType::Login, "{}", &receiver});
    ASSERT_TRUE(w.Drain());
    ASSERT_EQ(receiver.responses.size(), 1u);
    // The stored result keeps what the transfer reported. Only GetErrorType() takes the device's
    // reachability into account and lets it override that.
    EXPECT_EQ(receiver.responses[0].result, HttpResponseResult::HttpError);
    EXPECT_EQ(receiver.responses[0].GetErrorType(), HttpResponseResult::NetworkError);
    // Even an answer that went through: the device says it is offline.
    HttpResponse ok;
    // This response never went through the queue, so its NetworkError comes from the device state
    // when GetErrorType() is called.
    ok.result = HttpResponseResult::Ok;
    EXPECT_EQ(ok.GetErrorType(), HttpResponseResult::NetworkError);
}

TEST_F(RequestQueueTest, SlowAnswerTimesOutAndIsTriedOnceMore) {
    w.manager->timeout = 0.3f;
    // The first attempt stalls past the time-out; the second is answered.
    server.SetScript([this](const SeenRequest&, httplib::Response& res) {
        // The count already includes the request being handled: it is 1 during the first attempt
        // and 2 during the second, which skips the hold.
        if (server.SeenCount() == 1)
            server.HoldUntilReleased();
        res.set_content(R"({"result":0})", "application/json");
    });
    RecordingReceiver receiver;
    w.manager->HttpRequest({HttpRequestType::Login, "{}", &receiver});
    w.app.StepFrame();
    // The frame loop goes on while the request is out.
    EXPECT_TRUE(w.manager->IsRequestServed());
    ASSERT_TRUE(w.Drain());
    EXPECT_EQ(server.SeenCount(), 2);
    ASSERT_EQ(receiver.responses.size(), 1u);
    EXPECT_EQ(receiver.responses[0].result, HttpResponseResult::Ok);

    // Stalling every time: two time-outs, then a network error.
    server.SetScript(
        [this](const SeenRequest&, httplib::Response&) { server.HoldUntilReleased(); });
    w.manager->HttpRequest({HttpRequestType::Login, "{}", &receiver});
    ASSERT_TRUE(w.Drain());
    // Counts are not reset between the two halves: two attempts from the first request and two
    // from this one make 4. The receiver is reused as well, hence responses[1].
    EXPECT_EQ(server.SeenCount(), 4);
    ASSERT_EQ(receiver.responses.size(), 2u);
    EXPECT_EQ(receiver.responses[1].result, HttpResponseResult::NetworkError);
}

TEST_F(RequestQueueTest, RequestWithoutReceiverIsSentAndLogged) {
    LogCapture log;
    bool wasDebug = Log::DebugEnabled();
    // Has to stay on until the queue is drained, because the line checked below includes the
    // response and can only be written once that has arrived.
    Log::SetDebugEnabled(true);
    server.Answer(200, R"({"result":0})");
    w.manager->HttpRequest({HttpRequestType::SetAvatar, R"({"avatar":3})"});
    ASSERT_TRUE(w.Drain());
    Log::SetDebugEnabled(wasDebug);
    EXPECT_EQ(server.SeenCount(), 1);
    EXPECT_TRUE(log.Contains("URL: " + server.BaseUrl() +
                             "velmora.php?t=6 Request: {\"avatar\":3}  Response: {\"result\":0}"));
}

TEST_F(RequestQueueTest, GoneReceiverIsNotCalledAndTheQueueMovesOn) {
    // The receiver is also a component, so it dies with its node. It counts through a pointer to a
    // local because the object is gone by the time the count is read.
    struct Screen : Component, INetworkReciver {
        int* calls;
        explicit Screen(int* c) : calls(c) {}
        void OnMessageReceived(const HttpResponse&) override { ++*calls; }
    };
    int calls = 0;
    Node* screen = w.app.root().AddChild("Screen");
    auto* receiver = screen->AddComponent<Screen>(&calls);
    RecordingReceiver later;
    // The first answer (a kind with no address fails at the next frame's input phase)
    // comes in the very frame whose end takes the screen away: destroyed is gone.
    w.manager->HttpRequest({HttpRequestType::CancelRoom, "", receiver});
    w.manager->HttpRequest({HttpRequestType::Login, "{}", receiver});
    w.manager->HttpRequest({HttpRequestType::GetRanking, "", &later});
    Destroy(screen);
    ASSERT_TRUE(w.Drain());
    EXPECT_EQ(calls, 0);
    // Two of the three requests: CancelRoom has no address and never leaves the client, while
    // Login is sent although its receiver no longer exists.
    EXPECT_EQ(server.SeenCount(), 2);  // still sent
    EXPECT_EQ(later.responses.size(), 1u);
}

TEST_F(RequestQueueTest, KindWithoutAddressFailsWithoutBlockingTheQueue) {
    RecordingReceiver receiver;
    w.manager->HttpRequest({HttpRequestType::CancelRoom, "{}", &receiver});
    w.manager->HttpRequest({HttpRequestType::GetRanking, "", &receiver});
    EXPECT_TRUE(receiver.responses.empty());  // never from inside HttpRequest()
    ASSERT_TRUE(w.Drain());
    ASSERT_EQ(receiver.responses.size(), 2u);
    // The failure keeps its place in the order and is delivered before the answer to the request
    // queued behind it.
    EXPECT_EQ(receiver.responses[0].requestType, HttpRequestType::CancelRoom);
    EXPECT_EQ(receiver.responses[0].result, HttpResponseResult::NetworkError);
    EXPECT_EQ(receiver.responses[1].result, HttpResponseResult::Ok);
    EXPECT_EQ(server.SeenCount(), 1);
}

TEST_F(RequestQueueTest, ReceiverMayQueueTheNextRequestFromItsAnswer) {
    struct Chain : INetworkReciver {
        HttpNetworkManager* manager;
        std::vector<HttpRequestType> got;
        void OnMessageReceived(const HttpResponse& r) override {
            got.push_back(r.requestType);
            // Only the first answer queues a follow-up. Without this condition the answer to
            // GetRankingPosition would queue another request, and the queue would never drain.
            if (r.requestType == HttpRequestType::GetRanking)
                manager->HttpRequest({HttpRequestType::GetRankingPosition, "{}", this});
        }
    } chain;
    chain.manager = w.manager;
    RecordingReceiver other;
    w.manager->HttpRequest({HttpRequestType::GetRanking, "", &chain});
    w.manager->HttpRequest({HttpRequestType::Login, "{}", &other});
    ASSERT_TRUE(w.Drain());
    // The chained request joins the end of the queue, behind the one already waiting.
    auto seen = server.Seen();
    ASSERT_EQ(seen.size(), 3u);
    // The order on the server is t=4 for GetRanking, t=1 for the waiting Login, then t=7 for the
    // chained request.
    EXPECT_EQ(seen[1].t, 1);
    EXPECT_EQ(seen[2].t, 7);
    EXPECT_EQ(chain.got.size(), 2u);
}

}  // namespace
}  // namespace velmora::test
