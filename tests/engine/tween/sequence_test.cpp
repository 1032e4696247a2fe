/*
 * Tests sequences, which play tweens, pauses and callbacks on one shared timeline. Tweens built by
 * Linear and callbacks built by Mark append text with the current frame number to a common event
 * list, so one comparison checks both order and timing. The world advances 60 frames per second,
 * which turns a timeline position in seconds into a frame by multiplying by 60. Further tests
 * cover dead owners, stopping by id, time scale, and edits that come too late.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "TweenTestWorld.h"
#include "engine/core/Log.h"
#include "engine/tween/Tween.h"

namespace velmora {
namespace {

using test::TweenTestWorld;

class SequenceTest : public ::testing::Test {
  protected:
    // Records "what@frame".
    std::function<void()> Mark(std::string what) {
        // The frame is read when the callback fires, not when it is made.
        return [this, what] { events.push_back(what + "@" + std::to_string(Time::frameCount())); };
    }
    TweenHandle Linear(float duration, std::string tag) {
        return Tweens::Value(
                   w.owner, 0.f, 1.f, duration,
                   [this, tag](float v) {
                       // The start value 0 does not count as beginning, so the entry appears on
                       // the first frame with real progress. The set keeps later updates silent;
                       // tags must therefore differ within a test.
                       if (v > 0 && started.insert(tag).second)
                           events.push_back(tag + " begins@" + std::to_string(Time::frameCount()));
                   })
            .SetEase(Ease::Linear)
            .OnComplete(Mark(tag + " ends"));
    }

    // Destroyed after the two containers below, so pending tweens must not call back while the
    // world is torn down.
    TweenTestWorld w;
    std::vector<std::string> events;
    std::set<std::string> started;
};

TEST_F(SequenceTest, TimelineOfAppendJoinIntervalAndCallbacks) {
    // a: 0..0.5, b: 0.5..0.75, c joined with b: 0.5..1.0, interval to 1.25, then a callback;
    // callbacks inserted at 0.1 and 0.6.
    Tweens::NewSequence(w.owner)
        .Append(Linear(0.5f, "a"))
        .Append(Linear(0.25f, "b"))
        .Join(Linear(0.5f, "c"))
        .AppendInterval(0.25f)
        .AppendCallback(Mark("appended"))
        .InsertCallback(0.1f, Mark("at 0.1"))
        .InsertCallback(0.6f, Mark("at 0.6"))
        .OnComplete(Mark("sequence ends"));
    w.Frames(100);
    // Member a ends on frame 30, where b and c still stand at 0, so they are logged as beginning
    // on 31. The interval runs from 1.0 to 1.25, hence frame 75, and the appended callback comes
    // before the sequence's own completion.
    EXPECT_EQ(events,
              (std::vector<std::string>{"a begins@1", "at 0.1@6", "a ends@30", "b begins@31",
                                        "c begins@31", "at 0.6@36", "b ends@45", "c ends@60",
                                        "appended@75", "sequence ends@75"}));
}

TEST_F(SequenceTest, DurationDelayAndCallbacksPastTheEnd) {
    auto seq = Tweens::NewSequence(w.owner)
                   .Append(Linear(0.5f, "a"))
                   .InsertCallback(1.f, Mark("late"))
                   .SetDelay(0.5f)
                   .OnComplete(Mark("done"));
    // The callback at 1.0 stretches the timeline beyond the 0.5 seconds of its tween. The delay
    // counts only towards the total, and everything fires 30 frames later: (0.5 + 1.0) * 60 = 90.
    EXPECT_FLOAT_EQ(seq.Duration(), 1.f);
    EXPECT_FLOAT_EQ(seq.TotalDuration(), 1.5f);
    w.Frames(120);
    EXPECT_EQ(events, (std::vector<std::string>{"a begins@31", "a ends@60", "late@90", "done@90"}));
}

TEST_F(SequenceTest, MembersStartFromWhereThePreviousOneLeftTheNode) {
    w.owner->rect().anchoredPosition = {0, 0};
    // Had the second move read its start when it was created, it would begin at x = 0 and pull the
    // node back.
    Tweens::NewSequence(w.owner)
        .Append(Tweens::Move(w.owner, {100, 0}, 0.25f).SetEase(Ease::Linear))
        .Append(Tweens::Move(w.owner, {100, 100}, 0.25f).SetEase(Ease::Linear));
    w.Frames(15);
    EXPECT_EQ(w.owner->rect().anchoredPosition, (Vec2{100, 0}));
    w.Frames(8);
    EXPECT_NEAR(w.owner->rect().anchoredPosition.x, 100, 1e-4) << "second move keeps x";
    // Eight of the 15 frames have passed: 100 * 8 / 15.
    EXPECT_NEAR(w.owner->rect().anchoredPosition.y, 800.f / 15, 1e-3);
    w.Frames(7);
    EXPECT_EQ(w.owner->rect().anchoredPosition, (Vec2{100, 100}));
}

TEST_F(SequenceTest, DiesWithItsOwnerAndSkipsMembersWhoseOwnerDied) {
    Node* memberOwner = w.world.sceneRoot().AddChild("Member");
    auto member = Tweens::Value(memberOwner, 0.f, 1.f, 0.25f).OnComplete(Mark("member ends"));
    auto seq = Tweens::NewSequence(w.owner)
                   .Append(member)
                   .AppendCallback(Mark("after member"))
                   .Append(Linear(0.5f, "a"))
                   .OnComplete(Mark("sequence ends"));
    w.Frames(5);
    Destroy(memberOwner);
    w.Frames(25);
    EXPECT_FALSE(member.IsActive());
    // The dead member logs no end, yet its 0.25 seconds stay on the timeline, so the next callback
    // still waits for frame 15.
    EXPECT_EQ(events, (std::vector<std::string>{"after member@15", "a begins@16"}));

    events.clear();
    // Once: the pointer is freed at the end of that frame.
    w.hook->fn = [&] { Destroy(std::exchange(w.owner, nullptr)); };
    w.Frames(60);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(SequenceTest, StopByIdStopsMembersTooOrRunsTheRestInOrder) {
    auto a = Linear(0.5f, "a");
    Tweens::NewSequence(w.owner).Append(a).AppendCallback(Mark("cb")).SetId("intro");
    auto b = Linear(0.5f, "b");
    Tweens::NewSequence(w.owner)
        .Append(b)
        .AppendCallback(Mark("cb2"))
        .SetId("outro")
        .OnComplete(Mark("outro ends"));
    w.Frames(5);
    EXPECT_TRUE(Tweens::IsTweening("intro"));
    // The count covers the sequence alone; its member stops too but is not added.
    EXPECT_EQ(Tweens::Stop("intro"), 1);
    EXPECT_FALSE(a.IsActive()) << "a member stops with its sequence";
    EXPECT_FALSE(Tweens::IsTweening("intro"));
    events.clear();
    EXPECT_EQ(Tweens::Stop("outro", true), 1);
    // Completing runs the remaining steps inside the Stop call, in timeline order, so all carry
    // frame 5 although no frame was stepped.
    EXPECT_EQ(events, (std::vector<std::string>{"b ends@5", "cb2@5", "outro ends@5"}));
    w.Frames(60);
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(SequenceTest, MemberIdsAreFoundInsideSequences) {
    auto a = Linear(0.5f, "a").SetId("inner");
    Tweens::NewSequence(w.owner).Append(a).Append(Linear(0.25f, "b")).OnComplete(Mark("done"));
    w.Frames(5);
    EXPECT_TRUE(Tweens::IsTweening("inner"));
    EXPECT_EQ(Tweens::Stop("inner"), 1);
    w.Frames(60);
    // The stopped member is skipped; the rest keeps its times.
    EXPECT_EQ(events,
              (std::vector<std::string>{"a begins@1", "b begins@31", "b ends@45", "done@45"}));
}

TEST_F(SequenceTest, IgnoringTimeScaleRunsWhileTheGameIsPaused) {
    // The scale is global state; the test world's destructor sets it back to 1 for later tests.
    Time::SetTimeScale(0);
    Tweens::NewSequence(w.owner)
        .Append(Linear(0.25f, "real"))
        .SetIgnoreTimeScale()
        .OnComplete(Mark("real seq"));
    Tweens::NewSequence(w.owner).Append(Linear(0.25f, "game")).OnComplete(Mark("game seq"));
    w.Frames(30);
    // The scaled sequence logs nothing, not even a beginning, because its value never rises above
    // 0.
    EXPECT_EQ(events, (std::vector<std::string>{"real begins@1", "real ends@15", "real seq@15"}));
}

TEST_F(SequenceTest, RunningTimelinesAndRunningTweensCannotBeRearranged) {
    LogCapture log;
    auto running = Linear(0.5f, "running");
    w.Frames(1);
    // The tween has already had an update on its own, so the sequence refuses it, stays empty and
    // leaves it running.
    auto seq = Tweens::NewSequence(w.owner).Append(running);
    EXPECT_FLOAT_EQ(seq.Duration(), 0.f);
    EXPECT_TRUE(log.Contains("cannot join"));
    EXPECT_TRUE(running.IsActive()) << "left where it was";

    auto other = Tweens::NewSequence(w.owner).AppendInterval(1.f);
    w.Frames(1);
    // After its first step the timeline is fixed: the append is logged and ignored, and the
    // duration stays at 1.
    other.Append(Linear(0.5f, "late"));
    EXPECT_FLOAT_EQ(other.Duration(), 1.f);
    EXPECT_TRUE(log.Contains("cannot change"));
}

}  // namespace
}  // namespace velmora
