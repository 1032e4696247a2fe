/*
 * Checks how a panel fades in and out: what one progress value does to alpha, position, scale,
 * input and canvas, and when the show and hide callbacks arrive. The fixture builds a panel,
 * attaches recording callbacks and wakes it; tests then set the progress directly or start a fade
 * and step frames. Frames last 1/60 s, so the default delay of 0.1 s takes 6 frames and the
 * default length of 0.35 s takes 21, which ends an undisturbed fade on its 27th frame. Callbacks
 * are logged with the frame number, so order and moment are tested together.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "game/ui_animation/CanvasPanelAnimation.h"
#include "support/TestApp.h"

namespace velmora {
namespace {

// A panel with a canvas, a group, a content child and a nested group, built inactive so
// its fields are set before it wakes, as a scene would.
class PanelTest : public ::testing::Test {
  protected:
    // The time scale is global and one test sets it to 0, so it is put back before and after each
    // test.
    void SetUp() override { Time::SetTimeScale(1); }
    void TearDown() override { Time::SetTimeScale(1); }

    // The fixture's pointers refer to the panel made last, so a test that makes two must save what
    // it needs of the first. The configure function runs before the panel wakes, in time for
    // fields such as visibleOnStart.
    CanvasPanelAnimation* MakePanel(
        const std::function<void(CanvasPanelAnimation&)>& configure = {}) {
        panelNode = app.root().AddChild("Panel");
        panelNode->SetActive(false);
        canvas = panelNode->AddComponent<Canvas>();
        group = panelNode->AddComponent<CanvasGroup>();
        content = panelNode->AddChild("Content");
        inner = content->AddChild("Inner")->AddComponent<CanvasGroup>();
        auto* panel = panelNode->AddComponent<CanvasPanelAnimation>();
        panel->content = content;
        panel->visibleAnchoredPosition = {0, 0};
        panel->hidedAnchoredPosition = {0, -400};
        // Attached before activation, or the show announced by a panel that starts visible would
        // be missed.
        panel->OnPanelShow = [this] {
            events.push_back("show@" + std::to_string(Time::frameCount()));
        };
        panel->OnPanelHide = [this] {
            events.push_back("hide@" + std::to_string(Time::frameCount()));
        };
        if (configure)
            configure(*panel);
        panelNode->SetActive(true);
        return panel;
    }

    test::TestApp app;
    Node* panelNode = nullptr;
    Node* content = nullptr;
    Canvas* canvas = nullptr;
    CanvasGroup* group = nullptr;
    CanvasGroup* inner = nullptr;
    std::vector<std::string> events;
};

TEST_F(PanelTest, ProgressDrivesAlphaPositionScaleInputAndSurface) {
    // Expected values follow from the progress p: alpha is p * alphaScale and y is -400 + 400 * p,
    // both held within their ends, while scale is 0.7 + 0.3 * p without limits. For 0.75 with an
    // alpha scale of 2 that gives alpha 1, y -100 and scale 0.925. Input and the show event need a
    // progress of exactly 1.
    struct Case {
        float progress;
        float alphaScale;
        bool destroyOnHide;
        float alpha, y, scale;
        bool interactable, canvasOn, shows;
    };
    const Case cases[] = {
        // Hidden: 70 % size, transparent, surface off unless the panel is destroyed on hide.
        {0, 1, false, 0, -400, 0.7f, false, false, false},
        {0, 1, true, 0, -400, 0.7f, false, true, false},
        {0.5f, 1, false, 0.5f, -200, 0.85f, false, true, false},
        // Opaque early through the alpha scale, but still no input short of 1.
        {0.75f, 2, false, 1, -100, 0.925f, false, true, false},
        {1, 1, false, 1, 0, 1, true, true, true},
        // An overshooting ease: position and alpha clamp, the scale does not.
        {1.2f, 1, false, 1, 0, 1.06f, false, true, false},
        {-0.2f, 1, false, 0, -400, 0.64f, false, false, false},
    };
    auto* panel = MakePanel();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "progress " << c.progress << " alpha scale " << c.alphaScale);
        events.clear();
        panel->alphaAnimationScale = c.alphaScale;
        panel->destroyOnHide = c.destroyOnHide;
        panel->SetAnimationProgress(c.progress);
        EXPECT_EQ(panel->animationProgress, c.progress);
        EXPECT_FLOAT_EQ(group->alpha, c.alpha);
        EXPECT_FLOAT_EQ(inner->alpha, c.alpha) << "groups below copy the panel's alpha";
        EXPECT_FLOAT_EQ(content->rect().anchoredPosition.y, c.y);
        EXPECT_FLOAT_EQ(content->rect().localScale.x, c.scale);
        EXPECT_FLOAT_EQ(content->rect().localScale.z, c.scale);
        EXPECT_EQ(panel->Interactable(), c.interactable);
        EXPECT_EQ(canvas->enabled(), c.canvasOn);
        EXPECT_EQ(panel->Visible(), c.progress > 0);
        EXPECT_EQ(events.size(), c.shows ? 1u : 0u);
    }
}

TEST_F(PanelTest, StartsHiddenOrShownAndAnnouncesTheInitialShow) {
    auto* hidden = MakePanel();
    EXPECT_EQ(hidden->animationProgress, 0.f);
    EXPECT_FALSE(canvas->enabled());
    EXPECT_TRUE(events.empty());

    auto* shown = MakePanel([](CanvasPanelAnimation& p) { p.visibleOnStart = true; });
    EXPECT_EQ(shown->animationProgress, 1.f);
    EXPECT_TRUE(shown->Interactable());
    EXPECT_EQ(events, std::vector<std::string>{"show@0"});
    // Every landing on 1 is announced again, not only the first.
    shown->SetAnimationProgress(0.5f);
    // The fade starts at 0.5 but keeps its full length, so it still ends on frame 27.
    shown->FadeIn();
    app.Advance(1);
    EXPECT_EQ(events, (std::vector<std::string>{"show@0", "show@27"}));
}

TEST_F(PanelTest, FadeInWaitsForItsDelayThenRunsItsLength) {
    auto* panel = MakePanel();
    panel->FadeIn();
    app.StepFrames(6);  // 0.1 s of delay
    EXPECT_EQ(panel->animationProgress, 0.f);
    app.StepFrames(1);
    // One frame of the fade itself has run after the delay: 1/21, about 0.048.
    EXPECT_NEAR(panel->animationProgress, (1.f / 60) / 0.35f, 1e-4) << "linear by default";
    EXPECT_TRUE(canvas->enabled());
    EXPECT_FALSE(panel->Interactable());
    app.StepFrames(19);
    EXPECT_LT(panel->animationProgress, 1.f);
    EXPECT_TRUE(events.empty());
    app.StepFrames(1);  // 0.45 s
    EXPECT_EQ(panel->animationProgress, 1.f);
    EXPECT_TRUE(panel->Interactable());
    EXPECT_EQ(events, std::vector<std::string>{"show@27"});
}

TEST_F(PanelTest, FadeOutHidesAndOptionallyDestroysThePanel) {
    for (bool destroyOnHide : {false, true}) {
        SCOPED_TRACE(destroyOnHide);
        events.clear();
        auto* panel = MakePanel([&](CanvasPanelAnimation& p) {
            p.visibleOnStart = true;
            p.destroyOnHide = destroyOnHide;
            p.fadeOutEaseType = Ease::InQuad;
        });
        Node* node = panelNode;
        WeakRef<Node> weak = node;
        panel->FadeOut();
        // The delay takes 6 of these frames and leaves 11 of fading. The exact half would be 10.5,
        // hence the correction in the expected value, which equals 1 - (11 / 21)^2, about 0.726.
        app.StepFrames(7 + 10);
        // InQuad: a quarter of the way after half the time.
        EXPECT_NEAR(panel->animationProgress, 1 - 0.25f * (11 * 11) / (10.5f * 10.5f), 1e-3);
        app.StepFrames(10);
        EXPECT_EQ(events.back(), "hide@" + std::to_string(Time::frameCount()));
        EXPECT_EQ(events.size(), 2u)
            << "the initial show and the hide, no show as it starts to hide";
        // With destroyOnHide set, panel points to a destroyed component from here on, so its
        // fields are read in the other branch only.
        if (destroyOnHide) {
            EXPECT_FALSE(weak) << "gone at the end of the frame the fade ended";
        } else {
            ASSERT_TRUE(weak);
            EXPECT_EQ(panel->animationProgress, 0.f);
            EXPECT_FALSE(canvas->enabled());
            Destroy(node);
            app.StepFrame();
        }
    }
}

TEST_F(PanelTest, FadeInDuringAFadeOutGoesOnFromWhereItIs) {
    auto* panel = MakePanel([](CanvasPanelAnimation& p) { p.visibleOnStart = true; });
    events.clear();
    panel->FadeOut();
    app.StepFrames(6 + 11);  // half way out
    float reached = panel->animationProgress;
    ASSERT_NEAR(reached, 0.5f, 0.03f);
    panel->FadeIn();
    app.StepFrames(6);
    EXPECT_EQ(panel->animationProgress, reached) << "holds during the delay, no jump to 0";
    app.StepFrames(1);
    // The new fade covers the rest of the way, not the full range. 11 of 21 frames out left about
    // 0.476, so its first step gives 0.476 + 0.524 / 21, about 0.501.
    EXPECT_NEAR(panel->animationProgress, reached + (1 - reached) * (1.f / 60) / 0.35f, 1e-4);
    app.Advance(1);
    EXPECT_EQ(panel->animationProgress, 1.f);
    // The second fade starts on frame 17 and takes its own 27 frames: 44.
    EXPECT_EQ(events, std::vector<std::string>{"show@44"}) << "the stopped fade-out never reports";
}

TEST_F(PanelTest, RealTimeFadesRunWhileTheGameIsPaused) {
    auto* real = MakePanel([](CanvasPanelAnimation& p) { p.ignoreTimeScale = true; });
    // The second MakePanel overwrites group, so the first panel's is saved here.
    CanvasGroup* realGroup = group;
    auto* scaled = MakePanel();
    Time::SetTimeScale(0);
    real->FadeIn();
    scaled->FadeIn();
    app.Advance(1);
    EXPECT_EQ(real->animationProgress, 1.f);
    EXPECT_EQ(realGroup->alpha, 1.f);
    EXPECT_EQ(scaled->animationProgress, 0.f);
}

TEST_F(PanelTest, NoCallbackAfterThePanelIsGone) {
    auto* panel = MakePanel([](CanvasPanelAnimation& p) { p.visibleOnStart = true; });
    events.clear();
    panel->FadeOut();
    // Frame 15 is past the delay and short of the end on frame 27, so the panel is destroyed in
    // the middle of its fade.
    app.StepFrames(15);
    Destroy(panelNode);
    app.Advance(1);
    EXPECT_TRUE(events.empty());
}

TEST_F(PanelTest, WorksWithoutGroupCanvasOrContent) {
    Node* bare = app.root().AddChild("Bare");
    auto* panel = bare->AddComponent<CanvasPanelAnimation>();
    panel->FadeIn();
    app.Advance(1);
    EXPECT_EQ(panel->animationProgress, 1.f);
    // Progress reaches 1, but without a CanvasGroup the panel does not count as interactable.
    EXPECT_FALSE(panel->Interactable());
}

}  // namespace
}  // namespace velmora
