#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Time.h"
#include "engine/scene/Weak.h"
#include "engine/ui/EventSystem.h"

namespace velmora {

class World;

// The player's input of a stretch of frames, frame for frame: each frame's time and
// every input the event system and the platform handled, with the frame it came in.
// Frames count from 1, the first frame after the recording began.
struct InputRecording {
    struct Entry {
        std::int64_t frame = 0;
        enum class Source { Input, Back, FocusLost, FocusGained } source = Source::Input;
        InputEvent event;
    };
    // The clocks at the start, so a replay's sums of frame times round the same way.
    detail::TimeState clock;
    std::vector<double> frameTimes;  // [0] is frame 1
    std::vector<Entry> inputs;       // in the order handled

    // Text lines: "clock ...", "dt <seconds> <frames>" runs, "in <frame> <what> ...".
    // Numbers are written so that they read back bit for bit.
    void Write(std::vector<std::string>& lines) const;
    // Reads one line this format owns; false when the line is not one of them. `error`
    // is set for a line of ours that does not parse.
    bool ReadLine(std::string_view line, std::string& error);
};

// Records into an InputRecording while it lives: attached to a world's event system
// and to the platform's reports from the frame it is made.
class InputRecorder {
  public:
    explicit InputRecorder(World& world);
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    const InputRecording& recording() const { return recording_; }
    // Frames since the start (the frame being run counts).
    std::int64_t frame() const { return Time::frameCount() - startFrame_; }
    // Called once a frame has been stepped (its time is known then).
    void AddInput(const InputEvent& e, InputRecording::Entry::Source source);

    // Where the desktop's measured frame times are evened out while recording, so a
    // level's recording stays a few lines of frame times: a time within a tenth of the
    // frame period (the jitter of vertical sync) counts as the period; others are kept
    // to the microsecond. Outside a recording nothing changes.
    static double Pace(double measured, double period);

  private:
    InputRecording recording_;
    std::int64_t startFrame_ = 0;
    Subscription frames_;
    WeakRef<EventSystem> events_;
};

// Hands a recording back to a world frame by frame: call Before(frame) ahead of
// stepping frame `frame` with FrameTime(frame).
class InputPlayer {
  public:
    explicit InputPlayer(const InputRecording& recording) : recording_(recording) {}
    // Queues the input of the frame. False when the recording has no such frame.
    bool Before(std::int64_t frame);
    double FrameTime(std::int64_t frame) const;
    std::int64_t Frames() const { return static_cast<std::int64_t>(recording_.frameTimes.size()); }

  private:
    const InputRecording& recording_;
    std::size_t next_ = 0;
};

}  // namespace velmora
