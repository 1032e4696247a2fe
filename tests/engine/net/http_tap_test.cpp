// The tap on the HTTP client: it sees every answer handed over, and an answer it
// stands in with arrives from its frame on, without the network; a cancelled request
// is never answered.
#include <gtest/gtest.h>

#include "engine/net/HttpClient.h"
#include "engine/scene/World.h"

namespace velmora {
namespace {

class Tap final : public HttpTap {
  public:
    bool standIn = true;
    std::vector<std::string> seen;
    void Answered(const std::string& url, const HttpResult& result) override {
        seen.push_back(url + " " + std::to_string(result.status));
    }
    std::optional<HttpResult> StandIn(const std::string& url, std::int64_t& due) override {
        if (!standIn)
            return std::nullopt;
        due += 3;
        HttpResult r;
        r.outcome = HttpOutcome::Ok;
        r.status = 200;
        r.body = "answer to " + url;
        return r;
    }
};

TEST(HttpTap, StandsInFromItsFrameAndSeesEveryAnswer) {
    World world;
    Tap tap;
    HttpClient::SetTap(&tap);
    {
        HttpClient client;
        std::string body;
        int calls = 0;
        HttpRequestToken a = client.Get("http://127.0.0.1:1/a", {}, {}, [&](const HttpResult& r) {
            ++calls;
            body = r.body;
        });
        HttpRequestToken b =
            client.Post("http://127.0.0.1:1/b", "x", {}, {}, [&](const HttpResult&) { ++calls; });
        b.Cancel();
        for (int f = 0; f < 2; ++f) {
            world.Step(1.0 / 60);
            client.Poll();
        }
        EXPECT_EQ(calls, 0) << "not before its frame";
        for (int f = 0; f < 2; ++f) {
            world.Step(1.0 / 60);
            client.Poll();
        }
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(body, "answer to http://127.0.0.1:1/a");
        EXPECT_EQ(client.InFlight(), 0);
        ASSERT_EQ(tap.seen.size(), 1u) << "the cancelled one is not answered";

        // Not stood in: out on the network (a closed port on loopback), and still seen.
        tap.standIn = false;
        bool failed = false;
        HttpRequestToken c = client.Get(
            "http://127.0.0.1:1/c", {}, {0.5, 0.5},
            [&](const HttpResult& r) { failed = r.outcome == HttpOutcome::NetworkError; });
        for (int i = 0; i < 100 && c.Pending(); ++i) {
            client.Wait(0.05);
            client.Poll();
        }
        EXPECT_TRUE(failed);
        ASSERT_EQ(tap.seen.size(), 2u);
        EXPECT_EQ(tap.seen[1], "http://127.0.0.1:1/c 0");
    }
    HttpClient::SetTap(nullptr);
}

}  // namespace
}  // namespace velmora
