/*
 * Builds one fixed game-room scene and times it in up to three ways: a world step that ends in a
 * counting sink, the collecting of the draw list alone, and, when SDL is built in, a step drawn in
 * software. Each benchmark makes its own World, fills it through BuildGameRoom and steps it once
 * before timing, so first-frame work stays out of the loop. Nothing in the scene is changed
 * between timed frames. The text measurer and picture sizes are installed through static setters
 * and must be cleared before the local objects behind them go away.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"

#ifdef VELMORA_HAS_SDL
#include "engine/backend/sdl/Fonts.h"
#include "engine/backend/sdl/Offscreen.h"
#include "engine/backend/sdl/Pictures.h"
#include "engine/backend/sdl/Renderer.h"
#endif

// The cost of one frame of a game-room-sized screen: 600 nodes, 175 quads and 169
// texts. The counting sink measures what the engine spends (walk, layout, the draw
// list) without a GPU; the software frame shows what drawing all of it costs on a
// CPU at the full 720 × 1280, for information.
namespace {

using namespace velmora;

// Totals that BuildGameRoom fills the scene up to; kNodes includes the canvas but not the scene
// root above it.
constexpr int kNodes = 600, kQuads = 175, kTexts = 169;

// Shorthand for making placed nodes. It counts what it makes, and BuildGameRoom uses that count to
// reach kNodes, so a node added around it, as the canvas is, has to be allowed for by hand.
struct Screen {
    int nodes = 0;
    Node* Add(Node* parent, std::string name, Vec2 centre, Vec2 size) {
        ++nodes;
        Node* n = parent->AddChild(std::move(name));
        // Centres are measured from the parent's {0, 0} anchor, not from its middle: a letter at
        // {23, 31} sits in the centre of its 46 × 62 tile.
        n->rect().SetPlaced({0, 0}, centre, size);
        return n;
    }
    Image* Img(Node* parent, std::string name, Vec2 centre, Vec2 size, std::string picture) {
        auto* i = Add(parent, std::move(name), centre, size)->AddComponent<Image>();
        i->picture = std::move(picture);
        return i;
    }
    Text* Txt(Node* parent, std::string name, Vec2 centre, Vec2 size, std::string text,
              float fontSize) {
        auto* t = Add(parent, std::move(name), centre, size)->AddComponent<Text>();
        t->text = std::move(text);
        t->fontSize = fontSize;
        t->alignment = TextAnchor::MiddleCenter;
        return t;
    }
};

// Board of 4 × 14 tiles with letters, a keyboard in a grid, a wheel of 24 turned
// fields, four seats, the bottom panel and a column of notifications.
void BuildGameRoom(World& world) {
    Screen s;
    Node* canvas = world.sceneRoot().AddChild("Canvas");
    canvas->rect().SetStretch();
    canvas->AddComponent<Canvas>();
    s.Img(canvas, "Backdrop", {360, 640}, {720, 1280}, "UI/Backdrop");

    Node* board = s.Add(canvas, "Board", {360, 1050}, {700, 280});
    for (int r = 0; r < 4; ++r) {
        // Row centres run 245, 175, 105, 35, so the first row is the top one and the four fill the
        // board's height of 280.
        Node* row = s.Add(board, "Row_" + std::to_string(r + 1), {350, 245.f - 70 * r}, {700, 70});
        for (int c = 0; c < 14; ++c) {
            Image* tile = s.Img(row, "Slot_" + std::to_string(c + 1), {25.f + 50 * c, 35}, {46, 62},
                                "Board/tile");
            // Letters run on from row to row and wrap after Z: row 1, column 12 is tile 26 and
            // shows A again.
            s.Txt(tile->node(), "Letter", {23, 31}, {46, 62},
                  std::string(1, static_cast<char>('A' + (r * 14 + c) % 26)), 40);
        }
    }

    Node* keys = s.Add(canvas, "ConsonantsKeyboard", {360, 180}, {700, 300});
    auto* grid = keys->AddComponent<GridLayoutGroup>();
    // The keys are all added at {0, 0} because the grid places them. Nine columns take 678 of the
    // 700 units and three rows 286 of the 300, so all 27 fit.
    grid->cellSize = {70, 90};
    grid->spacing = {6, 8};
    keys->AddComponent<CanvasGroup>()->alpha = 0.9f;
    for (int k = 0; k < 27; ++k) {
        Image* key = s.Img(keys, "Key_" + std::to_string(k), {0, 0}, {70, 90}, "Board/slot");
        key->node()->AddComponent<Button>();
        s.Txt(key->node(), "Letter", {35, 45}, {70, 90},
              std::string(1, static_cast<char>('B' + k % 24)), 36);
    }

    const char* fields[] = {"Wheel/Cash100",  "Wheel/Cash250",  "Wheel/Cash500", "Wheel/Cash1000",
                            "Wheel/Bankrupt", "Wheel/LoseTurn", "Wheel/Hint",    "Wheel/Cash2000"};
    Node* wheel = s.Add(canvas, "UI_Wheel", {360, 640}, {520, 520});
    for (int p = 0; p < 24; ++p) {
        Node* piece = s.Add(wheel, "Piece_" + std::to_string(p), {260, 260}, {0, 0});
        // Each piece is a node of no size at the wheel's centre, and turning it carries its
        // picture and amount round with it. The picture is 260 high and centred 130 up, so it
        // reaches from the hub to the rim; 24 steps of 15 degrees close the circle.
        piece->rect().rotationZ = 15.f * p;
        Image* img = s.Img(piece, "Image", {0, 130}, {68, 260}, fields[p % 8]);
        img->raycastTarget = false;
        s.Txt(piece, "Amount", {0, 200}, {60, 30}, std::to_string(100 * (p + 1)), 20);
    }
    s.Img(wheel, "Rim", {260, 260}, {520, 520}, "Wheel/rim");
    s.Img(wheel, "Hub", {260, 260}, {90, 90}, "Wheel/hub");
    s.Img(wheel, "Pointer", {260, 520}, {40, 60}, "Wheel/pointer");

    for (int seat = 0; seat < 4; ++seat) {
        Node* n =
            s.Add(canvas, "Seat_" + std::to_string(seat), {90.f + 180 * seat, 1240}, {170, 70});
        s.Img(n, "Frame", {85, 35}, {170, 70}, "Board/frame_gold");
        s.Img(n, "Avatar", {30, 35}, {56, 56}, {});
        s.Img(n, "MoneyBack", {110, 20}, {100, 26}, {});
        s.Txt(n, "Name", {110, 52}, {110, 24}, "Player " + std::to_string(seat + 1), 18);
        s.Txt(n, "Money", {110, 20}, {100, 26}, "12 300 zł", 18);
    }

    Node* panel = s.Add(canvas, "BottomPanel", {360, 380}, {700, 80});
    // This group places the four buttons, which is why they too are added at {0, 0}.
    auto* row = panel->AddComponent<HorizontalLayoutGroup>();
    row->spacing = 10;
    for (const char* b : {"SpinButton", "VowelButton", "SolveButton", "PassButton"}) {
        Image* btn = s.Img(panel, b, {0, 0}, {160, 70}, {});
        btn->node()->AddComponent<Button>();
        s.Txt(btn->node(), "Text", {80, 35}, {160, 70}, b, 22);
    }
    Image* bar = s.Img(canvas, "MessageBar", {360, 460}, {700, 50}, {});
    s.Txt(bar->node(), "Title", {200, 25}, {380, 40}, "Spin the wheel!", 24);
    s.Txt(bar->node(), "Prize", {560, 25}, {260, 40}, "2 500 zł", 24);
    s.Img(canvas, "HintButton", {660, 460}, {60, 60}, "Wheel/Hint");
    s.Txt(canvas, "Timer", {60, 460}, {80, 40}, "0:30", 24);

    // The rest of the quads and texts: a column of notifications.
    int quads = 1 + 56 + 27 + 24 + 3 + 12 + 4 + 1 + 1;
    // Both sums are kept by hand and come to 129 quads and 122 texts. A picture or label added
    // above must be added here too, or the scene no longer matches kQuads and kTexts.
    int texts = 56 + 27 + 24 + 8 + 4 + 2 + 1;
    Node* list = s.Add(canvas, "Notifications", {360, 640}, {300, 1200});
    list->AddComponent<VerticalLayoutGroup>()->spacing = 2;
    // Runs 47 times: 46 quads and 47 texts are still to come, so the last item has a text and no
    // image.
    for (int i = 0; quads < kQuads || texts < kTexts; ++i) {
        Node* item = s.Add(list, "Item_" + std::to_string(i), {0, 0}, {300, 24});
        if (quads < kQuads) {
            item->AddComponent<Image>()->color = Color{0.2f, 0.1f, 0.4f, 0.6f};
            ++quads;
        }
        if (texts < kTexts) {
            s.Txt(item, "Text", {150, 12}, {300, 24}, "Anna guessed N ×3", 16);
            ++texts;
        }
    }
    // Hidden panels and holders: nodes that are walked past but draw nothing.
    Node* hidden = s.Add(canvas, "Panels", {360, 640}, {720, 1280});
    // Stops at 599 because the canvas, made without Screen, is the 600th node.
    while (s.nodes < kNodes - 1)
        s.Add(hidden, "Holder_" + std::to_string(s.nodes), {0, 0}, {10, 10});
}

struct Counting : DrawListSink {
    DrawCounter counter;
    void Submit(const std::vector<DrawItem>& items) override { counter.Submit(items); }
};

// One frame through the world: traversal, layout groups, draw list, a counting sink.
void BM_GameRoomFrameCounted(benchmark::State& state) {
    World world;
    BuildGameRoom(world);
#ifdef VELMORA_HAS_SDL
    FontLibrary fonts;
    SdlTextMeasurer measurer(fonts);
    // With SDL the texts are measured with real fonts, so timings from builds with and without it
    // are not directly comparable.
    TextMeasurer::Set(&measurer);
#endif
    Counting sink;
    UiRenderer renderer(world, sink);
    world.Step(1.0 / 60);
    for (auto _ : state)
        world.Step(1.0 / 60);
    state.counters["quads"] = static_cast<double>(sink.counter.quads);
    state.counters["texts"] = static_cast<double>(sink.counter.texts);
    // Reports the constant, not a count of the tree, so it relies on the filling loop in
    // BuildGameRoom.
    state.counters["nodes"] = kNodes;
    // The measurer is a local object, so the static pointer to it must be cleared before the
    // function returns.
    TextMeasurer::Set(nullptr);
}
BENCHMARK(BM_GameRoomFrameCounted)->Unit(benchmark::kMicrosecond);

// The draw list alone.
void BM_GameRoomDrawList(benchmark::State& state) {
    World world;
    BuildGameRoom(world);
    // One step first, so the layout groups have placed their children before the list is
    // collected.
    world.Step(1.0 / 60);
    // Kept outside the loop so its storage can be reused from one pass to the next.
    std::vector<DrawItem> items;
    for (auto _ : state) {
        CollectDrawList(world, items);
        benchmark::DoNotOptimize(items.data());
    }
    state.counters["items"] = static_cast<double>(items.size());
}
BENCHMARK(BM_GameRoomDrawList)->Unit(benchmark::kMicrosecond);

#ifdef VELMORA_HAS_SDL
// The whole frame drawn by the SDL renderer in software at 720 × 1280: the world's
// step, the caches (nothing is made in the loop), batching and the pixels.
void RenderFrames(benchmark::State& state, int width, int height) {
    // The dummy driver needs no display; the final 0 leaves a driver already set in the
    // environment in place.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    World world;
    BuildGameRoom(world);
    FontLibrary fonts;
    PictureLibrary pictures;
    SdlTextMeasurer measurer(fonts);
    TextMeasurer::Set(&measurer);
    PictureSizes::Set(&pictures);
    OffscreenTarget target(width, height);
    SdlRenderer sdl(target.renderer(), fonts, pictures);
    sdl.SetLetterbox(Letterbox::Fit({static_cast<float>(width), static_cast<float>(height)}));
    UiRenderer renderer(world, sdl);
    world.Step(1.0 / 60);
    // Taken after the warm-up step, so the difference reported below covers only textures made in
    // the timed loop; above zero means a cache is missing.
    std::size_t created = sdl.stats().texturesCreated;
    for (auto _ : state)
        world.Step(1.0 / 60);
    state.counters["submissions"] = static_cast<double>(sdl.stats().geometryCalls);
    state.counters["items"] = static_cast<double>(sdl.stats().itemsDrawn);
    state.counters["texturesMadeInLoop"] =
        static_cast<double>(sdl.stats().texturesCreated - created);
    // Both pointers lead to locals of this function and are cleared while those still exist.
    PictureSizes::Set(nullptr);
    TextMeasurer::Set(nullptr);
}
void BM_GameRoomSoftwareFrame720x1280(benchmark::State& state) {
    RenderFrames(state, 720, 1280);
}
BENCHMARK(BM_GameRoomSoftwareFrame720x1280)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
