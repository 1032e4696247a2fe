#include "engine/core/Routine.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"

namespace velmora {
namespace {

// Compensates for float rounding when game time is summed from frame times: a wait of
// 0.8 s at 1/60 s per frame must end on frame 48, not 49.
constexpr double kTimeEpsilon = 1e-7;

RoutineClock g_clock;

struct ClockScope {
    RoutineClock saved;
    explicit ClockScope(const RoutineClock& c) : saved(g_clock) { g_clock = c; }
    ~ClockScope() { g_clock = saved; }
};

using Promise = detail::RoutinePromise;
using Handle = std::coroutine_handle<Promise>;

Handle AsRoutine(std::coroutine_handle<> h) {
    return Handle::from_address(h.address());
}

void DestroyChain(Handle h) {
    while (h) {
        auto& w = h.promise().wait;
        Handle child =
            w.kind == detail::RoutineWait::Kind::Child && w.child ? AsRoutine(w.child) : Handle{};
        w.child = {};
        h.destroy();
        h = child;
    }
}

}  // namespace

const RoutineClock& CurrentRoutineClock() {
    return g_clock;
}

Routine detail::RoutinePromise::get_return_object() {
    return Routine(Routine::Handle::from_promise(*this));
}

void detail::RoutinePromise::unhandled_exception() {
    // A failing routine is ended and logged; it never takes the frame loop down.
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("Routine failed: ") + e.what());
    } catch (...) {
        Log::Error("Routine failed");
    }
    done = true;
}

int RoutineSet::Start(Routine routine, const RoutineClock& clock) {
    if (!routine.Valid())
        return 0;
    int id = nextId_++;
    Entry e{id, routine.Release()};
    entries_.push_back(e);
    // Runs to its first wait right away, like a call.
    ClockScope scope(clock);
    bool wasStepping = stepping_;
    stepping_ = true;
    bool alive = Advance(e, clock, false);
    stepping_ = wasStepping;
    if (!alive)
        stopped_.push_back(id);
    if (!stepping_) {
        auto stopped = std::move(stopped_);
        stopped_.clear();
        for (int s : stopped)
            Stop(s);
    }
    return id;
}

void RoutineSet::Stop(int id) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].id == id) {
            if (stepping_) {
                stopped_.push_back(id);
                return;
            }
            Handle h = entries_[i].root;
            entries_.erase(entries_.begin() + static_cast<long>(i));
            DestroyChain(h);
            return;
        }
    }
}

void RoutineSet::StopAll() {
    if (stepping_) {
        for (auto& e : entries_)
            stopped_.push_back(e.id);
        return;
    }
    auto entries = std::move(entries_);
    entries_.clear();
    for (auto& e : entries)
        DestroyChain(e.root);
}

bool RoutineSet::Running(int id) const {
    for (auto& e : entries_)
        if (e.id == id)
            return std::find(stopped_.begin(), stopped_.end(), id) == stopped_.end();
    return false;
}

bool RoutineSet::Advance(Entry& e, const RoutineClock& clock, bool endOfFrame) {
    using Kind = detail::RoutineWait::Kind;
    for (;;) {
        // Walk to the innermost routine of the chain.
        Handle h = e.root;
        while (h.promise().wait.kind == Kind::Child && h.promise().wait.child) {
            Handle child = AsRoutine(h.promise().wait.child);
            child.promise().parent = h;
            h = child;
        }
        auto& p = h.promise();
        if (p.done) {
            if (h == e.root)
                return false;
            // A nested routine finished: hand control back to its parent now.
            Handle parent = AsRoutine(p.parent);
            parent.promise().wait.child = {};
            parent.promise().wait.kind = Kind::None;
            h.destroy();
            parent.resume();
            continue;
        }
        if (!p.started) {
            // A routine runs to its first wait as soon as it is started or awaited.
            p.started = true;
            h.resume();
            continue;
        }
        auto& w = p.wait;
        bool ready = false;
        switch (w.kind) {
            case Kind::None:
            case Kind::Child:
                ready = !endOfFrame;
                break;
            case Kind::GameTime:
                ready = !endOfFrame && clock.gameTime + kTimeEpsilon >= w.until;
                break;
            case Kind::RealTime:
                ready = !endOfFrame && clock.realTime + kTimeEpsilon >= w.until;
                break;
            case Kind::Frame:
                ready = !endOfFrame && clock.frame > w.frame;
                break;
            case Kind::EndOfFrame:
                ready = endOfFrame;
                break;
            case Kind::Until:
                ready = !endOfFrame && (!w.condition || w.condition());
                break;
        }
        if (!ready)
            return true;
        w.kind = Kind::None;
        w.condition = nullptr;
        h.resume();
        auto& after = h.promise();
        // Finished, or awaiting a nested routine: keep going. Any other wait holds
        // until a later check, so a routine never runs twice in one phase.
        if (after.done || after.wait.kind == Kind::Child)
            continue;
        return true;
    }
}

void RoutineSet::Step(const RoutineClock& clock) {
    StepAll(clock, false);
}

void RoutineSet::StepEndOfFrame(const RoutineClock& clock) {
    StepAll(clock, true);
}

void RoutineSet::StepAll(const RoutineClock& clock, bool endOfFrame) {
    if (entries_.empty())
        return;
    ClockScope scope(clock);
    stepping_ = true;
    // Routines started during this step run from the next one (they already ran to
    // their first wait when started).
    std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count && i < entries_.size(); ++i) {
        Entry e = entries_[i];
        if (std::find(stopped_.begin(), stopped_.end(), e.id) != stopped_.end())
            continue;
        if (!Advance(e, clock, endOfFrame))
            stopped_.push_back(e.id);
    }
    stepping_ = false;
    auto stopped = std::move(stopped_);
    stopped_.clear();
    for (int id : stopped)
        Stop(id);
}

}  // namespace velmora
