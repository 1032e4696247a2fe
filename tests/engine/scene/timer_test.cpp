/*
 * Checks a one-shot delay that is scheduled on a host component but owned by something else. The
 * fixture supplies an app stepped at 60 Hz, a host node and a shared call counter, and the tests
 * end the wait from either side: restart, cancel, the waiting object's death, or the host's
 * destruction or deactivation. Simulated time passes only in Advance, so a test sets up the wait,
 * advances part of the way, interferes, then advances well past the due time.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/scene/Timer.h"
#include "support/TestApp.h"

namespace velmora {
namespace {

// A plain object (not a component) that waits on a host, as a computer opponent waits
// on its seat.
struct Waiter {
    Timer timer;
    int* fired;
    explicit Waiter(int* counter) : fired(counter) {}
    void Wait(Component& host, double seconds) {
        // The callback holds this, so a Waiter must stay at one address while it waits. Its timer
        // member dies with it, which withdraws the callback.
        timer.Start(host, seconds, [this] { ++*fired; });
    }
};

class TimerTest : public ::testing::Test {
  protected:
    test::TestApp app{1.0 / 60.0};
    Node* hostNode = app.root().AddChild("Host");
    Component* host = hostNode->AddComponent<Component>();
    int fired = 0;
};

TEST_F(TimerTest, FiresOnceOnTimeAndMayBeStartedAgainFromItsOwnCall) {
    Timer timer;
    int calls = 0;
    timer.Start(*host, 0.5, [&] {
        if (++calls == 1)
            timer.Start(*host, 0.5, [&] { ++calls; });
    });
    EXPECT_TRUE(timer.Pending());
    app.Advance(0.45);
    EXPECT_EQ(calls, 0);
    app.Advance(0.1);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(timer.Pending()) << "restarted from inside its call";
    // The restart happened at about 0.5, so the second call is due near 1.0; this advance reaches
    // 1.15.
    app.Advance(0.6);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(timer.Pending());
    app.Advance(1.0);
    EXPECT_EQ(calls, 2);
}

TEST_F(TimerTest, RestartReplacesAndCancelDrops) {
    Timer timer;
    int first = 0, second = 0;
    timer.Start(*host, 0.2, [&] { ++first; });
    timer.Start(*host, 0.4, [&] { ++second; });
    app.Advance(1.0);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    timer.Start(*host, 0.2, [&] { ++first; });
    timer.Cancel();
    EXPECT_FALSE(timer.Pending());
    EXPECT_FALSE(host->IsInvoking());
    app.Advance(1.0);
    EXPECT_EQ(first, 0);
}

TEST_F(TimerTest, AnOwnerGoneMidWaitIsNeverCalled) {
    auto waiter = std::make_unique<Waiter>(&fired);
    waiter->Wait(*host, 0.5);
    app.Advance(0.2);
    waiter.reset();
    EXPECT_FALSE(host->IsInvoking()) << "the timer took itself off its host";
    app.Advance(1.0);
    EXPECT_EQ(fired, 0);
}

TEST_F(TimerTest, AHostGoneOrSwitchedOffDropsTheWait) {
    // Switching off comes first because destroying the host leaves nothing for another pass to
    // use.
    for (bool destroyHost : {false, true}) {
        SCOPED_TRACE(destroyHost ? "host destroyed" : "host switched off");
        fired = 0;
        Waiter waiter(&fired);
        waiter.Wait(*host, 0.5);
        app.Advance(0.2);
        if (destroyHost)
            Destroy(hostNode);
        else
            hostNode->SetActive(false);
        app.Advance(1.0);
        EXPECT_FALSE(waiter.timer.Pending());
        // Reactivation must not revive the dropped wait, and the next pass needs an active host.
        if (!destroyHost)
            hostNode->SetActive(true);
        app.Advance(1.0);
        EXPECT_EQ(fired, 0);
    }
    // The waiter outlived its host; its destructor must not reach it.
}

TEST_F(TimerTest, NothingIsScheduledOnAnInactiveHost) {
    hostNode->SetActive(false);
    Waiter waiter(&fired);
    waiter.Wait(*host, 0.1);
    EXPECT_FALSE(waiter.timer.Pending());
    hostNode->SetActive(true);
    app.Advance(1.0);
    EXPECT_EQ(fired, 0);
}

}  // namespace
}  // namespace velmora
