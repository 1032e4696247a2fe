// One frame of the ranking while the player drags its list: 10 rows against 100 rows
// (the most the panel shows), through the whole headless frame loop with drawing.
//   taskset -c 2 build/bench/ranking_scroll_bench
#include <benchmark/benchmark.h>

#include <string>

#include "engine/io/Files.h"
#include "engine/io/Settings.h"
#include "engine/platform/DeviceLanguage.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ScrollRect.h"
#include "game/localization/LanguageController.h"
#include "game/menus/Menus.h"
#include "game/menus/Ranking.h"
#include "game/player_state/UserPreferences.h"
#include "game/server_client/ServerClientSettings.h"
#include "support/Loopback.h"
#include "support/TestApp.h"

namespace {

using namespace velmora;

// Builds the JSON text of a ranking answer with the given number of rows. Scores fall by 997 a
// row, from 1000000 for row 0 to 901297 for row 99, so they arrive already sorted and without
// ties. Gender alternates between 1 and 2, and avatars repeat after twelve rows.
std::string List(int rows) {
    std::string list = R"({"scores":[)";
    for (int i = 0; i < rows; ++i)
        list += std::string(i ? "," : "") + R"({"name":"PLAYER_)" + std::to_string(i) +
                R"(","score":)" + std::to_string(1000000 - i * 997) + R"(,"gender":)" +
                std::to_string(1 + i % 2) + R"(,"avatar":)" + std::to_string(i % 12) + "}";
    return list + "]}";
}

void BM_RankingFrameWhileScrolling(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    test::TempDir dir;
    PersistentData::SetPath(dir.path());
    Settings::UseMemoryOnly(true);
    SetDeviceLanguageOverride("en");
    LanguageController::ResetForTests();
    // Nothing listens there: the panel's own requests fail quietly once it has rows.
    ServerClientSettings::SetServerUrlOverride(
        "http://127.0.0.1:" + std::to_string(test::RefusedPort()) + "/");
    {
        // The inner block destroys the world, and the panel in it, before the overrides below are
        // taken back.
        World world;
        world.persistentRoot()
            .AddChild("Utilities")
            ->AddComponent<UserPreferences>(UserPreferences::Config{dir.path(), {}, {}});
        Node* screen = world.sceneRoot().AddChild("Screen");
        screen->rect().SetPlaced({0, 0}, {360, 640}, {720, 1280});
        screen->AddComponent<Canvas>();
        screen->AddComponent<GraphicRaycaster>();
        UI_Ranking* ranking = Menus::OpenRanking(*screen);
        HttpResponse list;
        list.result = HttpResponseResult::Ok;
        list.requestType = HttpRequestType::GetRanking;
        list.data = List(rows);
        // Copied for its Ok result; the type and the data are then replaced.
        HttpResponse position = list;
        position.requestType = HttpRequestType::GetRankingPosition;
        position.data = R"({"pos":"3"})";
        // Both answers are handed straight to the panel, so its rows do not depend on a network
        // reply.
        ranking->OnMessageReceived(list);
        ranking->OnMessageReceived(position);
        ranking->isHiding = true;  // the real answers that follow are not wanted here

        // Stands in for a real drawing backend: the renderer ties it to the world, and its totals
        // are read after the loop.
        DrawCounter counter;
        UiRenderer renderer(world, counter);
        // One second of untimed frames lets the panel build and settle before the drag begins.
        for (int i = 0; i < 60; ++i)
            world.Step(1.0 / 60);
        EventSystem* es = EventSystem::Current();
        const Vec2 start = screen->Find("UI_Ranking/Card/List")->WorldCenter();
        // The press gets a frame of its own, so the first timed move already belongs to a drag.
        es->PointerDown(start);
        world.Step(1.0 / 60);
        int frame = 0;
        for (auto _ : state) {
            // Up and down over two seconds, so the list keeps moving.
            const float phase = static_cast<float>(frame++ % 120) / 60.f;
            // A triangle wave: frame 30 gives 350, frame 60 the peak of 700, frame 90 is back at
            // 350, and frame 120 starts again from 0. The pointer moves about 11.7 units a frame
            // and does not jump at the wrap.
            const float dy = phase < 1 ? phase * 700 : (2 - phase) * 700;
            es->PointerMove(start + Vec2{0, dy});
            world.Step(1.0 / 60);
        }
        es->PointerUp(start);
        state.counters["quads"] = static_cast<double>(counter.quads);
        state.counters["texts"] = static_cast<double>(counter.texts);
    }
    // These settings were changed through static calls and would otherwise carry over into the
    // next run in the same process, such as the 100-row one after the 10-row one.
    ServerClientSettings::SetServerUrlOverride(std::nullopt);
    Settings::UseMemoryOnly(false);
    LanguageController::ResetForTests();
}
BENCHMARK(BM_RankingFrameWhileScrolling)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
