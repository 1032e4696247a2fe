/*
 * Tests small screen components one at a time: fading in a group, cycling texts, pulsing dots,
 * switching off layout groups and fitting one rectangle beside another. Tests that need frames
 * build their own app, add a few nodes, set the component's fields and step, so no nodes carry
 * over from one test to the next. The frame length suits the component: 1/60 s by default, 1/8 s
 * where sums must be exact and 0.05 s where a period should be a whole number of frames.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "game/ui_animation/DisableLayout.h"
#include "game/ui_animation/DotsAnimation.h"
#include "game/ui_animation/FadeInAnimation.h"
#include "game/ui_animation/ScalePanelRelative.h"
#include "game/ui_animation/SignAnimation.h"
#include "support/TestApp.h"

namespace velmora {
namespace {

// ---- FadeInAnimation

TEST(FadeInAnimationTest, FadesTheElementsGroupInAfterItStarts) {
    test::TestApp app;
    Node* n = app.root().AddChild("Popup");
    auto* group = n->AddComponent<CanvasGroup>();
    auto* fade = n->AddComponent<FadeInAnimation>();
    int completed = 0;
    auto sub = fade->OnFadeInCompleted.Subscribe([&] { ++completed; });
    app.StepFrame();
    EXPECT_EQ(group->alpha, 0.f) << "transparent from its first frame";
    EXPECT_TRUE(group->interactable) << "input left alone without changeInteraction";
    app.StepFrames(24);  // begun on frame 1, 0.01 s + 0.4 s ends on frame 26
    // On frame 25 the fade has run for 24 frames, 0.4 s, just short of the 0.41 s it needs with
    // its delay.
    EXPECT_GT(group->alpha, 0.9f);
    EXPECT_LT(group->alpha, 1.f);
    EXPECT_EQ(completed, 0);
    app.StepFrame();
    EXPECT_EQ(group->alpha, 1.f);
    EXPECT_EQ(completed, 1);
    app.Advance(1);
    EXPECT_EQ(completed, 1);
}

TEST(FadeInAnimationTest, WithChangeInteractionInputReturnsOnlyAfterTheEvent) {
    test::TestApp app;
    Node* n = app.root().AddChild("Popup");
    Node* other = app.root().AddChild("Other");
    auto* group = other->AddComponent<CanvasGroup>();  // an authored group elsewhere
    auto* fade = n->AddComponent<FadeInAnimation>();
    // Set before the first frame, so the fade drives this group although the component sits on
    // another node.
    fade->canvasGroup = group;
    fade->changeInteraction = true;
    fade->fadeInTime = 0.2f;
    // Stores the input state at the moment of the event. A single false shows both that the event
    // came once and that input was still off then.
    std::vector<bool> interactableAtEvent;
    auto sub = fade->OnFadeInCompleted.Subscribe(
        [&] { interactableAtEvent.push_back(group->interactable); });
    app.StepFrame();
    EXPECT_FALSE(group->interactable);
    EXPECT_EQ(group->alpha, 0.f);
    app.Advance(0.25);
    EXPECT_EQ(interactableAtEvent, std::vector<bool>{false});
    EXPECT_TRUE(group->interactable);
    EXPECT_EQ(group->alpha, 1.f);
}

TEST(FadeInAnimationTest, WithoutAGroupStillReportsTheEndAndNeverAfterDestruction) {
    test::TestApp app;
    LogCapture log;
    Node* n = app.root().AddChild("Popup");
    auto* fade = n->AddComponent<FadeInAnimation>();
    int completed = 0;
    auto sub = fade->OnFadeInCompleted.Subscribe([&] { ++completed; });
    // The default 0.41 s is over by now. The missing group costs a log line, not the event.
    app.Advance(0.5);
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(log.Contains("no CanvasGroup"));

    Node* gone = app.root().AddChild("Gone");
    gone->AddComponent<CanvasGroup>();
    auto* fade2 = gone->AddComponent<FadeInAnimation>();
    auto sub2 = fade2->OnFadeInCompleted.Subscribe([&] { ++completed; });
    // Five frames in, the second fade is still running when its component is destroyed. Both fades
    // add to the same counter, so a final 1 means that the second stayed silent.
    app.StepFrames(5);
    Destroy(fade2);
    app.Advance(1);
    EXPECT_EQ(completed, 1);
}

// ---- SignAnimation

// Frames of 1/8 s keep the sums exact, so a step ends on a known frame.
TEST(SignAnimationTest, CyclesThroughGrowingSignsEveryStep) {
    test::TestApp app(0.125);
    Node* n = app.root().AddChild("Waiting");
    // The list of texts is ready once the node wakes, before a frame has run, so the component is
    // added while the node is inactive.
    n->SetActive(false);
    auto* text = n->AddComponent<Text>();
    auto* sign = n->AddComponent<SignAnimation>();
    n->SetActive(true);
    EXPECT_EQ(sign->texts(), (std::vector<std::string>{".", "..", "..."}));
    std::vector<std::string> shown;
    // Changes fall on frames 1, 3, 5, 7 and 9, so nine frames show five signs and the cycle starts
    // over with the fourth.
    for (int frame = 1; frame <= 9; ++frame) {
        std::string before = text->text;
        app.StepFrame();
        // 0.25 s a sign: it changes on the first frame, then every second one.
        EXPECT_EQ(text->text != before, frame % 2 == 1) << "frame " << frame;
        if (text->text != before)
            shown.push_back(text->text);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{".", "..", "...", ".", ".."}));
}

TEST(SignAnimationTest, OtherSignsAndAmounts) {
    // The texts are 1 to amount copies of the sign; zero or a negative amount gives an empty list.
    struct Case {
        std::string sign;
        int amount;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"\xe2\x80\xa2", 2, {"\xe2\x80\xa2", "\xe2\x80\xa2\xe2\x80\xa2"}},  // a bullet, 3 bytes
        {"*", 1, {"*"}},
        {".", 0, {}},
        {".", -2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        test::TestApp app(0.125);
        Node* n = app.root().AddChild("Waiting");
        n->SetActive(false);
        auto* text = n->AddComponent<Text>();
        text->text = "wait";
        auto* sign = n->AddComponent<SignAnimation>();
        sign->sign = c.sign;
        sign->amount = c.amount;
        n->SetActive(true);
        EXPECT_EQ(sign->texts(), c.texts);
        app.Advance(1);  // four changes
        // The fourth change lands on index 3 of the cycle: with two texts, 3 % 2 = 1 is the
        // second. An empty list leaves the authored text alone and is tested first, as a modulo by
        // zero would be undefined.
        EXPECT_EQ(text->text, c.texts.empty() ? "wait" : c.texts[3 % c.texts.size()]);
    }
}

// ---- DotsAnimation

TEST(DotsAnimationTest, DotOpacityRisesFallsAndLags) {
    // The cases fit a wave over x = speed * (t - i / n) that rises from 0 to 1 and falls back
    // within a length of 2. For t = 3.25, x is 1.25 into its period and gives 0.75. The last case
    // fixes the order of lag and speed: 3 * (0 - 2/3) = -2 gives 0, while a lag subtracted after
    // the multiplication would give 2/3.
    struct Case {
        float t, speed;
        std::size_t i, n;
        float alpha;
    };
    const Case cases[] = {
        {0, 1, 0, 1, 0},
        {0.5f, 1, 0, 1, 0.5f},
        {1, 1, 0, 1, 1},
        {1.5f, 1, 0, 1, 0.5f},
        {2, 1, 0, 1, 0},
        {3.25f, 1, 0, 1, 0.75f},
        // The second of three lags by 1/3: at t = 1 it is where the first was at 2/3.
        {1, 1, 1, 3, 2.f / 3},
        {1, 1, 2, 3, 1.f / 3},
        // Before its lag has passed a dot reads the falling half of the wave.
        {0.1f, 1, 1, 2, 0.4f},
        {0, 3, 2, 3, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(DotsAnimation::DotAlpha(c.t, c.speed, c.i, c.n), c.alpha, 1e-5)
            << "t " << c.t << " dot " << c.i << " of " << c.n;
}

TEST(DotsAnimationTest, OneDotPulsesWithPeriodTwoOverSpeed) {
    test::TestApp app(0.05);
    Node* n = app.root().AddChild("Dots");
    auto* dot = n->AddChild("Dot")->AddComponent<Image>();
    dot->color = {1, 0.5f, 0, 1};
    auto* dots = n->AddComponent<DotsAnimation>();
    dots->graphics = {dot};
    dots->speed = 2;  // period 1 s
    std::vector<float> alphas;
    for (int i = 0; i < 40; ++i) {
        app.StepFrame();
        alphas.push_back(dot->color.a);
    }
    EXPECT_EQ(dot->color.r, 1.f);
    EXPECT_EQ(dot->color.g, 0.5f);
    // Frame k (1-based) is at t = 0.1 k.
    EXPECT_NEAR(alphas[4], 0.5f, 1e-4);   // 0.25 s: rising
    EXPECT_NEAR(alphas[9], 1, 1e-4);      // 0.5 s: full
    EXPECT_NEAR(alphas[14], 0.5f, 1e-4);  // falling
    EXPECT_NEAR(alphas[19], 0, 1e-4);     // 1 s: out again
    // Compares each of the first 20 frames with the one a full period later: 20 * 0.05 s = 1 s.
    for (int i = 0; i + 20 < 40; ++i)
        EXPECT_NEAR(alphas[i], alphas[i + 20], 1e-4) << "1 s period";
}

TEST(DotsAnimationTest, HidesDotsOnStartAndSurvivesAMissingOne) {
    test::TestApp app;
    Node* n = app.root().AddChild("Dots");
    auto* a = n->AddChild("A")->AddComponent<Image>();
    Node* bNode = n->AddChild("B");
    auto* b = bNode->AddComponent<Image>();
    auto* dots = n->AddComponent<DotsAnimation>();
    // One entry is null from the start and another is destroyed after a frame; the update has to
    // get past both and still drive the first.
    dots->graphics = {a, b, nullptr};
    app.StepFrame();
    Destroy(bNode);
    app.Advance(1);
    EXPECT_NEAR(a->color.a, DotsAnimation::DotAlpha(dots->time(), 1, 0, 3), 1e-5);
    EXPECT_NEAR(dots->time(), 61.f / 60, 1e-4);
}

// ---- DisableLayout

TEST(DisableLayoutTest, FreezesTheLayoutAfterTheDelay) {
    test::TestApp app;
    Node* list = app.root().AddChild("List");
    list->rect().SetPlaced({0.5f, 0.5f}, {0, 0}, {200, 400});
    auto* layout = list->AddComponent<VerticalLayoutGroup>();
    layout->childForceExpandHeight = false;
    for (int i = 0; i < 3; ++i)
        list->AddChild("Row_" + std::to_string(i))->rect().sizeDelta = {200, 50};
    list->AddComponent<DisableLayout>();
    app.StepFrames(3);  // 0.05 s
    EXPECT_TRUE(layout->enabled());
    // Read while the layout is still on. With a live layout, the row added and the row hidden
    // below would move Row_2 away from this place.
    Vec2 laidOut = list->Find("Row_2")->rect().anchoredPosition;
    app.StepFrame();
    EXPECT_FALSE(layout->enabled());
    list->AddChild("Row_3")->rect().sizeDelta = {200, 50};
    list->Find("Row_0")->SetActive(false);
    app.Advance(0.5);
    EXPECT_EQ(list->Find("Row_2")->rect().anchoredPosition, laidOut) << "positions stay";
}

TEST(DisableLayoutTest, SwitchesOffGridAndHorizontalGroupsToo) {
    test::TestApp app;
    Node* n = app.root().AddChild("Grid");
    auto* grid = n->AddComponent<GridLayoutGroup>();
    auto* row = n->AddComponent<HorizontalLayoutGroup>();
    auto* freeze = n->AddComponent<DisableLayout>();
    freeze->delay = 0.5f;
    // 30 frames are exactly the 0.5 s of delay; the groups are still on then and go off with the
    // next frame.
    app.StepFrames(30);
    EXPECT_TRUE(grid->enabled());
    app.StepFrame();
    EXPECT_FALSE(grid->enabled());
    EXPECT_FALSE(row->enabled());
}

// ---- ScalePanelRelative

TEST(ScalePanelRelativeTest, SourceWidthFitsBesideTheTarget) {
    // The expected width is 720 - targetWidth - targetX - offset, with 720 as the upper limit: 720
    // - 200 - 40 - 10 = 470, while 720 - 100 + 300 = 920 is cut to 720.
    struct Case {
        float targetWidth, targetX, offset, width;
    };
    const Case cases[] = {
        {200, 0, 0, 520},
        {200, 40, 10, 470},
        {100, -300, 0, 720},  // a target off to the left never makes it wider than the screen
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.targetWidth);
        test::TestApp app;
        Node* source = app.root().AddChild("Source");
        source->rect().sizeDelta = {300, 120};
        Node* target = app.root().AddChild("Target");
        target->rect().SetPlaced({0, 0}, {c.targetX, 0}, {c.targetWidth, 80});
        auto* fit = app.root().AddChild("Fitter")->AddComponent<ScalePanelRelative>();
        fit->sourceTransform = source;
        fit->targetTransform = target;
        fit->offset_x = c.offset;
        app.StepFrame();
        EXPECT_FLOAT_EQ(source->LocalRect().width, c.width);
        EXPECT_FLOAT_EQ(source->rect().sizeDelta.y, 120) << "height kept";
    }
}

TEST(ScalePanelRelativeTest, FollowsTheTargetAndHandlesStretchedAndMissingRectangles) {
    test::TestApp app;
    Node* parent = app.root().AddChild("Bar");
    parent->rect().SetPlaced({0, 0}, {0, 0}, {600, 100});
    Node* source = parent->AddChild("Source");
    // Anchors from 0 to 1 stretch the source over its 600 wide parent, so its width is 600 plus
    // sizeDelta.x. A width of 420 therefore needs a sizeDelta.x of -180, and 620 needs 20; writing
    // the wanted width there directly would give 1020.
    source->rect().anchorMin = {0, 0};
    source->rect().anchorMax = {1, 1};
    source->rect().sizeDelta = {0, 0};
    Node* target = app.root().AddChild("Target");
    target->rect().sizeDelta = {300, 80};
    auto* fit = app.root().AddChild("Fitter")->AddComponent<ScalePanelRelative>();
    fit->sourceTransform = source;
    app.StepFrame();
    EXPECT_EQ(source->rect().sizeDelta, (Vec2{0, 0})) << "no target: nothing happens";
    fit->targetTransform = target;
    app.StepFrame();
    EXPECT_FLOAT_EQ(source->LocalRect().width, 420);
    target->rect().sizeDelta.x = 100;
    app.StepFrame();
    EXPECT_FLOAT_EQ(source->LocalRect().width, 620);
    // With the target gone, the last fitted width has to stay.
    Destroy(target);
    app.StepFrames(2);
    EXPECT_FLOAT_EQ(source->LocalRect().width, 620);
    fit->sourceTransform = nullptr;
    // No expectation follows: without a source the step just has to run through.
    app.StepFrame();
}

}  // namespace
}  // namespace velmora
