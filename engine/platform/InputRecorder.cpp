/*
 * Records a run, turns the recording into text lines and back, and plays it again. A recording is
 * the clock at the start, a list of frame times and the inputs with their frame numbers.
 * InputRecorder fills it through an Input-phase system and the observers of the event system and
 * of Application, which it holds until it is destroyed. InputPlayer puts a frame's inputs back
 * into the queues of Application and the event system, so its caller runs Before(n) ahead of the
 * Input phase of frame n and uses FrameTime(n) as that frame's length.
 */
#include "engine/platform/InputRecorder.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "engine/core/FrameLoop.h"
#include "engine/platform/Application.h"
#include "engine/scene/World.h"

namespace velmora {
namespace {

// The number of living recorders; Pace() changes frame times only while it is above zero.
int gRecorders = 0;
// Two days of frames at 60 a second: more is not a level, and would only eat memory.
constexpr std::int64_t kMaxFrames = 10'000'000;

// Hexadecimal floating point: exact both ways.
std::string Exact(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%a", v);
    return buf;
}

// The whole word must be a finite number, so trailing characters, "inf" and "nan" are refused.
// strtod reads decimal as well: "0.5" and "0x1p-1" give the same value. `v` may be overwritten
// even when the result is false.
bool ReadExact(const std::string& s, double& v) {
    if (s.empty())
        return false;
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && std::isfinite(v);
}

// Typed text with its spaces, backslashes and control characters escaped, so it is one
// word of the line.
std::string Escape(std::string_view text) {
    std::string out;
    // The char is unsigned so that the bytes of UTF-8 letters, 0x80 and up, do not compare as
    // below the space and pass through as they are. "a b" becomes "a\x20b".
    for (unsigned char c : text) {
        if (c == '\\' || c <= ' ' || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    // Empty text needs a mark of its own: an empty word would vanish when the line is split, and
    // the line would be one word short.
    return out.empty() ? std::string("\\e") : out;
}

bool Unescape(std::string_view word, std::string& out) {
    out.clear();
    if (word == "\\e")
        return true;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (word[i] != '\\') {
            out += word[i];
            continue;
        }
        // An escape takes four characters, so the last one, at i + 3, must still lie inside the
        // word.
        if (i + 3 >= word.size() || word[i + 1] != 'x')
            return false;
        unsigned value = 0;
        // Checking where the parse stopped makes both digits count: "\x2g" reads a 2 and stops
        // early, so it is refused.
        auto r = std::from_chars(word.data() + i + 2, word.data() + i + 4, value, 16);
        if (r.ec != std::errc() || r.ptr != word.data() + i + 4)
            return false;
        out += static_cast<char>(value);
        i += 3;
    }
    return true;
}

std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> words;
    std::istringstream in{std::string(line)};
    std::string w;
    while (in >> w)
        words.push_back(w);
    return words;
}

// The whole word must be digits with an optional minus; "12a", "+5" and a number too large for 64
// bits are refused.
bool ReadInt(const std::string& s, std::int64_t& v) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

}  // namespace

void InputRecording::Write(std::vector<std::string>& lines) const {
    lines.push_back("clock " + Exact(clock.time) + " " + Exact(clock.realTime) + " " +
                    Exact(clock.fixedTime) + " " + Exact(clock.fixedDeltaTime) + " " +
                    Exact(clock.timeScale) + " " + std::to_string(clock.frameCount));
    // Runs of equal frame times are stored as a value and a count: 0.5, 0.5, 0.25 become "dt
    // 0x1p-1 2" and "dt 0x1p-2 1". The comparison is exact, so even a tiny difference starts a new
    // line.
    for (std::size_t i = 0; i < frameTimes.size();) {
        std::size_t j = i;
        while (j < frameTimes.size() && frameTimes[j] == frameTimes[i])
            ++j;
        lines.push_back("dt " + Exact(frameTimes[i]) + " " + std::to_string(j - i));
        i = j;
    }
    for (const Entry& e : inputs) {
        std::string line = "in " + std::to_string(e.frame) + " ";
        auto point = [](Vec2 p) { return Exact(p.x) + " " + Exact(p.y); };
        switch (e.source) {
            case Entry::Source::Back:
                line += "back";
                break;
            case Entry::Source::FocusLost:
                line += "focus 0";
                break;
            case Entry::Source::FocusGained:
                line += "focus 1";
                break;
            case Entry::Source::Input:
                switch (e.event.kind) {
                    case InputEvent::Kind::Down:
                        line += "down " + point(e.event.position);
                        break;
                    case InputEvent::Kind::Move:
                        line += "move " + point(e.event.position);
                        break;
                    case InputEvent::Kind::Up:
                        line += "up " + point(e.event.position);
                        break;
                    case InputEvent::Kind::Text:
                        line += "text " + Escape(e.event.text);
                        break;
                    case InputEvent::Kind::Backspace:
                        line += "backspace";
                        break;
                    case InputEvent::Kind::Submit:
                        line += "enter";
                        break;
                }
                break;
        }
        lines.push_back(std::move(line));
    }
}

// The result says whether the line belongs to a recording, not whether it was good: false means
// blank or some other kind of line, while a broken recording line gives true and fills `error`.
// `error` is not touched on success, so the caller clears it beforehand. A broken line leaves the
// recording unchanged.
bool InputRecording::ReadLine(std::string_view line, std::string& error) {
    const std::vector<std::string> w = Words(line);
    if (w.empty())
        return false;
    if (w[0] == "clock") {
        double t = 0, r = 0, f = 0, step = 0, scale = 0;
        std::int64_t count = 0;
        if (w.size() != 7 || !ReadExact(w[1], t) || !ReadExact(w[2], r) || !ReadExact(w[3], f) ||
            !ReadExact(w[4], step) || !ReadExact(w[5], scale) || !ReadInt(w[6], count) ||
            step <= 0) {
            error = "a clock line that does not read";
            return true;
        }
        clock = {};
        clock.time = t;
        clock.realTime = r;
        clock.fixedTime = f;
        clock.fixedDeltaTime = step;
        clock.timeScale = scale;
        clock.frameCount = count;
        return true;
    }
    if (w[0] == "dt") {
        double t = 0;
        std::int64_t n = 0;
        // The count is compared with the room left under kMaxFrames before anything is inserted,
        // so neither one huge count nor many lines together can grow the list past the limit.
        // Subtracting also avoids the overflow that adding n to the size could cause.
        if (w.size() != 3 || !ReadExact(w[1], t) || t < 0 || !ReadInt(w[2], n) || n <= 0 ||
            n > kMaxFrames - static_cast<std::int64_t>(frameTimes.size())) {
            error = "a frame time line that does not read";
            return true;
        }
        frameTimes.insert(frameTimes.end(), static_cast<std::size_t>(n), t);
        return true;
    }
    if (w[0] != "in")
        return false;
    Entry e;
    // Frames count from 1 and may not go backwards, because InputPlayer walks the inputs with a
    // single forward cursor. Equal numbers are fine: several inputs can fall in one frame.
    if (w.size() < 3 || !ReadInt(w[1], e.frame) || e.frame < 1 ||
        (!inputs.empty() && e.frame < inputs.back().frame)) {
        error = "an input line without its frame";
        return true;
    }
    const std::string& what = w[2];
    // Shared by the three pointer words: "in 12 down x y" has five words, and the event is filled
    // in only when both coordinates read.
    auto point = [&](InputEvent::Kind kind) {
        double x = 0, y = 0;
        if (w.size() != 5 || !ReadExact(w[3], x) || !ReadExact(w[4], y))
            return false;
        e.event.kind = kind;
        e.event.position = {static_cast<float>(x), static_cast<float>(y)};
        return true;
    };
    bool ok = true;
    if (what == "back" && w.size() == 3) {
        e.source = Entry::Source::Back;
    } else if (what == "focus" && w.size() == 4 && (w[3] == "0" || w[3] == "1")) {
        e.source = w[3] == "1" ? Entry::Source::FocusGained : Entry::Source::FocusLost;
    } else if (what == "down") {
        ok = point(InputEvent::Kind::Down);
    } else if (what == "move") {
        ok = point(InputEvent::Kind::Move);
    } else if (what == "up") {
        ok = point(InputEvent::Kind::Up);
    } else if (what == "text" && w.size() == 4) {
        e.event.kind = InputEvent::Kind::Text;
        ok = Unescape(w[3], e.event.text);
    } else if (what == "backspace" && w.size() == 3) {
        e.event.kind = InputEvent::Kind::Backspace;
    } else if (what == "enter" && w.size() == 3) {
        e.event.kind = InputEvent::Kind::Submit;
    } else {
        ok = false;
    }
    if (!ok) {
        error = "an input line that does not read";
        return true;
    }
    inputs.push_back(std::move(e));
    return true;
}

// Saves the clock as it stands before the first recorded frame, then hooks in. From then on each
// Input phase adds one unscaled frame time, so changes of the time scale do not alter what is
// recorded.
InputRecorder::InputRecorder(World& world) {
    ++gRecorders;
    recording_.clock = FrameLoop::Save();
    startFrame_ = Time::frameCount();
    frames_ = world.AddSystem(
        FramePhase::Input, [this] { recording_.frameTimes.push_back(Time::unscaledDeltaTimeD()); });
    events_.Reset(EventSystem::Current());
    if (EventSystem* es = events_.Get())
        es->observer = [this](const InputEvent& e) {
            // Events marked fromGame stay out of the recording, so playback does not queue them.
            if (!e.fromGame)
                AddInput(e, InputRecording::Entry::Source::Input);
        };
    // Application drops repeated focus reports before it calls the observer, so only real changes
    // are recorded.
    Application::SetObserver([this](Application::Report r) {
        using S = InputRecording::Entry::Source;
        AddInput({}, r == Application::Report::Back        ? S::Back
                     : r == Application::Report::FocusLost ? S::FocusLost
                                                           : S::FocusGained);
    });
}

// Both callbacks capture `this` and must be gone before the object is. The event system is looked
// up again and may be null by now.
InputRecorder::~InputRecorder() {
    --gRecorders;
    if (EventSystem* es = events_.Get())
        es->observer = nullptr;
    Application::SetObserver(nullptr);
}

void InputRecorder::AddInput(const InputEvent& e, InputRecording::Entry::Source source) {
    InputRecording::Entry entry;
    entry.frame = frame();
    entry.source = source;
    entry.event = e;
    entry.event.fromGame = false;
    recording_.inputs.push_back(std::move(entry));
}

// Evens out measured frame times while a recorder lives, so that Write() finds long runs. With a
// period of 0.016667 the tolerance is about 0.0017: 0.0171 becomes the period itself, while
// 0.0334123 is outside it and is rounded to 0.033412. Without a recorder, or with a period of zero
// or less, the measured time comes back unchanged.
double InputRecorder::Pace(double measured, double period) {
    if (gRecorders == 0 || period <= 0)
        return measured;
    if (std::fabs(measured - period) <= period * 0.1)
        return period;
    // Whole microseconds keep the runs of equal times long after a hitch too.
    return std::round(measured * 1e6) / 1e6;
}

// False means the frame lies outside the recording; a frame without inputs still gives true.
bool InputPlayer::Before(std::int64_t frame) {
    if (frame < 1 || frame > Frames())
        return false;
    EventSystem* es = EventSystem::Current();
    const auto& inputs = recording_.inputs;
    // next_ only moves forward, so frames must be asked for in rising order. After Before(4), a
    // call of Before(7) passes over the inputs of frames 5 and 6 and queues those of frame 7.
    while (next_ < inputs.size() && inputs[next_].frame <= frame) {
        const InputRecording::Entry& e = inputs[next_++];
        if (e.frame < frame)
            continue;  // behind: the caller skipped frames
        using S = InputRecording::Entry::Source;
        switch (e.source) {
            case S::Back:
                Application::ReportBack();
                break;
            case S::FocusLost:
                Application::ReportFocus(false);
                break;
            case S::FocusGained:
                Application::ReportFocus(true);
                break;
            case S::Input:
                // Without an event system the input is used up and lost, not kept for a later
                // frame.
                if (es)
                    es->Queue(e.event);
                break;
        }
    }
    return true;
}

// Frame 1 is at index 0; a frame outside the recording gives 0.
double InputPlayer::FrameTime(std::int64_t frame) const {
    if (frame < 1 || frame > Frames())
        return 0;
    return recording_.frameTimes[static_cast<std::size_t>(frame - 1)];
}

}  // namespace velmora
