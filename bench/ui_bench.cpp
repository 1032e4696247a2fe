/*
 * Times three parts of the UI on one synthetic screen: gathering the draw list, finding what lies
 * under a point, and whole frames with a pointer going down and up. Each benchmark builds its own
 * World and screen before its loop, so only the repeated work is timed. The event system is looked
 * up once the World exists.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace {

using namespace velmora;

// About a game-room screen: a board of 4 rows of 14 tiles (tile picture, frame, two
// letters), a keyboard of 3 rows of 9 keys in a faded group, a few panels of buttons.
// Roughly 450 nodes, 300 images and 150 texts.
void BuildScreen(World& world) {
    Node* canvas = world.sceneRoot().AddChild("Canvas");
    canvas->rect().SetStretch();
    canvas->AddComponent<Canvas>();
    Node* board = canvas->AddChild("Board");
    board->rect().SetPlaced({0, 0}, {360, 900}, {700, 300});
    for (int r = 0; r < 4; ++r) {
        Node* row = board->AddChild("Row_" + std::to_string(r + 1));
        // Rows step by 70, their own height, so they touch: offsets -40, -110, -180 and -250 in a
        // board 300 high.
        row->rect().SetPlaced({0, 1}, {350, -40.f - 70 * r}, {700, 70});
        for (int s = 0; s < 14; ++s) {
            Node* tile = row->AddChild("Slot_" + std::to_string(s + 1));
            // Tiles 46 wide every 50 units leave a gap of 4; the last of the 14 sits at 675 in a
            // row 700 wide.
            tile->rect().SetPlaced({0, 0.5f}, {25.f + 50 * s, 0}, {46, 66});
            tile->AddComponent<Image>()->picture = "Board/tile";
            Node* frame = tile->AddChild("DetailImage");
            frame->rect().SetStretch();
            auto* fi = frame->AddComponent<Image>();
            fi->picture = "Board/frame";
            // The frame covers the whole tile, so it is left out of raycasts and the tile picture
            // below takes the hit.
            fi->raycastTarget = false;
            for (const char* name : {"Letter", "LetterDetail"}) {
                Node* t = tile->AddChild(name);
                t->rect().SetStretch();
                auto* text = t->AddComponent<Text>();
                text->text = "W";
                text->fontSize = 40;
            }
        }
    }
    Node* keyboard = canvas->AddChild("Keyboard");
    keyboard->rect().SetPlaced({0, 0}, {360, 300}, {700, 300});
    // An alpha other than 1 gives the group's fade something to change in the 27 keys and their
    // letters.
    keyboard->AddComponent<CanvasGroup>()->alpha = 0.8f;
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 9; ++k) {
            // All keys share one name, so they cannot be told apart by it.
            Node* key = keyboard->AddChild("Key");
            key->rect().SetPlaced({0, 0}, {40.f + 76 * k, 50.f + 100 * r}, {70, 90});
            key->AddComponent<Image>();
            key->AddComponent<Button>();
            Node* letter = key->AddChild("Letter");
            letter->rect().SetStretch();
            letter->AddComponent<Text>()->text = "K";
        }
    for (int p = 0; p < 6; ++p) {
        Node* panel = canvas->AddChild("Panel_" + std::to_string(p));
        // All six panels share one rectangle and stay active, so they stack and a point there has
        // several candidates to sort out.
        panel->rect().SetPlaced({0, 0}, {360, 640}, {500, 400});
        panel->AddComponent<CanvasGroup>();
        panel->AddComponent<Image>();
        for (int b = 0; b < 5; ++b) {
            Node* button = panel->AddChild("Button_" + std::to_string(b));
            button->rect().SetPlaced({0.5f, 0}, {0, 40.f + 70 * b}, {300, 60});
            button->AddComponent<Image>();
            button->AddComponent<Button>();
            Node* label = button->AddChild("Text");
            label->rect().SetStretch();
            label->AddComponent<Text>()->text = "Button";
        }
    }
}

void BM_CollectDrawList(benchmark::State& state) {
    World world;
    BuildScreen(world);
    std::vector<DrawItem> items;
    // A first call lets the vector grow to its working size before the timed loop.
    CollectDrawList(world, items);
    for (auto _ : state) {
        CollectDrawList(world, items);
        benchmark::DoNotOptimize(items.data());
    }
    state.counters["items"] = static_cast<double>(items.size());
}
BENCHMARK(BM_CollectDrawList);

void BM_Raycast(benchmark::State& state) {
    World world;
    BuildScreen(world);
    EventSystem* es = EventSystem::Current();
    // The points differ in what lies under them: the board's height, the middle of the stacked
    // panels, the keyboard's right side, and a spot near the corner. They are taken in turn, so
    // the reported time is the mean of the four.
    Vec2 points[] = {{100, 900}, {360, 640}, {600, 200}, {10, 10}};
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(es->Raycast(points[i++ % 4]));
    }
}
BENCHMARK(BM_Raycast);

// A tap through the whole frame loop: event system, buttons' transitions, drawing.
void BM_FrameWithTap(benchmark::State& state) {
    World world;
    BuildScreen(world);
    DrawCounter counter;
    // Uses both the world and the counter, so it is declared after them and destroyed before them.
    UiRenderer renderer(world, counter);
    EventSystem* es = EventSystem::Current();
    bool down = false;
    for (auto _ : state) {
        // Press and release alternate, so a full tap takes two iterations and the reported time is
        // for half a tap. Both use the same point; with rects placed by their centres, a panel
        // starts at y 440 and Button_3 covers 660 to 720, so 680 falls on that button.
        if (down) {
            es->PointerUp({360, 680});
        } else {
            es->PointerDown({360, 680});
        }
        down = !down;
        world.Step(1.0 / 60);
    }
    state.counters["quads"] = static_cast<double>(counter.quads);
}
BENCHMARK(BM_FrameWithTap);

}  // namespace
