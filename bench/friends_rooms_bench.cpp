// What the friends lobby's games list costs the server: every open lobby asks for it
// every 1.5 s. One list of N rooms against N room-state answers for the same rooms
// (what a client polling each room would cost), on the SQLite store.
//   taskset -c 2 build/bench/friends_rooms_bench
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "server/FriendsStore.h"
#include "server/Identity.h"
#include "server/NickRules.h"
#include "server/RoomStore.h"
#include "server/Rooms.h"
#include "server/Store.h"

namespace velmora::server {
namespace {

using nlohmann::json;

struct Fixture {
    explicit Fixture(int rooms) {
        dir = std::filesystem::temp_directory_path() /
              ("velmora-friends-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        const std::string url = "sqlite:" + (dir / "bench.db").string();
        accounts = OpenStore(url, 2);
        for (const char* nick : {"Ala", "Bob"})
            accounts->Register(nick == std::string("Ala") ? "1" : "2", nick, NickRules::Key(nick),
                               "2026-01-01 00:00:00");
        friends = OpenFriendsStore(url, 2);
        friends->MakeFriends("1", "2");
        store = OpenRoomStore(url, 2);
        RoomOptions o;
        o.nowMs = [this] { return now; };
        o.questionSource = [](const std::string&) { return Question(-1, "Pizza time", "Food"); };
        service = std::make_unique<RoomService>(*store, identity, o, friends.get());
        // Bob makes the rooms and asks for them.
        const json users = {friends->PersonOfAccount("2")->socialId,
                            friends->PersonOfAccount("1")->socialId};
        for (int i = 0; i < rooms; ++i) {
            now += 60'000;  // not a request sent again: a room of its own each time
            const json r = json::parse(service->Handle(4, Body({{"users", users}}), "").body);
            if (!r.contains("room_id"))
                throw std::runtime_error(r.dump());
            ids.push_back(r["room_id"]);
        }
    }
    ~Fixture() {
        service.reset();
        store.reset();
        friends.reset();
        accounts.reset();
        std::filesystem::remove_all(dir);
    }
    static std::string Body(json body) {
        body["google_id"] = "2";
        body["ios"] = 0;
        return body.dump();
    }

    std::filesystem::path dir;
    TrustingIdentity identity;
    std::unique_ptr<AccountStore> accounts;
    std::unique_ptr<FriendsStore> friends;
    std::unique_ptr<RoomStore> store;
    std::unique_ptr<RoomService> service;
    std::vector<int64_t> ids;
    int64_t now = 1'700'000'000'000;
};

void BM_GamesList(benchmark::State& state) {
    Fixture f(static_cast<int>(state.range(0)));
    const std::string body = Fixture::Body(json::object());
    if (json::parse(f.service->Handle(5, body, "").body)["rooms"].size() != f.ids.size())
        state.SkipWithError("the list does not hold every room");
    for (auto _ : state)
        benchmark::DoNotOptimize(f.service->Handle(5, body, ""));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GamesList)->Arg(1)->Arg(10)->Arg(50);

void BM_RoomStateOfEach(benchmark::State& state) {
    Fixture f(static_cast<int>(state.range(0)));
    std::vector<std::string> bodies;
    for (int64_t id : f.ids)
        bodies.push_back(Fixture::Body({{"room_id", id}}));
    for (auto _ : state)
        for (const std::string& body : bodies)
            benchmark::DoNotOptimize(f.service->Handle(2, body, ""));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RoomStateOfEach)->Arg(1)->Arg(10)->Arg(50);

}  // namespace
}  // namespace velmora::server
