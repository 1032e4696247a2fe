/*
 * Drives countdown timers and the run-wide settings object through a stepped test app. The timer
 * tests register a task, subscribe to its events, start it and advance whole frames, so elapsed
 * time is the frame length times the steps taken. The settings tests put platform hooks, stored
 * settings or creation steps in place before they ask for the instance, because its creation takes
 * them in. That state is shared between tests, so a fixture sets or clears it around each one.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/io/Files.h"
#include "engine/io/Settings.h"
#include "game/player_state/Globals.h"
#include "game/player_state/NamesManager.h"
#include "game/player_state/PersistentTimer.h"
#include "support/TestApp.h"

namespace velmora {
namespace {

// Frames on which the task finished, counted from the frame after StartTimer.
struct FinishLog {
    std::vector<int> frames;
    int frame = 0;
};

TEST(PersistentTimer, FinishesOnTheFrameAfterReachingZero) {
    // Quarter-second frames are exact in binary: four frames take a one-second task to
    // exactly zero, and it finishes on the fifth.
    test::TestApp app(0.25);
    PersistentTimer* timers = PersistentTimer::Instance();
    ASSERT_NE(timers, nullptr);
    PersistentTimerInstanceData* task = timers->AddNewTask("consent", 1.0f);
    FinishLog log;
    int started = 0;
    Subscription a = task->OnTimerStarted.Subscribe([&] { ++started; });
    // The listener reads log.frame through a reference, so it records whatever step the loop below
    // has reached. The log is declared before the subscription and therefore outlives it.
    Subscription b = task->OnTimerFinished.Subscribe([&] { log.frames.push_back(log.frame); });
    task->StartTimer();
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(task->timerIsRunning);
    for (log.frame = 1; log.frame <= 10; ++log.frame) {
        app.StepFrame();
        if (log.frame == 4) {
            EXPECT_EQ(task->timeRemaining, 0.0f);
            EXPECT_TRUE(task->timerIsRunning);  // not on the frame that gets it to zero
        }
    }
    // The braces make a list holding the single value 5, not five zeros. Ten frames were run, so a
    // second finish in the spare five would fail here too.
    EXPECT_EQ(log.frames, std::vector<int>{5});
    EXPECT_FALSE(task->timerIsRunning);
    EXPECT_EQ(task->timeRemaining, 0.0f);
}

TEST(PersistentTimer, TwoSecondsAtThirtyFramesFinishOnceJustAfterSixtySteps) {
    test::TestApp app(1.0 / 30);
    PersistentTimerInstanceData* task = PersistentTimer::Instance()->AddNewTask("t", 2.0f);
    FinishLog log;
    Subscription s = task->OnTimerFinished.Subscribe([&] { log.frames.push_back(log.frame); });
    task->StartTimer();
    for (log.frame = 1; log.frame <= 120; ++log.frame)
        app.StepFrame();
    ASSERT_EQ(log.frames.size(), 1u);
    // Two seconds at thirty steps each make 60 steps to reach zero, and the finish comes one step
    // later, at 61.
    EXPECT_GE(log.frames[0], 61);
    EXPECT_LE(log.frames[0], 62);  // float steps may leave a sliver above zero
}

TEST(PersistentTimer, ListenerMayRestartAndTasksStayRegistered) {
    test::TestApp app(0.25);
    PersistentTimer* timers = PersistentTimer::Instance();
    PersistentTimerInstanceData* task = timers->AddNewTask("check", 1.0f);
    int finished = 0;
    // The first and second finish restart the task and the third does not. Each run takes four
    // steps to zero and one to finish, so three runs fit in the 20 steps below.
    Subscription s = task->OnTimerFinished.Subscribe([&] {
        if (++finished < 3)
            task->StartTimer();  // the consent check polls this way
    });
    task->StartTimer();
    app.StepFrames(20);
    EXPECT_EQ(finished, 3);
    EXPECT_FALSE(task->timerIsRunning);
    EXPECT_EQ(timers->TaskCount(), 1u);
    EXPECT_EQ(timers->GetTimerForTask("check"), task);
    task->StartTimer();
    app.StepFrames(5);
    EXPECT_EQ(finished, 4);
}

TEST(PersistentTimer, CountsGameTimeAndIgnoresStoppedTasks) {
    test::TestApp app(0.25);
    PersistentTimer* timers = PersistentTimer::Instance();
    PersistentTimerInstanceData* idle = timers->AddNewTask("idle", 0.5f);
    PersistentTimerInstanceData* paused = timers->AddNewTask("paused", 0.5f);
    int finished = 0;
    Subscription a = idle->OnTimerFinished.Subscribe([&] { ++finished; });
    Subscription b = paused->OnTimerFinished.Subscribe([&] { ++finished; });
    paused->StartTimer();
    // Ten frames would be 2.5 seconds at normal scale, five times the task's length, yet nothing
    // may be taken off while game time stands still.
    Time::SetTimeScale(0);
    app.StepFrames(10);
    Time::SetTimeScale(1);
    EXPECT_EQ(paused->timeRemaining, 0.5f);
    EXPECT_EQ(finished, 0);
    // Half a second needs two steps to reach zero and a third to finish.
    app.StepFrames(3);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(idle->timerIsRunning);
}

TEST(PersistentTimer, LookupFindsTheFirstOfANameOrWarns) {
    test::TestApp app;
    PersistentTimer* timers = PersistentTimer::Instance();
    auto* first = timers->AddNewTask("same", 1.0f);
    auto* second = timers->AddNewTask("same", 2.0f);
    EXPECT_NE(first, second);
    EXPECT_EQ(timers->TaskCount(), 2u);
    EXPECT_EQ(timers->GetTimerForTask("same"), first);
    // Capturing begins after the successful lookup, so the counts below belong to the failed one.
    LogCapture log;
    EXPECT_EQ(timers->GetTimerForTask("nothing"), nullptr);
    EXPECT_EQ(log.Count("Task \"nothing\" for persistent timer not found"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

// Gives each settings test its own data directory and empties the hooks afterwards. Hooks and
// steps capture test locals by reference, so leaving them registered would let a later creation
// write to variables that no longer exist.
class GlobalsCreation : public ::testing::Test {
  protected:
    void SetUp() override { PersistentData::SetPath(dir_.path()); }
    void TearDown() override {
        Globals::platform() = {};
        Globals::ClearCreationSteps();
    }
    test::TempDir dir_;
};

TEST_F(GlobalsCreation, SetsUpTheRunOnce) {
    // Each field starts at a value other than the expected one, so a hook that is never called
    // makes its check fail.
    struct Calls {
        bool vsync = true;
        int frameRate = 0;
        bool neverSleep = false;
        bool multiTouch = true;
    } calls;
    Globals::Platform& p = Globals::platform();
    p.setFrameRate = [&](bool vsync, int rate) {
        calls.vsync = vsync;
        calls.frameRate = rate;
    };
    p.setNeverSleep = [&](bool on) { calls.neverSleep = on; };
    p.setMultiTouch = [&](bool on) { calls.multiTouch = on; };
    p.tickCountMs = [] { return 123456u; };
    p.ios = true;
    Settings::SetString("privacyPolicyLink", "https://example.invalid/privacy");
    std::vector<std::string> steps;
    Globals::AddCreationStep([&](Globals& g) {
        steps.push_back("progress");
        g.progressManager = nullptr;
    });
    Globals::AddCreationStep([&](Globals&) { steps.push_back("names"); });

    test::TestApp app;
    Globals* g = Globals::Instance();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(Globals::Instance(), g);
    EXPECT_EQ(g->node()->name(), "Utilities");
    EXPECT_FALSE(calls.vsync);
    EXPECT_EQ(calls.frameRate, 60);
    EXPECT_TRUE(calls.neverSleep);
    EXPECT_FALSE(calls.multiTouch);
    EXPECT_TRUE(g->ios);
    EXPECT_EQ(g->privacyPolicyLink, "https://example.invalid/privacy");
    EXPECT_EQ(steps, (std::vector<std::string>{"progress", "names"}));
    // The general generator now runs from the tick count.
    RandomGenerator expected(123456u);
    // Equal first draws need the same seed and the same position, so an extra draw from the
    // general generator before this line would break the match.
    EXPECT_EQ(Random::General().Below(1000000), expected.Below(1000000));
}

// The random names not yet taken in a level come from the lists Globals reads.
TEST_F(GlobalsCreation, ReadsTheAvatarNamesOnceForTheRun) {
    test::TestApp app;
    Globals* g = Globals::Instance();
    ASSERT_NE(g->avatarNames, nullptr);
    const AvatarNames& names = *g->avatarNames;
    ASSERT_FALSE(names.maleNames.empty());
    ASSERT_FALSE(names.femaleNames.empty());
    // With all names but the last marked as taken, one choice is left, so the random pick has a
    // known result.
    std::vector<std::string> allButLast(names.maleNames.begin(), names.maleNames.end() - 1);
    EXPECT_EQ(names.GetRandomName(GENDER::MALE, &allButLast), names.maleNames.back());
    EXPECT_EQ(Globals::Instance()->avatarNames.get(), &names);
}

TEST_F(GlobalsCreation, HoldsTheGameSettings) {
    test::TestApp app;
    Globals* g = Globals::Instance();
    EXPECT_EQ(g->showAdsFirstAppearAfterLevel, 1);
    EXPECT_EQ(g->showAdsFrequency, 2);
    EXPECT_EQ(g->rateAppPanelFirstAppearAfterLevel, 1);
    EXPECT_EQ(g->rateAppPanelShowFrequency, 2);
    EXPECT_EQ(g->worldsCount, 29);
    EXPECT_EQ(g->worldLevelsCount, 25);
    EXPECT_EQ(g->additionalWinMoney, 300);
    EXPECT_FALSE(g->defaultKeyboardSize);
    EXPECT_FALSE(g->ios);
    EXPECT_FALSE(g->serverLoggedIn);
    EXPECT_EQ(g->levelData, nullptr);
    EXPECT_FALSE(g->PlatformAuthenticated());
    g->platformAuthenticated = [] { return true; };
    EXPECT_TRUE(g->PlatformAuthenticated());
}

}  // namespace
}  // namespace velmora
