/*
 * Tests single tweens from creation to their end: timing, loops, ownership, stopping, value types
 * and the helpers for nodes and UI components. Most tests build a tween in a fresh world, step
 * whole 60 Hz frames and check what a Recorder noted about updates and completions. Expected
 * frames follow from seconds times 60, counted from the moment the tween was made. A recurring
 * rule is that a tween whose owner is gone calls nothing, even when destruction and the final
 * update fall in the same frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "TweenTestWorld.h"
#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace velmora {
namespace {

using test::TweenTestWorld;

// One setter call and the frame it came on. A frame of -1 marks an entry written by an OnUpdate
// callback instead.
struct Sample {
    long long frame;
    float value;
};

// Collects what a tween reports. Both closures hold this, so a Recorder must stay where it is
// while frames run.
struct Recorder {
    std::vector<Sample> updates;
    std::vector<long long> completions;
    std::function<void(float)> Setter() {
        return [this](float v) { updates.push_back({Time::frameCount(), v}); };
    }
    std::function<void()> Completion() {
        return [this] { completions.push_back(Time::frameCount()); };
    }
};

TEST(TweenTimingTest, CompletesOnTheFirstFrameElapsedReachesDelayPlusDuration) {
    struct Case {
        float delay, duration;
        long long frame;  // 60 Hz frames, tween made before frame 1
    };
    // The frame is (delay + duration) * 60 rounded up, and at least 1: 0.1 + 0.35 gives 27, while
    // 0.51 gives 30.6 and so 31. Sums such as 0.2 + 0.7 land right on a frame, where a small
    // rounding error in the summed steps must not cost an extra frame.
    const Case cases[] = {
        {0, 0.5f, 30}, {0.1f, 0.35f, 27}, {0, 0.3f, 18},    {0, 1.f / 60, 1},
        {0, 0, 1},     {0.25f, 0, 15},    {0.2f, 0.7f, 54}, {0, 0.51f, 31},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "delay " << c.delay << " duration " << c.duration);
        TweenTestWorld w;
        Recorder r;
        Tweens::Value(w.owner, 0.1f, 0.7f, c.duration, r.Setter())
            .SetEase(Ease::Linear)
            .SetDelay(c.delay)
            .OnComplete(r.Completion());
        // The five spare frames would expose a second completion or an update after the end.
        w.Frames(c.frame + 5);
        ASSERT_EQ(r.completions, std::vector<long long>{c.frame});
        ASSERT_FALSE(r.updates.empty());
        EXPECT_EQ(r.updates.back().frame, c.frame);
        EXPECT_EQ(r.updates.back().value, 0.7f) << "exactly the end value";
        // Skips the last update, which was checked above. The small allowance in the delay check
        // is needed because a float such as 0.1f is slightly larger than six frames of time.
        for (std::size_t i = 0; i + 1 < r.updates.size(); ++i) {
            EXPECT_LT(r.updates[i].value, 0.7f);
            // Nothing before the delay is over.
            EXPECT_GE(r.updates[i].frame * (1.0 / 60) + 1e-5, c.delay);
        }
    }
}

TEST(TweenTimingTest, IntermediateValuesFollowTheEase) {
    TweenTestWorld w;
    Recorder r;
    Tweens::Value(w.owner, 10.f, 20.f, 0.5f, r.Setter()).SetEase(Ease::InQuad);
    w.Frames(15);
    // One update per frame, including the first.
    ASSERT_EQ(r.updates.size(), 15u);
    EXPECT_NEAR(r.updates.back().value, 10 + 10 * 0.25f, 1e-4);  // half way, squared
}

TEST(TweenTimingTest, StartedInUpdateShowsItsStartValueThatFrame) {
    TweenTestWorld w;
    Recorder r, zero;
    w.Frames(3);
    bool made = false;
    // The hook runs before the tweens are updated in the same frame, so these tweens get their
    // first update with no time elapsed.
    w.hook->fn = [&] {
        // The hook is called on every frame, but the tweens must be made once.
        if (made)
            return;
        made = true;
        Tweens::Value(w.owner, 0.f, 1.f, 0.5f, r.Setter())
            .SetEase(Ease::Linear)
            .OnComplete(r.Completion());
        Tweens::Value(w.owner, 0.f, 1.f, 0.f, zero.Setter()).OnComplete(zero.Completion());
    };
    w.Frames(1);
    ASSERT_EQ(r.updates.size(), 1u);
    EXPECT_EQ(r.updates[0].frame, 4);
    EXPECT_EQ(r.updates[0].value, 0.f);
    EXPECT_EQ(zero.completions, std::vector<long long>{4}) << "duration 0 ends on its first update";
    w.Frames(40);
    // Time counts from the creation on frame 4, not from the start of the world.
    EXPECT_EQ(r.completions, std::vector<long long>{4 + 30});
}

TEST(TweenTimingTest, TweenStartedByACompletionBeginsNextFrame) {
    TweenTestWorld w;
    Recorder second;
    // This completion fires during the tween update of frame 30. The new tween must wait for frame
    // 31, or it would spend time that passed before it existed.
    Tweens::Value(w.owner, 0.f, 1.f, 0.5f).OnComplete([&] {
        Tweens::Value(w.owner, 0.f, 1.f, 0.5f, second.Setter())
            .SetEase(Ease::Linear)
            .OnComplete(second.Completion());
    });
    w.Frames(30);
    EXPECT_TRUE(second.updates.empty());
    w.Frames(1);
    ASSERT_EQ(second.updates.size(), 1u);
    // One frame out of the 30 that make up half a second.
    EXPECT_NEAR(second.updates[0].value, 1.f / 30, 1e-5) << "one frame of time since it was made";
    w.Frames(40);
    EXPECT_EQ(second.completions, std::vector<long long>{60});
}

TEST(TweenTimingTest, TimeScaleDrivesGameTimeTweensOnly) {
    struct Case {
        double scale;
        long long scaledFrame;  // -1: never
    };
    // The duration is divided by the scale: at 2, half a second of game time takes 15 frames, at
    // 0.5 it takes 60, and at 0 it never passes.
    for (const auto& c : {Case{0, -1}, Case{2, 15}, Case{0.5, 60}}) {
        SCOPED_TRACE(c.scale);
        TweenTestWorld w;
        // Must follow the construction of the world, which resets the scale to 1.
        Time::SetTimeScale(c.scale);
        Recorder scaled, real;
        Tweens::Value(w.owner, 0.f, 1.f, 0.5f, scaled.Setter()).OnComplete(scaled.Completion());
        Tweens::Value(w.owner, 0.f, 1.f, 0.5f, real.Setter())
            .SetIgnoreTimeScale()
            .OnComplete(real.Completion());
        w.Frames(120);
        EXPECT_EQ(real.completions, std::vector<long long>{30});
        if (c.scaledFrame < 0) {
            EXPECT_TRUE(scaled.completions.empty());
            // A paused tween may still write its start value, but must not move away from it.
            for (auto& s : scaled.updates)
                EXPECT_EQ(s.value, 0.f);
        } else {
            EXPECT_EQ(scaled.completions, std::vector<long long>{c.scaledFrame});
        }
    }
}

TEST(TweenLoopTest, LoopsRestartOrPingPong) {
    struct Case {
        int loops;
        LoopType type;
        float at45;  // value half way through the second loop
        float end;
        long long completion;
    };
    // A loop is 30 frames, so the completion frame is loops * 30. With PingPong an even number of
    // loops ends back at the start value and an odd number at the end value.
    const Case cases[] = {
        {3, LoopType::Restart, 0.5f, 1.f, 90},
        {2, LoopType::PingPong, 0.5f, 0.f, 60},
        {3, LoopType::PingPong, 0.5f, 1.f, 90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.loops << " loops, type " << static_cast<int>(c.type));
        TweenTestWorld w;
        Recorder r;
        Tweens::Value(w.owner, 0.f, 1.f, 0.5f, r.Setter())
            .SetEase(Ease::Linear)
            .SetLoops(c.loops, c.type)
            .OnComplete(r.Completion());
        w.Frames(120);
        // Guards the fixed indices below; reading past the vector would be undefined.
        ASSERT_GE(r.updates.size(), 45u);
        EXPECT_NEAR(r.updates[44].value, c.at45, 1e-5);
        // Index 44 is halfway and looks the same in both directions. Index 39 is frame 40, ten
        // frames into the second loop, and tells them apart: 1/3 going forward, 2/3 coming back.
        EXPECT_NEAR(r.updates[39].value, c.type == LoopType::Restart ? 1.f / 3 : 2.f / 3, 1e-5);
        EXPECT_EQ(r.completions, std::vector<long long>{c.completion});
        EXPECT_EQ(r.updates.back().value, c.end);
    }
}

TEST(TweenLoopTest, EndlessLoopRunsUntilCompletedByHand) {
    TweenTestWorld w;
    Recorder r;
    auto h =
        Tweens::Value(w.owner, 0.f, 1.f, 0.1f, r.Setter()).SetLoops(-1).OnComplete(r.Completion());
    // Six frames a loop, so this covers 100 loops.
    w.Frames(600);
    EXPECT_TRUE(h.IsActive());
    EXPECT_TRUE(r.completions.empty());
    // Takes effect inside the call: the end value is written and the completion runs without
    // another frame.
    h.Complete();
    EXPECT_EQ(r.updates.back().value, 1.f);
    EXPECT_EQ(r.completions.size(), 1u);
    EXPECT_FALSE(h.IsActive());
}

class TweenOwnerTest : public ::testing::Test {
  protected:
    TweenTestWorld w;
    Recorder r;
};

TEST_F(TweenOwnerTest, DestroyedOwnerGetsNoCallbackEvenOnItsFinalFrame) {
    auto h = Tweens::Value(w.owner, 0.f, 1.f, 0.5f, r.Setter())
                 .OnUpdate([&] {
                     // Adds an entry beside the setter's, so the size comparisons below also catch
                     // a stray OnUpdate call.
                     r.updates.push_back({-1, 0});
                 })
                 .OnComplete(r.Completion());
    // Stops one frame short, so the final update and the destruction compete in frame 30.
    w.Frames(29);
    auto seen = r.updates.size();
    // Destroy() waits for the end of the frame, but the tween must stop right away.
    // Once: the pointer is freed at the end of that frame.
    w.hook->fn = [&] { Destroy(std::exchange(w.owner, nullptr)); };
    w.Frames(1);
    EXPECT_EQ(r.updates.size(), seen);
    EXPECT_TRUE(r.completions.empty());
    EXPECT_FALSE(h.IsActive());
    w.Frames(5);
    EXPECT_EQ(r.updates.size(), seen);
    EXPECT_TRUE(r.completions.empty());
}

TEST_F(TweenOwnerTest, DestroyingAnAncestorDropsTheTween) {
    Node* child = w.owner->AddChild("Child");
    auto h = Tweens::Move(child, {100, 0}, 0.5f).OnComplete(r.Completion());
    w.Frames(5);
    Destroy(w.owner);
    // Checked before any step: the tween on the child ends as soon as its ancestor is marked for
    // destruction.
    EXPECT_FALSE(h.IsActive());
    EXPECT_FALSE(Tweens::IsTweening(child));
    w.Frames(60);
    EXPECT_TRUE(r.completions.empty());
}

TEST_F(TweenOwnerTest, OwnerDestroyedByItsOwnFinalUpdateSkipsCompletion) {
    Tweens::Value(w.owner, 0.f, 1.f, 0.5f, [&](float v) {
        // The exact comparison works because the last update delivers the end value itself, not an
        // interpolated one. Completion would come next, so the owner has to be checked again
        // between the two.
        if (v == 1.f)
            Destroy(w.owner);
    }).OnComplete(r.Completion());
    w.Frames(40);
    EXPECT_TRUE(r.completions.empty());
}

TEST_F(TweenOwnerTest, NullOwnerMakesAnInertHandle) {
    LogCapture log;
    // Later calls in the chain must accept the inert handle; the id is not registered either, as
    // the last check shows.
    auto h = Tweens::Value(static_cast<Node*>(nullptr), 0.f, 1.f, 0.5f, r.Setter())
                 .SetId("x")
                 .OnComplete(r.Completion());
    EXPECT_FALSE(h.IsActive());
    EXPECT_TRUE(log.Contains("owner"));
    w.Frames(40);
    EXPECT_TRUE(r.updates.empty());
    EXPECT_TRUE(r.completions.empty());
    EXPECT_FALSE(Tweens::IsTweening("x"));
}

TEST_F(TweenOwnerTest, TweensGoWithTheirWorld) {
    // Declared outside the block so that the handle outlives the world its tween belongs to.
    TweenHandle h;
    {
        TweenTestWorld other;
        h = Tweens::Value(other.owner, 0.f, 1.f, 0.5f, r.Setter());
        EXPECT_TRUE(h.IsActive());
    }
    EXPECT_FALSE(h.IsActive());
    h.Stop(true);  // inert: no crash, no callback
    EXPECT_TRUE(r.updates.empty());
}

class TweenStopTest : public ::testing::Test {
  protected:
    TweenTestWorld w;
    Recorder fadeA, fadeB, move;
};

TEST_F(TweenStopTest, StopByIdSkipsCompletionAndLeavesOthersRunning) {
    auto a = Tweens::Value(w.owner, 0.f, 1.f, 0.5f, fadeA.Setter())
                 .SetId("fade")
                 .OnComplete(fadeA.Completion());
    Node* other = w.world.sceneRoot().AddChild("Other");
    Tweens::Value(other, 0.f, 1.f, 0.5f, fadeB.Setter())
        .SetId("fade")
        .OnComplete(fadeB.Completion());
    Tweens::Value(w.owner, 0.f, 1.f, 0.5f, move.Setter())
        .SetId("move")
        .OnComplete(move.Completion());
    w.Frames(10);
    EXPECT_TRUE(Tweens::IsTweening("fade"));
    // Ids are matched across owners, so both fades are stopped and counted.
    EXPECT_EQ(Tweens::Stop("fade"), 2);
    EXPECT_FALSE(Tweens::IsTweening("fade"));
    EXPECT_FALSE(a.IsActive());
    // Stopped tweens are no longer found, and an unknown id likewise gives 0 rather than an error.
    EXPECT_EQ(Tweens::Stop("fade"), 0);
    EXPECT_EQ(Tweens::Stop("nothing"), 0);
    auto seen = fadeA.updates.size();
    w.Frames(40);
    EXPECT_EQ(fadeA.updates.size(), seen);
    EXPECT_TRUE(fadeA.completions.empty());
    EXPECT_TRUE(fadeB.completions.empty());
    EXPECT_EQ(move.completions, std::vector<long long>{30});
    EXPECT_FALSE(Tweens::IsTweening("move")) << "finished tweens are not tweening";
}

TEST_F(TweenStopTest, StopWithCompleteJumpsToTheEndAtOnce) {
    Tweens::Value(w.owner, 0.f, 1.f, 0.5f, fadeA.Setter())
        .SetId("fade")
        .OnComplete(fadeA.Completion());
    w.Frames(10);
    EXPECT_EQ(Tweens::Stop("fade", true), 1);
    EXPECT_EQ(fadeA.updates.back().value, 1.f);
    // The completion runs inside Stop, while the frame counter still reads 10. The frames after it
    // show that it does not run again.
    EXPECT_EQ(fadeA.completions, std::vector<long long>{10});
    w.Frames(40);
    EXPECT_EQ(fadeA.completions.size(), 1u);
}

TEST_F(TweenStopTest, StopAllByOwnerAndHandleStop) {
    auto a = Tweens::Value(w.owner, 0.f, 1.f, 0.5f, fadeA.Setter()).OnComplete(fadeA.Completion());
    Tweens::Rotate(w.owner, 90, 0.5f).OnComplete(fadeB.Completion());
    Node* other = w.world.sceneRoot().AddChild("Other");
    auto m = Tweens::Move(other, {10, 10}, 0.5f).OnComplete(move.Completion());
    EXPECT_TRUE(Tweens::IsTweening(w.owner));
    EXPECT_EQ(Tweens::ActiveCount(), 3);
    // Selects by owner, whatever kind of tween it is: the value tween and the rotation go, the
    // move on the other node stays.
    EXPECT_EQ(Tweens::StopAll(w.owner), 2);
    EXPECT_FALSE(Tweens::IsTweening(w.owner));
    EXPECT_FALSE(a.IsActive());
    m.Stop();
    // A second stop on the same handle does nothing.
    m.Stop();
    EXPECT_FALSE(m.IsActive());
    w.Frames(40);
    EXPECT_TRUE(fadeA.completions.empty() && fadeB.completions.empty() && move.completions.empty());
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenStopTest, CompletionMayStopOthersAndStartNewOnes) {
    // Both end on frame 30; the first one's completion stops the second before its turn,
    // stops one that already ran this frame, and starts a third.
    Recorder third, earlier;
    // Made first and twice as long, so on frame 30 it has already been updated when the completion
    // below stops it.
    auto early =
        Tweens::Value(w.owner, 0.f, 1.f, 1.f, earlier.Setter()).OnComplete(earlier.Completion());
    // Declared ahead of the tween that stops it, because the lambda refers to it; it is assigned
    // before the first frame runs.
    TweenHandle b;
    Tweens::Value(w.owner, 0.f, 1.f, 0.5f, fadeA.Setter()).OnComplete([&] {
        fadeA.completions.push_back(Time::frameCount());
        b.Stop();
        early.Stop();
        Tweens::Value(w.owner, 0.f, 1.f, 0.25f, third.Setter()).OnComplete(third.Completion());
    });
    b = Tweens::Value(w.owner, 0.f, 1.f, 0.5f, fadeB.Setter()).OnComplete(fadeB.Completion());
    w.Frames(60);
    EXPECT_EQ(fadeA.completions, std::vector<long long>{30});
    EXPECT_TRUE(fadeB.completions.empty());
    // Updates came on frames 1 to 29. On frame 30 it was stopped before its turn, so the update
    // loop must notice a tween that ends while the loop is under way.
    EXPECT_EQ(fadeB.updates.size(), 29u) << "no update on the frame it was stopped";
    EXPECT_TRUE(earlier.completions.empty());
    // Started on frame 30, plus 15 frames for a quarter of a second.
    EXPECT_EQ(third.completions, std::vector<long long>{45});
}

TEST_F(TweenStopTest, CallbacksMayStopOrCompleteTheirOwnTween) {
    TweenHandle self;
    int updates = 0;
    // The first update calls Complete, which calls this setter again with the end value. The
    // nested Complete must be ignored, after which the completion runs once, still in frame 1.
    self = Tweens::Value(w.owner, 0.f, 1.f, 0.5f, [&](float) {
               ++updates;
               self.Complete();  // also runs inside the final update: must not recurse
           }).OnComplete(fadeA.Completion());
    w.Frames(5);
    EXPECT_EQ(fadeA.completions, std::vector<long long>{1});
    EXPECT_EQ(updates, 2);  // the first update, then the jump to the end

    TweenHandle stopper;
    // With a duration of 0 the first update is also the last, so the stop falls between the final
    // value and the completion.
    stopper = Tweens::Value(w.owner, 0.f, 1.f, 0.f, [&](float) {
                  stopper.Stop();
              }).OnComplete(fadeB.Completion());
    w.Frames(2);
    EXPECT_TRUE(fadeB.completions.empty()) << "stopped in its final update";
}

TEST(TweenValueTest, Vec2AndColorTweensAndTypedUpdates) {
    TweenTestWorld w;
    std::vector<Vec2> points;
    Color last;
    // No setter is given here; the values arrive through the typed OnUpdate alone.
    Tweens::Value(w.owner, Vec2{0, 0}, Vec2{10, -20}, 0.5f)
        .SetEase(Ease::Linear)
        .OnUpdate([&](Vec2 v) { points.push_back(v); });
    Tweens::Value(w.owner, Color::Clear(), Color{1, 0.5f, 0.25f, 1}, 0.5f, [&](Color c) {
        last = c;
    }).SetEase(Ease::Linear);
    w.Frames(15);
    EXPECT_NEAR(points.back().x, 5, 1e-4);
    EXPECT_NEAR(points.back().y, -10, 1e-4);
    EXPECT_NEAR(last.g, 0.25f, 1e-5);
    w.Frames(15);
    EXPECT_EQ(points.back(), (Vec2{10, -20}));
    EXPECT_EQ(last, (Color{1, 0.5f, 0.25f, 1}));

    LogCapture log;
    bool called = false;
    // The callback takes a Vec2 but the tween carries a float, so it is never called and the
    // mismatch is logged.
    Tweens::Value(w.owner, 0.f, 1.f, 0.1f).OnUpdate([&](Vec2) { called = true; });
    w.Frames(10);
    EXPECT_FALSE(called);
    EXPECT_TRUE(log.Contains("type"));
}

TEST(TweenValueTest, CustomCurveReplacesTheEase) {
    TweenTestWorld w;
    Recorder r;
    // A there-and-back curve: the end value is where the curve ends, the start.
    Tweens::Value(w.owner, 0.f, 10.f, 0.5f, r.Setter()).SetEase([](float t) {
        // Peaks at 1 for t = 0.5 and returns to 0 at t = 1. The final value therefore comes from
        // the curve, not from the stated end value.
        return 4 * t * (1 - t);
    });
    w.Frames(30);
    EXPECT_NEAR(r.updates[14].value, 10.f, 1e-4);
    EXPECT_EQ(r.updates.back().value, 0.f);
}

TEST(TweenNodeTest, TransformHelpersStartFromTheValueWhenTheyBegin) {
    TweenTestWorld w;
    RectTransform& rt = w.owner->rect();
    rt.anchoredPosition = {0, 0};
    Tweens::Move(w.owner, {100, 50}, 0.5f).SetEase(Ease::Linear).SetDelay(0.5f);
    Tweens::Resize(w.owner, {200, 40}, 0.5f).SetEase(Ease::Linear);
    Tweens::Scale(w.owner, 2.f, 0.5f).SetEase(Ease::Linear);
    Tweens::Rotate(w.owner, -90, 0.5f).SetEase(Ease::Linear);
    // The delayed move has not begun yet, so the position can still be changed under it.
    w.Frames(10);
    rt.anchoredPosition = {60, 10};  // moved by someone else during the delay
    w.Frames(20);
    EXPECT_EQ(rt.sizeDelta, (Vec2{200, 40}));
    // A single factor scales x and y and leaves z at 1.
    EXPECT_EQ(rt.localScale, (Vec3{2, 2, 1}));
    EXPECT_EQ(rt.rotationZ, -90);
    // Frame 30 is where the delay ends; the move takes its start from here, not from the {0, 0} of
    // its creation.
    EXPECT_EQ(rt.anchoredPosition, (Vec2{60, 10}));
    w.Frames(15);
    // Halfway from 60 to 100, and from 10 to 30 in y on the way to 50. A start of 0 would have
    // given 50 and 25.
    EXPECT_NEAR(rt.anchoredPosition.x, 80, 1e-3);
    EXPECT_NEAR(rt.anchoredPosition.y, 30, 1e-3);
    w.Frames(15);
    EXPECT_EQ(rt.anchoredPosition, (Vec2{100, 50}));
}

TEST(TweenNodeTest, FadeWritesThroughTheSetter) {
    TweenTestWorld w;
    float alpha = 1;
    // The node serves as the owner; the faded value lives in the local variable behind the setter.
    auto h = Tweens::Fade(w.owner, 1.f, 0.f, 0.25f, [&](float a) { alpha = a; });
    w.Frames(15);
    EXPECT_EQ(alpha, 0.f);
    EXPECT_FALSE(h.IsActive());
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

TEST(TweenUiFadeTest, GroupAndGraphicFadesStartFromTheirAlphaAndKeepTheColour) {
    TweenTestWorld w;
    auto* group = w.owner->AddComponent<CanvasGroup>();
    Node* picture = w.owner->AddChild("Picture");
    auto* image = picture->AddComponent<Image>();
    image->color = {1, 0.5f, 0.25f, 1};
    group->alpha = 1;
    Tweens::Fade(group, 0.f, 0.5f).SetEase(Ease::Linear).SetDelay(0.25f);
    Tweens::Fade(image, 0.f, 0.5f).SetEase(Ease::Linear);
    w.Frames(5);
    // The delay ends on frame 15, so this change on frame 5 becomes the start of the fade.
    group->alpha = 0.5f;  // changed by someone else before the delayed fade begins
    w.Frames(10);
    EXPECT_NEAR(image->color.a, 0.5f, 1e-5);
    // The colour channels differ from one another, so a fade that overwrote more than alpha would
    // show here.
    EXPECT_EQ(image->color.r, 1.f);
    EXPECT_EQ(image->color.g, 0.5f);
    EXPECT_EQ(image->color.b, 0.25f);
    w.Frames(15);
    EXPECT_EQ(image->color.a, 0.f);
    EXPECT_NEAR(group->alpha, 0.25f, 1e-5) << "half way from 0.5 to 0";
    w.Frames(15);
    EXPECT_EQ(group->alpha, 0.f);
}

TEST(TweenUiFadeTest, DestroyingTheComponentAloneStopsItsTweens) {
    TweenTestWorld w;
    auto* group = w.owner->AddComponent<CanvasGroup>();
    auto* image = w.owner->AddComponent<Image>();
    Recorder r;
    // Tied to the component itself, so it can end while the node lives on.
    auto fade = Tweens::Fade(group, 0.f, 0.5f).OnComplete(r.Completion());
    // The node owns this tween, but the binding also makes it depend on the image.
    auto bound =
        Tweens::Value(w.owner, 0.f, 1.f, 0.5f, r.Setter()).BindTo(image).OnComplete(r.Completion());
    w.Frames(5);
    auto seen = r.updates.size();
    Destroy(group);
    Destroy(image);
    w.Frames(40);
    EXPECT_FALSE(fade.IsActive());
    EXPECT_FALSE(bound.IsActive());
    EXPECT_EQ(r.updates.size(), seen);
    EXPECT_TRUE(r.completions.empty());
    // Both components are really gone while their node remains, so the tweens did not stop because
    // of the node.
    EXPECT_TRUE(w.owner->components().empty());
}

TEST(TweenUiFadeTest, NullComponentMakesAnInertHandle) {
    TweenTestWorld w;
    LogCapture log;
    // The casts choose the overload, which a bare nullptr would leave ambiguous. Each call logs
    // one message, hence the count of 2 below.
    EXPECT_FALSE(Tweens::Fade(static_cast<CanvasGroup*>(nullptr), 0.f, 1.f).IsActive());
    EXPECT_FALSE(Tweens::Fade(static_cast<Graphic*>(nullptr), 0.f, 1.f).IsActive());
    EXPECT_EQ(log.Count("owner"), 2);
}

}  // namespace
}  // namespace velmora
