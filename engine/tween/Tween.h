#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/tween/Easing.h"

namespace velmora {

class CanvasGroup;
class Component;
class Graphic;
class Node;
class World;

namespace detail {
struct TweenState;
}

// How a tween with several loops goes round: from the start again, or back and forth.
enum class LoopType { Restart, PingPong };

// Tweens animate a value over time and call back. The rules every tween keeps:
//  - It has an owner node, held weakly. Once the owner is destroyed (from the moment
//    Destroy() is called, not only when the frame ends) the tween is dropped and none
//    of its callbacks runs again.
//  - Time: a tween started at game time t0 with delay d and duration T runs in the
//    Tweens phase of each frame with elapsed = time since t0 (game time, or real time
//    with SetIgnoreTimeScale). It reaches its end on the first Tweens phase where
//    elapsed >= d + T * loops: the update callbacks see exactly the end value, then the
//    completion runs, once. Elapsed times within 10 us of the end count as the end, so
//    float durations meet sums of frame times exactly.
//  - A tween started before the Tweens phase of a frame gets its first update in that
//    phase (at elapsed 0: the start value, or the end value when its duration is 0). A
//    tween started during the Tweens phase, by a callback, begins in the next frame.
//  - Stopping never runs the completion unless asked (Stop(true) jumps to the end).
//  - Callbacks may start, stop and complete any tweens, their own included.
//  - Tweens keep running while their owner is inactive.

// What every handle can do. A handle is a weak reference: it never keeps a tween alive
// and is inert (IsActive false, everything a no-op) once the tween has ended.
class TweenRef {
  public:
    TweenRef() = default;

    // Waiting for its delay or running, and its owner still alive.
    bool IsActive() const;
    // Ends the tween without its completion, or (complete = true) as Complete().
    void Stop(bool complete = false);
    // Jumps to the end: the update callbacks with the end value, then the completion.
    void Complete();
    // Delay + duration of all loops (infinite for endless loops); 0 when inert.
    float TotalDuration() const;

  protected:
    explicit TweenRef(std::shared_ptr<detail::TweenState> state);
    detail::TweenState* Live() const;
    void SetEaseImpl(Ease ease);
    void SetCurveImpl(std::function<float(float)> curve);
    void SetDelayImpl(float seconds);
    void SetLoopsImpl(int count, LoopType type);
    void SetIdImpl(std::string id);
    void SetIgnoreTimeScaleImpl(bool ignore);
    void BindToImpl(const Component* component);
    void OnUpdateImpl(std::function<void()> fn);
    void OnUpdateImpl(std::function<void(float)> fn);
    void OnUpdateImpl(std::function<void(Vec2)> fn);
    void OnUpdateImpl(std::function<void(Color)> fn);
    void OnCompleteImpl(std::function<void()> fn);

    std::weak_ptr<detail::TweenState> state_;

    friend class Tweens;
    friend class Sequence;
};

// The fluent settings, returning the handle's own type so chains keep it. Set them
// when the tween is made, before its first frame.
template <typename Self>
class TweenOptions : public TweenRef {
  public:
    TweenOptions() = default;

    // Ease::OutQuad unless set.
    Self SetEase(Ease ease) {
        SetEaseImpl(ease);
        return self();
    }
    // A custom curve from progress 0..1 to eased progress; it should map 1 to 1.
    Self SetEase(std::function<float(float)> curve) {
        SetCurveImpl(std::move(curve));
        return self();
    }
    // Seconds before the tween begins (in the tween's own time base).
    Self SetDelay(float seconds) {
        SetDelayImpl(seconds);
        return self();
    }
    // count 1 plays once; -1 loops forever (the completion then never runs by itself).
    Self SetLoops(int count, LoopType type = LoopType::Restart) {
        SetLoopsImpl(count, type);
        return self();
    }
    // Name for Tweens::Stop / IsTweening. Several tweens may share one.
    Self SetId(std::string id) {
        SetIdImpl(std::move(id));
        return self();
    }
    // Run in real time: time scale 0 (a paused game) does not stop it.
    Self SetIgnoreTimeScale(bool ignore = true) {
        SetIgnoreTimeScaleImpl(ignore);
        return self();
    }
    // Also ends (without callbacks) once this component is destroyed: for callbacks
    // that reach into a component which may go before its node does. A tween may be
    // bound to several components; it ends with the first of them to go.
    Self BindTo(const Component* component) {
        BindToImpl(component);
        return self();
    }
    // After each step's value is written. The typed forms receive the tween's value
    // and must match its type (a float callback on a float tween, and so on).
    Self OnUpdate(std::function<void()> fn) {
        OnUpdateImpl(std::move(fn));
        return self();
    }
    Self OnUpdate(std::function<void(float)> fn) {
        OnUpdateImpl(std::move(fn));
        return self();
    }
    Self OnUpdate(std::function<void(Vec2)> fn) {
        OnUpdateImpl(std::move(fn));
        return self();
    }
    Self OnUpdate(std::function<void(Color)> fn) {
        OnUpdateImpl(std::move(fn));
        return self();
    }
    Self OnComplete(std::function<void()> fn) {
        OnCompleteImpl(std::move(fn));
        return self();
    }

  protected:
    explicit TweenOptions(std::shared_ptr<detail::TweenState> state) : TweenRef(std::move(state)) {}

  private:
    Self self() const { return static_cast<const Self&>(*this); }
};

class TweenHandle final : public TweenOptions<TweenHandle> {
  public:
    TweenHandle() = default;

  private:
    friend class Tweens;
    explicit TweenHandle(std::shared_ptr<detail::TweenState> state)
        : TweenOptions(std::move(state)) {}
};

// An ordered timeline of tweens and callbacks, owned by a node like any tween. Build
// it right after making it; once it has begun, its timeline is fixed. Tweens put into
// a sequence leave the normal run and follow the sequence's clock (their own
// ignore-time-scale flag no longer matters); configure them before adding them, since
// their delay and duration fix their place. Endless loops count as one loop inside a
// sequence. Sequences do not loop.
class Sequence final : public TweenOptions<Sequence> {
  public:
    Sequence() = default;

    // At the current end of the sequence.
    Sequence Append(const TweenRef& tween);
    // Together with the previously appended or inserted tween.
    Sequence Join(const TweenRef& tween);
    // At a time from the sequence's start (stretching the sequence when later).
    Sequence Insert(float atTime, const TweenRef& tween);
    Sequence AppendInterval(float seconds);
    Sequence AppendCallback(std::function<void()> fn);
    Sequence InsertCallback(float atTime, std::function<void()> fn);
    // Length of the timeline (without the sequence's own delay).
    float Duration() const;

  private:
    friend class Tweens;
    explicit Sequence(std::shared_ptr<detail::TweenState> state) : TweenOptions(std::move(state)) {}
};

// Making and stopping tweens. Each world has its own set of tweens, run in the Tweens
// phase and gone with the world; tweens go to their owner's world (or the current
// one for a detached owner), Stop and IsTweening by id look at the current world.
// A null owner makes no tween (a warning, and an inert handle).
class Tweens {
  public:
    // A value from `from` to `to`; `setter` (optional) receives each step's value.
    static TweenHandle Value(Node* owner, float from, float to, float duration,
                             std::function<void(float)> setter = {});
    static TweenHandle Value(Node* owner, Vec2 from, Vec2 to, float duration,
                             std::function<void(Vec2)> setter = {});
    static TweenHandle Value(Node* owner, Color from, Color to, float duration,
                             std::function<void(Color)> setter = {});
    // The same, made by a component for itself: owned by the component's node and
    // bound to the component, so callbacks into it never outlive it. Components use
    // these (with `this`) rather than their node's.
    static TweenHandle Value(Component* owner, float from, float to, float duration,
                             std::function<void(float)> setter = {});
    static TweenHandle Value(Component* owner, Vec2 from, Vec2 to, float duration,
                             std::function<void(Vec2)> setter = {});
    static TweenHandle Value(Component* owner, Color from, Color to, float duration,
                             std::function<void(Color)> setter = {});

    // The node's own layout values, from what they are when the tween begins (after its
    // delay, or when a sequence reaches it) to `to`. The node is the owner.
    static TweenHandle Move(Node* node, Vec2 to, float duration);    // anchored position
    static TweenHandle Resize(Node* node, Vec2 to, float duration);  // size delta
    static TweenHandle Scale(Node* node, Vec2 to, float duration);   // local scale x, y
    static TweenHandle Scale(Node* node, float to, float duration);
    static TweenHandle Rotate(Node* node, float toDegrees, float duration);
    // Opacity through whatever holds it (a group's or an image's alpha).
    static TweenHandle Fade(Node* owner, float from, float to, float duration,
                            std::function<void(float)> setAlpha);
    // A group's alpha, or the alpha of a graphic's colour (its other channels kept),
    // from what it is when the tween begins to `to`. Owned by the component's node and
    // bound to the component.
    static TweenHandle Fade(CanvasGroup* group, float to, float duration);
    static TweenHandle Fade(Graphic* graphic, float to, float duration);

    static Sequence NewSequence(Node* owner);
    // On the component's node and bound to the component.
    static Sequence NewSequence(Component* owner);

    // Return how many tweens and sequences were stopped.
    static int Stop(std::string_view id, bool complete = false);
    static int StopAll(Node* owner, bool complete = false);
    static bool IsTweening(std::string_view id);
    static bool IsTweening(const Node* owner);
    // Tweens and sequences alive in the current world (a sequence's members not counted).
    static int ActiveCount();
};

}  // namespace velmora
