/*
 * Steps a test app frame by frame and checks on which frame routines, delayed calls and fixed
 * updates run, and when they stop. Routines and delayed calls belong to a component, so destroying
 * its node ends them. The tests change the time scale through static calls on Time and set it back
 * to 1 before they finish. Event subscriptions are checked too, since they end with a scope in a
 * similar way.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Time.h"
#include "engine/scene/World.h"
#include "support/TestApp.h"

namespace velmora {
namespace {

struct Runner : Component {
    std::vector<long long> marks;  // frame numbers at which the routine reached a step
    void Mark() { marks.push_back(Time::frameCount()); }
};

// The pointer is a parameter, so it is copied into the coroutine's frame and is still there after
// each wait.
Routine WaitThenMark(Runner* r, double seconds, int times) {
    for (int i = 0; i < times; ++i) {
        co_await WaitSeconds{seconds};
        r->Mark();
    }
}

TEST(RoutineTest, GameTimeWaitsEndOnTheExactFrame) {
    test::TestApp app(1.0 / 60);
    auto* r = app.root().AddChild("R")->AddComponent<Runner>();
    app.StepFrame();  // frame 1
    // Both waits count from the frame they begin on: 1 + 48 = 49, then 49 + 48 = 97.
    r->StartRoutine(WaitThenMark(r, 0.8, 2));
    app.Advance(2.0);
    // 0.8 s is 48 frames at 60 per second: frames 49 and 97.
    EXPECT_EQ(r->marks, (std::vector<long long>{49, 97}));
}

TEST(RoutineTest, TimeScaleZeroHoldsGameWaitsButNotRealWaits) {
    test::TestApp app(0.1);
    auto* r = app.root().AddChild("R")->AddComponent<Runner>();
    Time::SetTimeScale(0);
    // The component comes in as a parameter and not as a capture. Captures live in the lambda
    // object, a temporary that is gone after this statement, while the routine still has to
    // resume.
    r->StartRoutine([](Runner* self) -> Routine {
        co_await WaitSeconds{0.2};
        self->Mark();
    }(r));
    int realId = r->StartRoutine([](Runner* self) -> Routine {
        co_await WaitRealSeconds{0.3};
        self->Mark();
    }(r));
    app.StepFrames(3);
    // The single mark is the real-time wait: 0.3 s at 0.1 s a frame ends on frame 3.
    EXPECT_EQ(r->marks, (std::vector<long long>{3}));
    EXPECT_FALSE(r->RoutineRunning(realId));
    app.StepFrames(10);
    EXPECT_EQ(r->marks.size(), 1u) << "game time is frozen";
    Time::SetTimeScale(1);
    // The frozen frames counted nothing towards the game wait, so it still needs its full 0.2 s,
    // which is two frames.
    app.StepFrames(2);
    EXPECT_EQ(r->marks.size(), 2u);
}

TEST(RoutineTest, FrameEndOfFrameUntilAndNestedRoutines) {
    test::TestApp app;
    auto* r = app.root().AddChild("R")->AddComponent<Runner>();
    std::vector<std::string> log;
    bool flag = false;
    auto child = [](std::vector<std::string>* out) -> Routine {
        out->push_back("child-begin");
        co_await WaitFrame{};
        out->push_back("child-end");
    };
    auto parent = [&](std::vector<std::string>* out) -> Routine {
        out->push_back("start");
        co_await WaitEndOfFrame{};
        out->push_back("eof@" + std::to_string(Time::frameCount()));
        co_await WaitUntil{[&] { return flag; }};
        out->push_back("until@" + std::to_string(Time::frameCount()));
        co_await child(out);
        out->push_back("after-child@" + std::to_string(Time::frameCount()));
    };
    app.StepFrame();  // frame 1
    r->StartRoutine(parent(&log));
    // StartRoutine runs the body at once, up to its first wait.
    EXPECT_EQ(log, (std::vector<std::string>{"start"}));
    app.StepFrame();  // frame 2
    EXPECT_EQ(log.back(), "eof@2");
    app.StepFrames(3);
    flag = true;
    app.StepFrame();  // frame 6
    // The condition turns true on frame 6, and the nested routine starts within that same frame.
    // Its own WaitFrame then costs one frame, and the parent goes on in the frame the child ends.
    EXPECT_EQ(log.back(), "child-begin");
    EXPECT_EQ(log[log.size() - 2], "until@6");
    app.StepFrame();  // frame 7
    EXPECT_EQ(log.back(), "after-child@7");
}

TEST(RoutineTest, NeverResumesAfterOwnerIsDestroyedOrDeactivated) {
    test::TestApp app;
    int reached = 0;
    auto body = [](int* counter) -> Routine {
        co_await WaitSeconds{0.1};
        ++*counter;
    };
    Node* a = app.root().AddChild("A");
    a->AddComponent<Runner>()->StartRoutine(body(&reached));
    Node* b = app.root().AddChild("B");
    b->AddComponent<Runner>()->StartRoutine(body(&reached));
    Destroy(a);
    b->SetActive(false);
    app.Advance(1.0);
    // Deactivating ends the routine for good; it is not a pause, so activating the node again must
    // not bring the count to 1.
    b->SetActive(true);
    app.Advance(1.0);
    EXPECT_EQ(reached, 0);
}

// With 0.1 s frames a call due at 0.25 runs on the first frame at or after that time, which is
// 0.3.
TEST(InvokeTest, DelayedNamedCallsRunOnceCancelAndDieWithOwner) {
    test::TestApp app(0.1);
    auto* r = app.root().AddChild("R")->AddComponent<Runner>();
    int a = 0, b = 0, rep = 0;
    r->Invoke("A", 0.25, [&] { ++a; });
    r->Invoke("B", 0.25, [&] { ++b; });
    r->InvokeRepeating("Rep", 0.1, 0.2, [&] { ++rep; });
    EXPECT_TRUE(r->IsInvoking("A"));
    r->CancelInvoke("B");
    app.StepFrames(2);
    EXPECT_EQ(a, 0);
    app.StepFrame();  // t = 0.3
    EXPECT_EQ(a, 1);
    EXPECT_FALSE(r->IsInvoking("A"));
    EXPECT_EQ(b, 0);
    app.StepFrames(2);  // t = 0.5: repeats at 0.1, 0.3, 0.5
    EXPECT_EQ(rep, 3);
    // Still pending when the node is destroyed. If it ran, a would become 2.
    r->Invoke("Late", 0.3, [&] { ++a; });
    Destroy(r->node());
    app.Advance(1.0);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(rep, 3);
}

TEST(EventTest, SubscriptionEndsWithItsScopeAndDuringInvoke) {
    Event<int> ev;
    int sum = 0;
    {
        auto s1 = ev.Subscribe([&](int v) { sum += v; });
        ev.Invoke(2);
        EXPECT_EQ(sum, 2);
    }
    ev.Invoke(5);
    EXPECT_EQ(sum, 2);

    // Both are declared before the handlers because the first handler resets s3 by reference.
    Subscription s2, s3;
    s2 = ev.Subscribe([&](int) { s3.Reset(); });  // removes the next handler mid-invoke
    s3 = ev.Subscribe([&](int v) { sum += 100 * v; });
    // The second handler is removed before its turn comes, so the sum stays 2 and does not become
    // 102.
    ev.Invoke(1);
    EXPECT_EQ(sum, 2);
    EXPECT_EQ(ev.HandlerCount(), 1u);

    // A subscription that outlives its event is harmless.
    Subscription orphan;
    {
        Event<> temp;
        orphan = temp.Subscribe([] {});
    }
    orphan.Reset();
}

TEST(FixedStepTest, FixedUpdatesFollowGameTime) {
    struct Counter : Component {
        int fixed = 0;
        float dt = 0;
        void FixedUpdate() override {
            ++fixed;
            // Inside FixedUpdate, deltaTime gives the fixed step of 0.02 and not the frame's 1/60.
            dt = Time::deltaTime();
        }
    };
    test::TestApp app(1.0 / 60);
    auto* c = app.root().AddChild("C")->AddComponent<Counter>();
    app.Advance(1.0);
    // The count follows game time and not frames: 1.0 / 0.02 = 50 updates over 60 frames.
    EXPECT_EQ(c->fixed, 50);
    EXPECT_FLOAT_EQ(c->dt, 0.02f);
    Time::SetTimeScale(0);
    app.Advance(1.0);
    Time::SetTimeScale(1);
    EXPECT_EQ(c->fixed, 50);
}

}  // namespace
}  // namespace velmora
