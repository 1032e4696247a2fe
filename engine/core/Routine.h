#pragma once

#include <coroutine>
#include <functional>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

namespace velmora {

// Step routines written as C++20 coroutines:
//
//   Routine Behaviour::Reveal() {
//       co_await WaitSeconds(0.8);
//       for (...) { Show(i); co_await WaitSeconds(0.4); }
//   }
//   StartRoutine(Reveal());
//
// A routine belongs to a Behaviour (see engine/scene/Behaviour.h). When the
// behaviour is destroyed or its node goes inactive, the coroutine frame is destroyed
// without resuming, so code after a co_await never runs on a dead object.

struct WaitSeconds {
    double seconds;  // game time
};
struct WaitRealSeconds {
    double seconds;  // real time, ignores the time scale
};
struct WaitFrame {};       // resumes in the routine phase of the next frame
struct WaitEndOfFrame {};  // resumes in the end-of-frame phase of this frame
struct WaitUntil {
    std::function<bool()> condition;  // checked once per frame in the routine phase
};
struct WaitWhile {
    std::function<bool()> condition;
};

class Routine;

namespace detail {

struct RoutineWait {
    enum class Kind { None, GameTime, RealTime, Frame, EndOfFrame, Until, Child };
    Kind kind = Kind::None;
    double until = 0;     // absolute game or real time to resume at
    long long frame = 0;  // frame counter when the wait started
    std::function<bool()> condition;
    std::coroutine_handle<> child;  // nested routine being awaited
};

struct RoutinePromise {
    RoutineWait wait;
    std::coroutine_handle<> parent;  // set while this routine runs nested
    bool started = false;
    bool done = false;

    Routine get_return_object();
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept {
        done = true;
        return {};
    }
    void return_void() {}
    void unhandled_exception();

    template <typename W>
    auto await_transform(W&& w);
};

}  // namespace detail

class Routine {
  public:
    using promise_type = detail::RoutinePromise;
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Destroy(); }

    bool Valid() const { return static_cast<bool>(handle_); }
    bool Done() const { return !handle_ || handle_.promise().done; }
    Handle handle() const { return handle_; }
    Handle Release() { return std::exchange(handle_, {}); }

  private:
    void Destroy() {
        if (handle_)
            std::exchange(handle_, {}).destroy();
    }
    Handle handle_;
};

// Clock readings the scheduler compares waits against.
struct RoutineClock {
    double gameTime = 0;
    double realTime = 0;
    long long frame = 0;
};

// Runs a set of routines. Owned by a Behaviour; the engine calls Step() in the
// routine phase and StepEndOfFrame() at the end of the frame.
class RoutineSet {
  public:
    RoutineSet() = default;
    RoutineSet(const RoutineSet&) = delete;
    RoutineSet& operator=(const RoutineSet&) = delete;
    ~RoutineSet() { StopAll(); }

    // Starts a routine: it runs at once up to its first wait. Returns an id for Stop.
    int Start(Routine routine, const RoutineClock& clock);
    void Stop(int id);
    void StopAll();
    bool Running(int id) const;
    bool Empty() const { return entries_.empty(); }
    std::size_t Count() const { return entries_.size(); }

    void Step(const RoutineClock& clock);
    void StepEndOfFrame(const RoutineClock& clock);

  private:
    struct Entry {
        int id;
        Routine::Handle root;
    };
    // Resumes the innermost routine of a chain if its wait is over. Returns false
    // when the whole chain finished.
    bool Advance(Entry& e, const RoutineClock& clock, bool endOfFrame);
    // One pass over the routines, for the routine phase or the end of the frame.
    void StepAll(const RoutineClock& clock, bool endOfFrame);
    std::vector<Entry> entries_;
    int nextId_ = 1;
    bool stepping_ = false;
    std::vector<int> stopped_;
};

// Set for the duration of a resume so awaiters can read the clock.
const RoutineClock& CurrentRoutineClock();

namespace detail {

template <typename W>
auto RoutinePromise::await_transform(W&& w) {
    using T = std::decay_t<W>;
    struct Awaiter {
        RoutinePromise* p;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<>) const noexcept {}
        void await_resume() const noexcept {}
    };
    const RoutineClock& c = CurrentRoutineClock();
    wait = RoutineWait{};
    wait.frame = c.frame;
    if constexpr (std::is_same_v<T, WaitSeconds>) {
        wait.kind = RoutineWait::Kind::GameTime;
        wait.until = c.gameTime + w.seconds;
    } else if constexpr (std::is_same_v<T, WaitRealSeconds>) {
        wait.kind = RoutineWait::Kind::RealTime;
        wait.until = c.realTime + w.seconds;
    } else if constexpr (std::is_same_v<T, WaitFrame>) {
        wait.kind = RoutineWait::Kind::Frame;
    } else if constexpr (std::is_same_v<T, WaitEndOfFrame>) {
        wait.kind = RoutineWait::Kind::EndOfFrame;
    } else if constexpr (std::is_same_v<T, WaitUntil>) {
        wait.kind = RoutineWait::Kind::Until;
        wait.condition = std::move(w.condition);
    } else if constexpr (std::is_same_v<T, WaitWhile>) {
        wait.kind = RoutineWait::Kind::Until;
        auto cond = std::move(w.condition);
        wait.condition = [cond] { return !cond(); };
    } else if constexpr (std::is_same_v<T, Routine>) {
        // A nested routine: the parent waits until it has finished.
        wait.kind = RoutineWait::Kind::Child;
        wait.child = w.Release();
    } else {
        static_assert(sizeof(T) == 0, "co_await supports the Wait* types and nested Routines");
    }
    return Awaiter{this};
}

}  // namespace detail

}  // namespace velmora
