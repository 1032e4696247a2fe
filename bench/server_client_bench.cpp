// The server client's own costs: building a progress save (hash included), reading a
// login reply, and one request through the queue to a loopback server and back.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <thread>

#include "engine/backend/headless/HeadlessApp.h"
#include "game/player_state/PlayerData.h"
#include "game/server_client/HttpNetworkManager.h"
#include "game/server_client/NetworkMessages.h"
#include "game/server_client/ServerClientSettings.h"

namespace velmora {
namespace {

void BM_SaveProgressBody(benchmark::State& state) {
    PlayerData player;
    player.userId = "109876543210987654321";
    player.currentWorld = 12;
    player.currentLevel = 17;
    player.money = 123456;
    for (auto _ : state) {
        auto body = MakeSaveProgress(player, false, {2026, 3, 14, 15, 9, 26}, "Vm4rQ7zeK");
        benchmark::DoNotOptimize(ToGeneralJson(body));
    }
}
BENCHMARK(BM_SaveProgressBody);

void BM_LoginReplyRead(benchmark::State& state) {
    HttpResponse reply;
    reply.result = HttpResponseResult::Ok;
    reply.data =
        R"({"result":0,"err_code":0,"facebook_id":"","name":"Marta","score":1500,"gender":2,)"
        R"("avatar":6,"world":4,"level":9,"transitions":2,"device_id":"",)"
        R"("date":"2026-04-01 12:00:00","version":1})";
    for (auto _ : state) {
        benchmark::DoNotOptimize(reply.GetDataError());
        benchmark::DoNotOptimize(JsonDecoder::FromJson<NetworkUserPreferences>(reply.data));
    }
}
BENCHMARK(BM_LoginReplyRead);

struct Counter : INetworkReciver {
    int answers = 0;
    void OnMessageReceived(const HttpResponse&) override { ++answers; }
};

// Queue, send, poll between frames, deliver: one request at a time over keep-alive.
void BM_RequestRoundTrip(benchmark::State& state) {
    httplib::Server server;
    server.Post(R"(/.*)", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"result":0,"err_code":0})", "application/json");
    });
    // Without it, Nagle on the answer's two writes adds a delayed-ACK wait to each trip.
    server.set_tcp_nodelay(true);
    int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::yield();

    HeadlessApp app;
    ServerClientSettings::SetServerUrlOverride("http://127.0.0.1:" + std::to_string(port) + "/");
    auto* manager = HttpNetworkManager::Instance();
    Counter counter;
    for (auto _ : state) {
        int before = counter.answers;
        manager->HttpRequest({HttpRequestType::Login, R"({"google_id":"1","ios":0})", &counter});
        while (counter.answers == before) {
            app.StepFrame();
            if (counter.answers == before)
                manager->WaitForNetwork(0.01);
        }
    }
    ServerClientSettings::SetServerUrlOverride(std::nullopt);
    server.stop();
    thread.join();
}
BENCHMARK(BM_RequestRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmora
