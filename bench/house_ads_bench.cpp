// What a menu pays on the main loop when a placement opens: reading the stored ad
// (status file and picture check) and, at the first visit after an answer, promoting it.
#include <benchmark/benchmark.h>

#include "engine/formats/Png.h"
#include "engine/io/Files.h"
#include "engine/io/Resources.h"
#include "game/house_ads/AdsCaching.h"
#include "support/TestApp.h"

using namespace velmora;
using namespace velmora::QuilloryAdsManager;

namespace {

std::string Picture() {
    return Files::ReadAll(Resources::Root() / "server/ads/campaigns/lantern_letters_portrait.png")
        .value_or("");
}

HouseAdResponseDTO Answer() {
    HouseAdResponseDTO r;
    r.adId = 1;
    r.adType = 2;
    r.url = "http://127.0.0.1/ads/pictures/lantern_letters_start.png";
    r.clickUrl = "https://velmora.example/games";
    r.buttonText = "Play now";
    r.buttonColor = "#ff8806";
    return r;
}

void BM_GetCachedAdShown(benchmark::State& state) {
    test::TempDir dir;
    AdsCaching cache(dir.path(), 30, "en");
    HouseAdRequestDTO request;
    request.placement = 3;
    cache.CacheAd(request, Answer(), Picture(), "");
    cache.GetCachedAd(3);
    for (auto _ : state)
        benchmark::DoNotOptimize(cache.GetCachedAd(3));
}
BENCHMARK(BM_GetCachedAdShown)->Unit(benchmark::kMicrosecond);

// Store a new answer, then the visit that promotes it.
void BM_CacheAndPromote(benchmark::State& state) {
    test::TempDir dir;
    AdsCaching cache(dir.path(), 30, "en");
    HouseAdRequestDTO request;
    request.placement = 3;
    const std::string picture = Picture();
    for (auto _ : state) {
        cache.CacheAd(request, Answer(), picture, "");
        benchmark::DoNotOptimize(cache.GetCachedAd(3));
    }
}
BENCHMARK(BM_CacheAndPromote)->Unit(benchmark::kMicrosecond);

void BM_CheckPng(benchmark::State& state) {
    const std::string picture = Picture();
    for (auto _ : state)
        benchmark::DoNotOptimize(CheckPng(picture));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * picture.size()));
}
BENCHMARK(BM_CheckPng)->Unit(benchmark::kMicrosecond);

}  // namespace
