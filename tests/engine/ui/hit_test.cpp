/*
 * Checks which node a touch at a point lands on and, for buttons, whether it then leads to a
 * click. The tests stack boxes over one another and ask Raycast, RaycastAll or HitAt for the
 * result, changing one switch or the order between probes. Two ideas run through them: the node
 * drawn last wins, and being visible, catching touches and reacting to them are separate things
 * with separate switches.
 */
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"
#include "ui_test_util.h"

namespace velmora {
namespace {

using test::Box;

TEST(HitTest, GroupsDecideWhetherTouchesStopAndWhetherButtonsClick) {
    // Parent panel (with a group) > child button (with a group). The child's graphic
    // sits over the parent's at the probe point.
    struct Case {
        const char* name;
        bool parentBlocks, parentInteractable;
        bool childBlocks, childInteractable, childIgnoresParents;
        const char* expectedHit;  // nullptr: nothing
        bool clicks;
    };
    // A flag that is off in the parent counts for the child too, whatever the child's own says, as
    // the second and fourth cases show. The last two repeat those parents with a child that
    // ignores them, and the button works again.
    const Case cases[] = {
        {"all on", true, true, true, true, false, "Button", true},
        {"parent lets touches through", false, true, true, true, false, nullptr, false},
        {"child lets touches through", true, true, false, true, false, "Panel", false},
        {"parent not interactable: hit but no click", true, false, true, true, false, "Button",
         false},
        {"child not interactable", true, true, true, false, false, "Button", false},
        {"child ignores a blocking-off parent", false, true, true, true, true, "Button", true},
        {"child ignores a non-interactable parent", true, false, true, true, true, "Button", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestApp app;
        Node* canvas = test::ScreenCanvas(app);
        Node* panel = Box(canvas, "Panel", {360, 640}, {400, 400});
        auto* pg = panel->AddComponent<CanvasGroup>();
        pg->blocksRaycasts = c.parentBlocks;
        pg->interactable = c.parentInteractable;
        // Local (200, 200) is the middle of the 400-unit panel, so the button's centre is at (360,
        // 640) too and the probe lies over both graphics.
        Node* button = Box(panel, "Button", {200, 200}, {100, 100});
        auto* bg = button->AddComponent<CanvasGroup>();
        bg->blocksRaycasts = c.childBlocks;
        bg->interactable = c.childInteractable;
        bg->ignoreParentGroups = c.childIgnoresParents;
        int clicks = 0;
        auto sub = button->AddComponent<Button>()->onClick.Subscribe([&] { ++clicks; });

        EventSystem* es = EventSystem::Current();
        Node* hit = es->Raycast({360, 640});
        // Compares names, with "none" standing for no hit, so that a failure prints something
        // readable instead of two addresses.
        EXPECT_EQ(hit ? hit->name() : std::string("none"),
                  c.expectedHit ? std::string(c.expectedHit) : std::string("none"));
        // Aimed at the button in every case, also where the probe hit Panel or nothing; there the
        // button must stay unclicked.
        es->Tap(button);
        app.StepFrame();
        EXPECT_EQ(clicks, c.clicks ? 1 : 0);
    }
}

TEST(HitTest, AnInvisibleGroupStillCatchesTouches) {
    // A panel faded to alpha 0 but left interactable and blocking is not drawn, yet it
    // still stops touches and its buttons still work: hiding a panel means switching
    // those flags (or its canvas) off too.
    test::TestApp app;
    Node* canvas = test::ScreenCanvas(app);
    Node* under = Box(canvas, "Under", {360, 640}, {500, 500});
    int underClicks = 0;
    auto underSub = under->AddComponent<Button>()->onClick.Subscribe([&] { ++underClicks; });
    Node* panel = Box(canvas, "Panel", {360, 640}, {400, 400});
    auto* group = panel->AddComponent<CanvasGroup>();
    group->alpha = 0;
    Node* button = Box(panel, "Ok", {200, 200}, {100, 100});
    int clicks = 0;
    auto sub = button->AddComponent<Button>()->onClick.Subscribe([&] { ++clicks; });

    app.StepFrame();
    // Panel and Ok both have a graphic, but the group's alpha of 0 takes both out of the draw
    // list.
    EXPECT_EQ(app.draws().quads, 1u) << "only the node under the panel is drawn";
    EXPECT_EQ(app.HitAt({360, 640}), button);
    app.TapAt(app.CenterOf("Canvas/Panel/Ok"));  // unseen, so by its place
    EXPECT_EQ(clicks, 1);

    group->interactable = false;
    app.TapAt(app.CenterOf("Canvas/Panel/Ok"));
    EXPECT_EQ(clicks, 1) << "not interactable: the button refuses";
    EXPECT_EQ(underClicks, 0) << "but the touch still stops at the panel";

    // The group sits on Panel but covers Ok as well, so this one flag opens both to the node
    // below.
    group->blocksRaycasts = false;
    EXPECT_EQ(app.HitAt({360, 640}), under);
    app.TapAt({360, 640});
    EXPECT_EQ(underClicks, 1) << "not blocking: the touch goes through to what is below";
}

// Checks that the hit order is the reverse of the draw order: later siblings cover earlier ones
// together with their children, and a child covers its parent.
TEST(HitTest, TopmostInDrawOrderWins) {
    test::TestApp app;
    Node* canvas = test::ScreenCanvas(app);
    Node* a = Box(canvas, "A", {300, 600}, {200, 200});
    Node* b = Box(canvas, "B", {350, 600}, {200, 200});  // later sibling: on top
    Node* aChild = Box(a, "AChild", {150, 100}, {100, 100});
    EventSystem* es = EventSystem::Current();

    // A spans x 200..400, B 250..450, AChild 300..400: the child lies wholly under B.
    EXPECT_EQ(es->Raycast({340, 600}), b) << "a later sibling covers an earlier one's child";
    EXPECT_EQ(es->Raycast({210, 600}), a) << "outside the child and B only the parent is hit";
    // Index 0 makes B the first sibling, so A and then AChild are drawn after it and the same
    // point now hits AChild.
    b->SetSiblingIndex(0);
    EXPECT_EQ(es->Raycast({340, 600}), aChild) << "a child covers its parent and earlier siblings";

    // Lists what lies under the point from the top down. The canvas has no graphic and is not
    // among the three.
    auto all = es->RaycastAll({340, 600});
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].node, aChild);
    EXPECT_EQ(all[1].node, a);
    EXPECT_EQ(all[2].node, b);
}

// Tries the switches one at a time. Each is turned back on before the next, so a changed result
// can come only from the switch being tested.
TEST(HitTest, SkipsWhatIsNotShownOrDoesNotCatchTouches) {
    test::TestApp app;
    Node* canvas = test::ScreenCanvas(app);
    Node* under = Box(canvas, "Under", {360, 640}, {300, 300});
    Node* over = Box(canvas, "Over", {360, 640}, {100, 100});
    EventSystem* es = EventSystem::Current();
    ASSERT_EQ(es->Raycast({360, 640}), over);

    over->GetComponent<Image>()->color.a = 0;
    EXPECT_EQ(es->Raycast({360, 640}), over) << "invisible graphics still catch touches";

    over->GetComponent<Image>()->raycastTarget = false;
    EXPECT_EQ(es->Raycast({360, 640}), under);
    over->GetComponent<Image>()->raycastTarget = true;

    over->GetComponent<Image>()->SetEnabled(false);
    EXPECT_EQ(es->Raycast({360, 640}), under);
    over->GetComponent<Image>()->SetEnabled(true);

    over->SetActive(false);
    EXPECT_EQ(es->Raycast({360, 640}), under);
    over->SetActive(true);

    auto* raycaster = canvas->AddComponent<GraphicRaycaster>();
    raycaster->SetEnabled(false);
    // The raycaster serves the whole canvas, so Under is lost along with Over and nothing is hit.
    EXPECT_EQ(es->Raycast({360, 640}), nullptr);
    raycaster->SetEnabled(true);

    canvas->GetComponent<Canvas>()->SetEnabled(false);
    EXPECT_EQ(es->Raycast({360, 640}), nullptr);
}

TEST(HitTest, RotatedAndScaledNodesAreHitInTheirOwnSpace) {
    test::TestApp app;
    Node* canvas = test::ScreenCanvas(app);
    // 200 × 20 bar rotated to stand upright, inside a parent scaled by 2.
    Node* parent = canvas->AddChild("Parent");
    parent->rect().SetPlaced({0, 0}, {360, 640}, {100, 100});
    parent->rect().localScale = {2, 2, 1};
    // (50, 50) is the middle of the 100 x 100 parent, so scaling and turning leave the bar's
    // centre at (360, 640) and the probes can be measured from there.
    Node* bar = Box(parent, "Bar", {50, 50}, {200, 20});
    bar->rect().rotationZ = 90;
    EventSystem* es = EventSystem::Current();

    // The bar's half length is 100 x 2 = 200 upwards, so 190 hits and 210 misses. Its half width
    // is 10 x 2 = 20 sideways, so 15 hits and 30 misses. Without the turn, 30 sideways would hit.
    EXPECT_EQ(es->Raycast({360, 640 + 190}), bar) << "along the bar: 100 local units × scale 2";
    EXPECT_EQ(es->Raycast({360, 640 + 210}), nullptr);
    EXPECT_EQ(es->Raycast({360 + 30, 640}), nullptr) << "across the bar: only 10 × 2 units";
    EXPECT_EQ(es->Raycast({360 + 15, 640}), bar);
    EXPECT_FALSE(bar->GetComponent<Image>()->ContainsScreenPoint({360 + 30, 640}));
}

TEST(HitTest, ClippedContentIsNotHitOutsideTheViewport) {
    test::TestApp app;
    Node* canvas = test::ScreenCanvas(app);
    Node* view = Box(canvas, "View", {360, 640}, {200, 200});
    auto* scroll = view->AddComponent<ScrollRect>();
    Node* content = Box(view, "Content", {100, 100}, {200, 600});
    scroll->content = content;
    // The view covers y 540 to 740. Content is 600 high around the same centre and starts at 340,
    // which puts the item's centre at 340 + 550 = 890.
    Node* item = Box(content, "Item", {100, 550}, {200, 50});  // above the viewport
    EventSystem* es = EventSystem::Current();

    Vec2 itemCentre = item->WorldCenter();
    // Content's own box reaches up to 940 and so lies under this point too; nullptr shows that it
    // is clipped along with the item.
    EXPECT_EQ(es->Raycast(itemCentre), nullptr);
    scroll->clipping = false;
    EXPECT_EQ(es->Raycast(itemCentre), item);
}

// Overlay is created first, so by tree order alone GameBox would be on top; the sorting order of
// 10 has to outweigh that.
TEST(HitTest, HigherCanvasLayerIsOnTopWhateverTheTreeOrder) {
    test::TestApp app;
    Node* overlay = test::ScreenCanvas(app, "Overlay");
    overlay->GetComponent<Canvas>()->sortingOrder = 10;
    Node* top = Box(overlay, "OverlayBox", {360, 640}, {100, 100});
    Node* game = test::ScreenCanvas(app, "Game");
    Box(game, "GameBox", {360, 640}, {100, 100});
    EXPECT_EQ(EventSystem::Current()->Raycast({360, 640}), top);
}

}  // namespace
}  // namespace velmora
