// The input recorder keeps the player's input and each frame's time exactly: written
// and read back bit for bit, handed back to a fresh world at the same frames, and
// without the presses a control made itself.
#include <gtest/gtest.h>

#include "engine/core/FrameLoop.h"
#include "engine/platform/Application.h"
#include "engine/platform/InputRecorder.h"
#include "engine/scene/World.h"
#include "engine/ui/EventSystem.h"

namespace velmora {
namespace {

// The frame is counted from the start of its own run, so that a live run and a replay can be
// compared whatever the global frame count was.
struct Seen {
    std::int64_t frame;
    InputEvent::Kind kind;
    std::string text;
    Vec2 at;
};

TEST(InputRecorder, RecordsReadsBackAndReplaysFrameForFrame) {
    Application::Reset();
    InputRecording recording;
    std::vector<Seen> live;
    // Values such as 1/60 and 0.0171234567 have no exact binary form, so any rounding on the way
    // through text would show in the exact comparisons below.
    const double times[] = {1.0 / 60, 0.0171234567, 1.0 / 60, 0.25, 1.0 / 60, 1.0 / 60};
    {
        World world;
        Subscription platform = Application::AttachTo(world);
        EventSystem* es = EventSystem::Current();
        ASSERT_NE(es, nullptr);
        // A step ahead of the recorder shows that recorded frames count from the recorder's
        // creation and not from the world's first step.
        world.Step(1.0 / 60);
        InputRecorder recorder(world);
        const std::int64_t start = Time::frameCount();
        Subscription keys = es->onKey.Subscribe([&](const KeyInput& k) {
            live.push_back({Time::frameCount() - start, InputEvent::Kind::Text, k.text, {}});
        });
        // Input is sent before the step, so what happens at f belongs to recorded frame f + 1: the
        // press at f = 1 is expected in frame 2.
        for (int f = 0; f < 6; ++f) {
            if (f == 1) {
                es->PointerDown({100.125f, 333.3f});
                es->PointerUp({100.125f, 333.3f}, true);  // made by the game: not recorded
            }
            if (f == 2)
                es->TextInput("ż z");
            if (f == 4) {
                Application::ReportBack();
                es->KeySubmit();
            }
            world.Step(times[f]);
        }
        recording = recorder.recording();
    }
    ASSERT_EQ(recording.frameTimes.size(), 6u);
    for (int f = 0; f < 6; ++f)
        EXPECT_EQ(recording.frameTimes[static_cast<std::size_t>(f)], times[f]) << f;
    // The press, the text, the back button and the submit make four; the release flagged as the
    // game's own is left out.
    ASSERT_EQ(recording.inputs.size(), 4u);
    EXPECT_EQ(recording.inputs[0].frame, 2);
    EXPECT_EQ(recording.inputs[1].event.text, "ż z");
    EXPECT_EQ(recording.inputs[2].frame, 5);

    // Written and read back: the same numbers, bit for bit.
    std::vector<std::string> lines;
    recording.Write(lines);
    InputRecording back;
    // ReadLine answers whether the line belongs to this format and reports a bad one through
    // error, so both have to be checked.
    for (const auto& line : lines) {
        std::string error;
        EXPECT_TRUE(back.ReadLine(line, error)) << line;
        EXPECT_TRUE(error.empty()) << line << ": " << error;
    }
    EXPECT_EQ(back.frameTimes, recording.frameTimes);
    ASSERT_EQ(back.inputs.size(), recording.inputs.size());
    for (std::size_t i = 0; i < back.inputs.size(); ++i) {
        EXPECT_EQ(back.inputs[i].frame, recording.inputs[i].frame);
        EXPECT_EQ(back.inputs[i].source, recording.inputs[i].source);
        EXPECT_EQ(back.inputs[i].event.kind, recording.inputs[i].event.kind);
        EXPECT_EQ(back.inputs[i].event.text, recording.inputs[i].event.text);
        EXPECT_EQ(back.inputs[i].event.position, recording.inputs[i].event.position);
    }
    EXPECT_EQ(back.clock.time, recording.clock.time);

    // Handed back to a fresh world: the keys arrive at the same frames.
    Application::Reset();
    std::vector<Seen> replayed;
    int backs = 0;
    {
        World world;
        Subscription platform = Application::AttachTo(world);
        EventSystem* es = EventSystem::Current();
        // The clock is restored before start is read, so the replayed frames are measured from the
        // restored count.
        FrameLoop::Restore(back.clock);
        const std::int64_t start = Time::frameCount();
        Subscription keys = es->onKey.Subscribe([&](const KeyInput& k) {
            replayed.push_back({Time::frameCount() - start, InputEvent::Kind::Text, k.text, {}});
        });
        // The key listener does not cover the back button, so it is counted separately.
        Subscription onBack = Application::onBack().Subscribe([&] { ++backs; });
        InputPlayer player(back);
        for (std::int64_t f = 1; f <= player.Frames(); ++f) {
            // Before hands over the input of frame f and must come ahead of the step, as the live
            // run sent its input. Frames count from 1.
            EXPECT_TRUE(player.Before(f));
            world.Step(player.FrameTime(f));
        }
        // One past the last frame, the player reports that nothing is left.
        EXPECT_FALSE(player.Before(player.Frames() + 1));
    }
    EXPECT_EQ(backs, 1);
    ASSERT_EQ(replayed.size(), live.size());
    for (std::size_t i = 0; i < live.size(); ++i) {
        EXPECT_EQ(replayed[i].frame, live[i].frame);
        EXPECT_EQ(replayed[i].text, live[i].text);
    }
    Application::Reset();
}

TEST(InputRecorder, PacesMeasuredFrameTimesOnlyWhileRecording) {
    const double period = 1.0 / 60;
    EXPECT_EQ(InputRecorder::Pace(0.0171, period), 0.0171) << "nobody records";
    World world;
    InputRecorder recorder(world);
    // 0.0171 and 0.0155 both lie within a tenth of the 0.01667 period and snap to it, while 0.02
    // is a fifth longer and stays.
    EXPECT_EQ(InputRecorder::Pace(0.0171, period), period);
    EXPECT_EQ(InputRecorder::Pace(0.0155, period), period);
    EXPECT_EQ(InputRecorder::Pace(0.02, period), 0.02) << "a 50 Hz screen keeps its pace";
    // A time that does not snap is rounded to whole microseconds.
    EXPECT_EQ(InputRecorder::Pace(0.0512345678, period), 0.051235);
}

TEST(InputRecorder, LinesThatDoNotReadAreFlagged) {
    for (const char* bad :
         {"dt 0x1p-6 0", "dt nan 2", "dt 0x1p-6 99999999999", "in 0 back", "in 3 down 1",
          "in 3 text", "in 3 text \\xzz", "in 3 focus 2", "clock 1 2 3"}) {
        InputRecording r;
        std::string error;
        // A faulty line still counts as one of this format, so the result is true and only error
        // tells that it could not be used.
        EXPECT_TRUE(r.ReadLine(bad, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
    InputRecording r;
    std::string error;
    EXPECT_FALSE(r.ReadLine("log 1 turn 0", error)) << "not a line of this format";
    EXPECT_TRUE(r.ReadLine("in 5 enter", error));
    // The same recording already holds frame 5, so a line for frame 3 is recognised but reported.
    // Equal frames are fine, as back and submit above share one.
    EXPECT_TRUE(r.ReadLine("in 3 enter", error));
    EXPECT_FALSE(error.empty()) << "frames go forward";
}

}  // namespace
}  // namespace velmora
