/*
 * Covers scrolling of a tall list in a small view: the normalised position, the glide after a
 * drag, the elastic edge, a locked axis and clipping. The fixture hangs the content from the
 * view's top edge, so its anchored y is the distance scrolled, and upward movement counts as
 * positive. Drags go through the app's simulated pointer, while other tests set position or
 * velocity directly and let frames pass. Most expectations come from the 800 units of travel, 1000
 * of content less 200 of view.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/ScrollRect.h"
#include "ui_test_util.h"

namespace velmora {
namespace {

// A 200 × 200 vertical list whose 200 × 1000 content hangs from the viewport's top
// edge: content position 0 shows the top, 800 the bottom.
struct List {
    explicit List(test::TestApp& app, ScrollRect::MovementType movement) {
        Node* canvas = test::ScreenCanvas(app);
        view = test::Box(canvas, "View", {360, 640}, {200, 200});
        scroll = view->AddComponent<ScrollRect>();
        scroll->horizontal = false;
        scroll->movementType = movement;
        content = view->AddChild("Content");
        // Both anchors lie on the view's top edge and span its width, so sizeDelta.x is added to
        // that width: 0 means as wide as the view. With the pivot at the content's top, a change
        // of height leaves the top where it is.
        content->rect().anchorMin = {0, 1};
        content->rect().anchorMax = {1, 1};
        content->rect().pivot = {0.5f, 1};
        content->rect().sizeDelta = {0, 1000};
        scroll->content = content;
    }
    float y() const { return content->rect().anchoredPosition.y; }
    Node* view;
    Node* content;
    ScrollRect* scroll;
};

TEST(ScrollRect, NormalisedPositionMapsTheContentRangeToZeroOne) {
    test::TestApp app;
    List list(app, ScrollRect::MovementType::Clamped);
    EXPECT_FLOAT_EQ(list.scroll->verticalNormalizedPosition(), 1) << "the top is shown";

    int changes = 0;
    auto sub = list.scroll->onValueChanged.Subscribe([&](Vec2) { ++changes; });
    list.scroll->SetVerticalNormalizedPosition(0);
    EXPECT_FLOAT_EQ(list.y(), 800) << "0 shows the bottom";
    EXPECT_FLOAT_EQ(list.scroll->verticalNormalizedPosition(), 0);
    // Position follows (1 - value) × 800, so 0.25 gives 600.
    list.scroll->SetVerticalNormalizedPosition(0.25f);
    EXPECT_FLOAT_EQ(list.y(), 600);
    EXPECT_FLOAT_EQ(list.scroll->verticalNormalizedPosition(), 0.25f);
    EXPECT_EQ(changes, 2);
    EXPECT_FLOAT_EQ(list.scroll->horizontalNormalizedPosition(), 0)
        << "content no wider than the view reads 0";

    app.StepFrames(3);
    EXPECT_FLOAT_EQ(list.y(), 600) << "a jump is not a fling: nothing glides afterwards";

    // At 150 in a view of 200 there is no range to map, so the position reads 0 and setting it
    // moves nothing.
    list.content->rect().sizeDelta = {0, 150};  // shorter than the view
    list.content->rect().anchoredPosition = {};
    EXPECT_FLOAT_EQ(list.scroll->verticalNormalizedPosition(), 0);
    list.scroll->SetVerticalNormalizedPosition(0.5f);
    EXPECT_FLOAT_EQ(list.y(), 0) << "nothing to scroll";
}

TEST(ScrollRect, AFlingGlidesOnSlowsDownAndStopsAtTheClampedEdge) {
    test::TestApp app;
    List list(app, ScrollRect::MovementType::Clamped);
    list.scroll->SetVerticalNormalizedPosition(0.5f);  // 400
    Vec2 centre = list.view->WorldCenter();
    // The pointer rises 180 in 0.1 s, about 1800 a second. At the default deceleration a glide
    // covers roughly half its starting speed in distance, some 900 here, far more than is left
    // before 800, so the edge is sure to be reached.
    app.Drag(centre + Vec2{0, -90}, centre + Vec2{0, 90}, 0.1);
    float atRelease = list.y();
    EXPECT_GT(atRelease, 500);
    EXPECT_GT(list.scroll->velocity.y, 500) << "the finger's speed carries over";

    float lastVelocity = list.scroll->velocity.y, lastY = atRelease;
    // Each frame is compared with the one before, so a single bounce or burst of speed fails even
    // if the end position is right.
    for (int frame = 0; frame < 300; ++frame) {
        app.StepFrame();
        float v = list.scroll->velocity.y;
        ASSERT_LE(v, lastVelocity) << "frame " << frame;
        ASSERT_GE(list.y(), lastY) << "it never turns back";
        ASSERT_LE(list.y(), 800) << "clamped: it never passes the edge";
        lastVelocity = v;
        lastY = list.y();
    }
    EXPECT_FLOAT_EQ(list.y(), 800);
    // Exactly 0: the edge clears the velocity. Decay alone would leave a small remainder.
    EXPECT_EQ(list.scroll->velocity.y, 0);
    EXPECT_FLOAT_EQ(list.scroll->verticalNormalizedPosition(), 0);
}

TEST(ScrollRect, InertiaLosesTheDecelerationFractionEverySecond) {
    test::TestApp app;
    List list(app, ScrollRect::MovementType::Clamped);
    list.scroll->SetVerticalNormalizedPosition(0.5f);  // 400: room both ways
    // Setting the velocity is enough to start a glide; no drag has to come first.
    list.scroll->velocity = {0, 300};
    app.Advance(1.0);
    EXPECT_NEAR(list.scroll->velocity.y, 300 * 0.135f, 0.05f);
    // Travelled: the integral of 300 · 0.135^t over a second, within a frame's step.
    float expected = 300 * (1 - 0.135f) / -std::log(0.135f);
    // The formula gives about 129.6, so the content ends near 530 and the clamp at 800 plays no
    // part in the result.
    EXPECT_NEAR(list.y() - 400, expected, 3);

    // The speed is set afresh so that there is something to glide with; only the switch can hold
    // the content still.
    list.scroll->velocity = {0, 300};
    list.scroll->inertia = false;
    float y = list.y();
    app.Advance(0.5);
    EXPECT_FLOAT_EQ(list.y(), y) << "without inertia nothing glides";
}

TEST(ScrollRect, ElasticContentStretchesPastTheEdgeAndSpringsBack) {
    test::TestApp app;
    List list(app, ScrollRect::MovementType::Elastic);
    Vec2 centre = list.view->WorldCenter();
    app.PressAt(centre);
    // Ten steps of 15 take the finger 150 down while the content is already at its top, so all of
    // the movement is overshoot. The content follows by a part of it, which makes y negative.
    for (int i = 1; i <= 10; ++i)
        app.MoveTo(centre - Vec2{0, 15.f * i});
    float stretched = list.y();
    EXPECT_LT(stretched, -5) << "pulled below the top edge";
    EXPECT_GT(stretched, -150) << "but less than the finger went";
    app.Release();
    app.Advance(1.0);
    EXPECT_NEAR(list.y(), 0, 0.5f);
}

TEST(ScrollRect, ALockedAxisDoesNotMove) {
    test::TestApp app;
    List list(app, ScrollRect::MovementType::Unrestricted);
    // The anchors add the view's 200, so the content is 600 wide. With room to move sideways and
    // no clamping, the switched-off horizontal axis is all that can keep x at 0.
    list.content->rect().sizeDelta = {400, 1000};  // wider than the view too
    Vec2 centre = list.view->WorldCenter();
    app.Drag(centre, centre + Vec2{-150, 0}, 0.1);
    app.Advance(0.5);
    EXPECT_FLOAT_EQ(list.content->rect().anchoredPosition.x, 0);
    EXPECT_EQ(list.scroll->velocity.x, 0);
}

TEST(ScrollRect, ContentOutsideTheViewportIsClippedInTheDrawList) {
    test::TestApp app;
    List list(app, ScrollRect::MovementType::Clamped);
    // Its centre is 950 above the content's lower edge, so the row lies 25 to 75 below the top,
    // within the view. The clip is still attached and is the view's full rectangle, not the
    // overlap with the row.
    test::Box(list.content, "Row", {100, 950}, {200, 50});
    app.StepFrame();
    // Points into the draw list of this frame, so it is read before the next StepFrame.
    const DrawItem* row = nullptr;
    for (const DrawItem& item : app.drawList())
        if (item.node->name() == "Row")
            row = &item;
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(row->clipped);
    Rect view = list.view->WorldRect();
    EXPECT_FLOAT_EQ(row->clip.x, view.x);
    EXPECT_FLOAT_EQ(row->clip.y, view.y);
    EXPECT_FLOAT_EQ(row->clip.width, view.width);
    EXPECT_FLOAT_EQ(row->clip.height, view.height);

    // Clipping must not depend on the component being enabled, or rows beyond the view would show
    // while scrolling is switched off.
    list.scroll->SetEnabled(false);  // as during a fade of the strip it sits in
    app.StepFrame();
    for (const DrawItem& item : app.drawList()) {
        if (item.node->name() == "Row") {
            EXPECT_TRUE(item.clipped);
        }
    }
}

}  // namespace
}  // namespace velmora
