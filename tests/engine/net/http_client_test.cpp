#include "engine/net/HttpClient.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "support/Loopback.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;

// A small HTTP server on an ephemeral loopback port, serving on its own thread.
class LoopbackServer {
  public:
    LoopbackServer() {
        server_.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("X-Greeting", "hi");
            res.set_content("hello", "text/plain");
        });
        server_.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_header("X-Seen-Type", req.get_header_value("Content-Type"));
            res.set_content(req.body, "application/octet-stream");
        });
        server_.Post("/fail", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("{\"result\":-1}", "application/json");
        });
        // Answers only when the test lets it (or the server stops), so the client's
        // time-out decides, not a race with the server.
        server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex_);
            released_.wait_for(lock, 10s, [this] { return stopping_; });
            res.set_content("late", "text/plain");
        });
        // Held until the test opens the gate; then every waiting request answers at once.
        server_.Get("/held", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex_);
            ++arrived_;
            arrivedChanged_.notify_all();
            released_.wait_for(lock, 10s, [this] { return gateOpen_ || stopping_; });
            res.set_content("held", "text/plain");
        });
        // "/sized/N": N bytes with their length announced; "/chunked/N": N bytes in
        // chunks, the length never announced.
        server_.Get(R"(/sized/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(std::string(std::stoul(req.matches[1]), 'x'), "text/plain");
        });
        server_.Get(R"(/chunked/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            const size_t total = std::stoul(req.matches[1]);
            res.set_chunked_content_provider(
                "text/plain", [total, sent = size_t{0}](size_t, httplib::DataSink& sink) mutable {
                    const std::string chunk(std::min<size_t>(4096, total - sent), 'y');
                    sent += chunk.size();
                    if (!chunk.empty())
                        sink.write(chunk.data(), chunk.size());
                    if (sent == total)
                        sink.done();
                    return true;
                });
        });
        // Runs after the answer has been written to the socket.
        server_.set_logger([this](const httplib::Request& req, const httplib::Response&) {
            std::lock_guard lock(mutex_);
            if (req.path == "/held")
                ++answered_;
            arrivedChanged_.notify_all();
        });
        // Keep-alive connections each hold a worker; give the many-requests test room.
        server_.new_task_queue = [] { return new httplib::ThreadPool(64); };
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() before the loop runs would be lost.
        while (!server_.is_running())
            std::this_thread::yield();
    }
    ~LoopbackServer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        released_.notify_all();
        server_.stop();
        thread_.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    int Arrived() {
        std::lock_guard lock(mutex_);
        return arrived_;
    }
    void OpenGate() {
        {
            std::lock_guard lock(mutex_);
            gateOpen_ = true;
        }
        released_.notify_all();
    }
    // True once `count` held answers have gone out.
    bool WaitAnswered(int count) {
        std::unique_lock lock(mutex_);
        return arrivedChanged_.wait_for(lock, 5s, [&] { return answered_ >= count; });
    }

  private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable released_, arrivedChanged_;
    int arrived_ = 0, answered_ = 0;
    bool gateOpen_ = false, stopping_ = false;
};

bool PollUntil(HttpClient& client, const std::function<bool()>& done,
               std::chrono::milliseconds limit = 5000ms) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        client.Poll();
        // Waits on the sockets, not on a clock: returns as soon as a transfer moves.
        client.Wait(0.05);
    }
    return true;
}

class HttpClientTest : public ::testing::Test {
  protected:
    LoopbackServer server;
    HttpClient client;
};

TEST_F(HttpClientTest, GetAndPostRoundTrip) {
    std::optional<HttpResult> got, posted;
    auto a = client.Get(server.Url("/hello"), {}, {}, [&](const HttpResult& r) { got = r; });
    // Binary body with a zero byte inside must arrive whole.
    std::string body("{\"a\":1}\0x", 9);
    auto b = client.Post(server.Url("/echo"), body, {{"Content-Type", "application/json"}}, {},
                         [&](const HttpResult& r) { posted = r; });
    ASSERT_TRUE(PollUntil(client, [&] { return got && posted; }));

    EXPECT_EQ(got->outcome, HttpOutcome::Ok);
    EXPECT_EQ(got->status, 200);
    EXPECT_EQ(got->body, "hello");
    EXPECT_EQ(got->Header("x-greeting"), "hi");

    EXPECT_EQ(posted->outcome, HttpOutcome::Ok);
    EXPECT_EQ(posted->body, body);
    EXPECT_EQ(posted->Header("X-Seen-Type"), "application/json");
    EXPECT_FALSE(a.Pending());
    EXPECT_EQ(client.InFlight(), 0);
}

TEST_F(HttpClientTest, ServerErrorIsHttpErrorWithItsCode) {
    std::optional<HttpResult> r;
    auto t = client.Post(server.Url("/fail"), "x", {}, {}, [&](const HttpResult& x) { r = x; });
    ASSERT_TRUE(PollUntil(client, [&] { return r.has_value(); }));
    EXPECT_EQ(r->outcome, HttpOutcome::HttpError);
    EXPECT_EQ(r->status, 500);

    std::optional<HttpResult> missing;
    auto u =
        client.Get(server.Url("/nothing-here"), {}, {}, [&](const HttpResult& x) { missing = x; });
    ASSERT_TRUE(PollUntil(client, [&] { return missing.has_value(); }));
    EXPECT_EQ(missing->outcome, HttpOutcome::HttpError);
    EXPECT_EQ(missing->status, 404);
}

TEST_F(HttpClientTest, RefusedPortAndTimeOutAreNetworkErrors) {
    std::optional<HttpResult> refused, slow;
    auto a = client.Get("http://127.0.0.1:" + std::to_string(test::RefusedPort()) + "/", {}, {},
                        [&](const HttpResult& r) { refused = r; });
    auto b =
        client.Get(server.Url("/slow"), {}, {1.0, 0.3}, [&](const HttpResult& r) { slow = r; });
    ASSERT_TRUE(PollUntil(client, [&] { return refused && slow; }));

    EXPECT_EQ(refused->outcome, HttpOutcome::NetworkError);
    EXPECT_EQ(refused->status, 0);
    EXPECT_FALSE(refused->timedOut);
    EXPECT_FALSE(refused->error.empty());

    EXPECT_EQ(slow->outcome, HttpOutcome::NetworkError);
    EXPECT_TRUE(slow->timedOut);
    EXPECT_TRUE(slow->body.empty());
}

// A server that answers without end must not grow the game's memory: an answer over
// the request's cap is a network error with no body, announced length or not.
TEST_F(HttpClientTest, AnAnswerOverTheCapIsAnErrorNotABody) {
    struct Case {
        std::string path;
        size_t cap;
        bool accepted;
    } cases[] = {
        {"/sized/1048576", kDefaultMaxAnswerBytes, true},  // 1 MiB exactly: the default cap
        {"/sized/1048577", kDefaultMaxAnswerBytes, false},
        {"/chunked/3000000", kDefaultMaxAnswerBytes, false},
        {"/sized/100", 100, true},
        {"/sized/101", 100, false},
        {"/chunked/10000", 10000, true},
        {"/chunked/10001", 10000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " cap " + std::to_string(c.cap));
        std::optional<HttpResult> r;
        auto t = client.Get(
            server.Url(c.path), {}, {}, [&](const HttpResult& x) { r = x; }, c.cap);
        ASSERT_TRUE(PollUntil(client, [&] { return r.has_value(); }));
        if (c.accepted) {
            EXPECT_EQ(r->outcome, HttpOutcome::Ok) << r->error;
            EXPECT_FALSE(r->tooLarge);
            EXPECT_EQ(r->body.size(), std::stoul(c.path.substr(c.path.rfind('/') + 1)));
        } else {
            EXPECT_EQ(r->outcome, HttpOutcome::NetworkError);
            EXPECT_TRUE(r->tooLarge);
            EXPECT_FALSE(r->timedOut);
            EXPECT_TRUE(r->body.empty());
            EXPECT_NE(r->error.find(std::to_string(c.cap)), std::string::npos) << r->error;
        }
    }
    // A POST has the same cap, and the client serves the next request as usual.
    std::optional<HttpResult> echoed, after;
    auto p = client.Post(
        server.Url("/echo"), std::string(5000, 'z'), {}, {},
        [&](const HttpResult& x) { echoed = x; }, 4999);
    auto q = client.Get(server.Url("/hello"), {}, {}, [&](const HttpResult& x) { after = x; });
    ASSERT_TRUE(PollUntil(client, [&] { return echoed && after; }));
    EXPECT_TRUE(echoed->tooLarge);
    EXPECT_EQ(after->body, "hello");
}

TEST_F(HttpClientTest, CancelledOrDroppedTokenNeverCallsBack) {
    int calls = 0;
    std::optional<HttpResult> witness;
    auto cancelled = client.Get(server.Url("/hello"), {}, {}, [&](const HttpResult&) { ++calls; });
    {
        // The owner goes away before its answer arrives.
        auto dropped =
            client.Get(server.Url("/hello"), {}, {}, [&](const HttpResult&) { ++calls; });
    }
    auto kept = client.Get(server.Url("/hello"), {}, {}, [&](const HttpResult& r) { witness = r; });
    client.Poll();
    cancelled.Cancel();
    EXPECT_FALSE(cancelled.Pending());
    ASSERT_TRUE(PollUntil(client, [&] { return witness.has_value(); }));
    // Give the cancelled ones every chance to complete as well.
    PollUntil(
        client, [] { return false; }, 200ms);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(client.InFlight(), 0);
}

// Both answers are made to land in the same Poll: the first callback then cancels a
// transfer that has finished but not been called back yet. Each callback cancels the
// other, so whichever curl reports first wins and exactly one of them runs; the test
// used to assume the first request always finished first, which a loaded machine
// does not promise.
TEST_F(HttpClientTest, CallbackMayCancelAnotherFinishedRequestOrStartANewOne) {
    int calls = 0;
    bool chained = false;
    HttpRequestToken first, second, third;
    auto onAnswer = [&](HttpRequestToken& other) {
        return [&](const HttpResult&) {
            ++calls;
            other.Cancel();
            if (!third.Pending())
                third = client.Get(server.Url("/hello"), {}, {},
                                   [&](const HttpResult&) { chained = true; });
        };
    };
    first = client.Get(server.Url("/held"), {}, {}, onAnswer(second));
    second = client.Get(server.Url("/held"), {}, {}, onAnswer(first));
    ASSERT_TRUE(PollUntil(client, [&] { return server.Arrived() == 2; }));
    EXPECT_EQ(calls, 0);
    server.OpenGate();
    ASSERT_TRUE(server.WaitAnswered(2));
    ASSERT_TRUE(PollUntil(client, [&] { return chained; }));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(first.Pending());
    EXPECT_FALSE(second.Pending());
    EXPECT_EQ(client.InFlight(), 0);
}

TEST_F(HttpClientTest, ManyRequestsInFlightAllComplete) {
    constexpr int kCount = 24;
    std::vector<HttpRequestToken> tokens;
    std::vector<std::string> bodies(kCount);
    int done = 0;
    for (int i = 0; i < kCount; ++i) {
        tokens.push_back(client.Post(server.Url("/echo"), "n" + std::to_string(i), {}, {},
                                     [&, i](const HttpResult& r) {
                                         bodies[i] = r.body;
                                         ++done;
                                     }));
    }
    EXPECT_EQ(client.InFlight(), kCount);
    ASSERT_TRUE(PollUntil(client, [&] { return done == kCount; }));
    for (int i = 0; i < kCount; ++i)
        EXPECT_EQ(bodies[i], "n" + std::to_string(i));
}

TEST(HttpClientLifetime, DestroyingTheClientDropsTransfersSilently) {
    LoopbackServer server;
    int calls = 0;
    HttpRequestToken token;
    {
        HttpClient client;
        token = client.Get(server.Url("/slow"), {}, {}, [&](const HttpResult&) { ++calls; });
        client.Poll();
    }
    EXPECT_EQ(calls, 0);
    token.Cancel();  // safe after the client is gone
}

}  // namespace
}  // namespace velmora
