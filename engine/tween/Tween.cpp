/*
 * Runs tweens and sequences as shared TweenState records: factory calls fill one in and queue it
 * on the world's TweenRunner, while handles keep weak references. The runner's Tick adds frame
 * time to each top-level state and passes the total to Advance, which waits out the delay, calls
 * Begin once, then applies an eased value or walks a sequence's timeline. A sequence drives its
 * members through the same Advance with its own time. A state ends through Finish (end value, then
 * completion) or Drop (no callbacks). User callbacks run in the middle of these steps, so done and
 * OwnerAlive are checked again after them.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <variant>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace velmora {
namespace detail {

// Frame times are summed in double and durations come as floats: allow for both.
constexpr double kTimeSlack = 1e-5;

using Value = std::variant<std::monostate, float, Vec2, Color>;
using Setter = std::variant<std::monostate, std::function<void(float)>, std::function<void(Vec2)>,
                            std::function<void(Color)>>;

// One item on a sequence's timeline: a member when tween is set, otherwise a callback.
// AdvanceSequence walks the list from the start on each call, so fired is what keeps a callback
// from running twice.
struct SequenceEntry {
    // Seconds from the start of the timeline, not counting the sequence's own delay.
    double at = 0;
    std::shared_ptr<TweenState> tween;  // or
    std::function<void()> callback;
    bool fired = false;
};

// One record serves both plain tweens and sequences. The runner's lists own a top-level state; a
// member is owned by its sequence's entry once the runner has let go of it.
struct TweenState {
    WeakRef<Node> owner;
    // Components it also dies with; a pointer is read only while its token lives.
    struct Binding {
        const Component* component;
        std::weak_ptr<LifeToken> token;
    };
    std::vector<Binding> bindings;
    double duration = 0;
    double delay = 0;
    Ease ease = Ease::OutQuad;
    // Wins over ease when set; SetEaseImpl clears it again.
    std::function<float(float)> curve;
    // -1 for endless, otherwise at least 1; SetLoopsImpl keeps it so.
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    std::string id;
    bool ignoreTimeScale = false;

    // In a plain tween the three hold the same type, which Apply relies on; in a sequence they
    // stay monostate. value is the last one applied.
    Value from, to, value;
    Setter setter;
    std::function<void(TweenState&)> begin;  // reads start values when the tween begins
    std::function<void()> onUpdate;
    std::function<void()> onComplete;

    // Seconds since the start, delay included. Only the runner adds to it; a member gets its time
    // from the sequence instead.
    double elapsed = 0;
    // The frame it was made in. That frame's delta covers time before the tween existed, so Tick
    // does not add it.
    std::int64_t bornFrame = 0;
    bool started = false;
    bool done = false;
    bool finishing = false;  // an update callback completing its own tween must not recurse
    bool nested = false;     // driven by a sequence

    bool isSequence = false;
    std::vector<SequenceEntry> entries;  // sorted by time, insertion order among equals
    // Length in seconds without the delay; it grows as entries and intervals are added.
    double timeline = 0;
    // Where the latest member was placed, which is where Join puts the next one. Callbacks and
    // intervals leave it alone.
    double lastInsertAt = 0;

    // A pending destroy counts as gone, so the tween ends from the Destroy() call on. The token is
    // tested before the component is read, because the raw pointer may dangle once the token has
    // expired.
    bool OwnerAlive() const {
        Node* n = owner.Get();
        if (!n || n->destroyPending())
            return false;
        for (const Binding& b : bindings)
            if (b.token.expired() || b.component->destroyPending())
                return false;
        return true;
    }
    double LoopSpan() const { return duration * std::max(loops, 1); }
    // Time from start to end: delay 1, duration 0.5 and 3 loops give 2.5. AddMember uses it to
    // stretch a timeline.
    double Span() const {
        if (isSequence)
            return delay + timeline;
        if (loops < 0)
            return std::numeric_limits<double>::infinity();
        return delay + LoopSpan();
    }
};

namespace {

template <typename T>
T LerpExact(const T& a, const T& b, float p) {
    // The ends are the caller's own values, not a + (b - a) * 1.
    if (p == 0.f)
        return a;
    if (p == 1.f)
        return b;
    return Lerp(a, b, p);
}

// Calls a callback through a copy, so it may replace or drop itself while running.
template <typename F, typename... Args>
void CallSafely(const F& fn, Args&&... args) {
    // Calling an empty std::function would throw.
    if (!fn)
        return;
    F copy = fn;
    copy(std::forward<Args>(args)...);
}

// Stores the value, hands it to the setter, then runs the update callback, in that order, so the
// callback can read what was just written. progress is the raw 0..1 position within a loop, before
// easing.
void Apply(TweenState& t, float progress) {
    float eased = t.curve ? t.curve(progress) : Evaluate(t.ease, progress);
    // A built-in curve is pinned to exactly 1 at the end. A custom curve's own result stands: one
    // that returns 0.9 for 1 stops at nine tenths of the way.
    if (progress == 1.f)
        eased = t.curve ? eased : 1.f;
    // The type held by from selects the types of to and setter. Without a setter the value is
    // still stored, for typed update callbacks to read.
    std::visit(
        [&](const auto& from) {
            using T = std::decay_t<decltype(from)>;
            if constexpr (!std::is_same_v<T, std::monostate>) {
                const T& to = std::get<T>(t.to);
                T v = LerpExact(from, to, eased);
                t.value = v;
                if (auto* set = std::get_if<std::function<void(T)>>(&t.setter))
                    CallSafely(*set, v);
            }
        },
        t.from);
    // The setter may have stopped this tween or destroyed its owner, and then no further callback
    // may run.
    if (t.done || !t.OwnerAlive())
        return;
    CallSafely(t.onUpdate);
}

// Declared early because AdvanceSequence and Advance call each other, which also lets one sequence
// be a member of another.
bool Advance(TweenState& t, double elapsed);
void Finish(TweenState& t);

// Ends a state without callbacks, together with its members at any depth. It only sets flags and
// frees nothing, so callers further up the stack can go on reading the state.
void Drop(TweenState& t) {
    t.done = true;
    for (auto& e : t.entries)
        if (e.tween)
            Drop(*e.tween);
}

// Runs once, after the delay. Setting started also freezes a sequence's timeline and bars the
// tween from joining one.
void Begin(TweenState& t) {
    if (t.started)
        return;
    t.started = true;
    if (t.begin)
        t.begin(t);
}

// Runs the timeline up to `local` seconds; true when the sequence is over.
bool AdvanceSequence(TweenState& seq, double local) {
    // Finish passes infinity, so the time is cut to the timeline's length. With a timeline of 2, a
    // member placed at 1.5 is then advanced to 0.5.
    double at = std::min(local, seq.timeline);
    // Entries are fixed once the sequence has begun, so indexes stay valid.
    for (std::size_t i = 0; i < seq.entries.size(); ++i) {
        // Checked before each entry, since the callbacks of the one before may have ended the
        // sequence or its owner.
        if (seq.done || !seq.OwnerAlive()) {
            Drop(seq);
            return true;
        }
        SequenceEntry& e = seq.entries[i];
        // Entries are sorted by time, so the first one not yet due ends the walk.
        if (at + kTimeSlack < e.at)
            break;
        if (e.tween) {
            auto child = e.tween;  // a callback may drop the sequence meanwhile
            // The time can come out negative by up to the slack; Advance takes that as 0.
            if (!child->done)
                Advance(*child, at - e.at);
        } else if (!e.fired) {
            // Set before the call: a callback that completes its own sequence comes back through
            // this loop and must not run itself again.
            e.fired = true;
            CallSafely(e.callback);
        }
    }
    // The loop checks only before an entry, so the effects of the last one are caught here.
    if (seq.done || !seq.OwnerAlive()) {
        Drop(seq);
        return true;
    }
    if (local + kTimeSlack < seq.timeline)
        return false;
    // Marked done before the completion runs, so a Stop or Complete from inside it does nothing.
    seq.done = true;
    for (auto& e : seq.entries)
        if (e.tween)
            e.tween->done = true;  // anything left (a member that was stopped)
    // Moved out so that it runs once and its captures are released when this function returns.
    auto complete = std::move(seq.onComplete);
    if (complete)
        complete();
    return true;
}

// Jumps to the end from any point, the delay included. With the owner gone it turns into a plain
// Drop, so neither updates nor the completion run.
void Finish(TweenState& t) {
    if (t.done || t.finishing)
        return;
    if (!t.OwnerAlive()) {
        Drop(t);
        return;
    }
    // A tween completed during its delay has not read its start value yet, and an even ping-pong
    // ends on that value.
    Begin(t);
    t.finishing = true;
    if (t.isSequence) {
        // Infinity makes each remaining entry due, so members finish and unfired callbacks run in
        // timeline order.
        AdvanceSequence(t, std::numeric_limits<double>::infinity());
        return;
    }
    // Ping-pong with an even number of loops ends where it started.
    bool back = t.loopType == LoopType::PingPong && t.loops > 0 && (t.loops % 2) == 0;
    Apply(t, back ? 0.f : 1.f);
    // An update callback may have stopped the tween or destroyed the owner; the completion is then
    // skipped.
    if (t.done || !t.OwnerAlive()) {
        t.done = true;
        return;
    }
    // As in AdvanceSequence, done comes first so that the completion finds its own tween already
    // over.
    t.done = true;
    auto complete = std::move(t.onComplete);
    if (complete)
        complete();
}

// Moves a tween to `elapsed` seconds since it was started; true when it is over.
bool Advance(TweenState& t, double elapsed) {
    if (t.done)
        return true;
    if (!t.OwnerAlive()) {
        Drop(t);
        return true;
    }
    double active = elapsed - t.delay;
    // With a delay of 0.3, an elapsed time of 0.299995 already counts as begun; the small negative
    // rest is clamped to 0 below.
    if (active + kTimeSlack < 0)
        return false;
    active = std::max(active, 0.0);
    Begin(t);
    if (t.done)
        return true;
    if (t.isSequence)
        return AdvanceSequence(t, active);
    // The end must be caught before the loop arithmetic: with duration 0.5 and 3 loops, an active
    // time of 1.5 would give loop 3 and progress 0, back at the start.
    if (t.loops >= 0 && active + kTimeSlack >= t.LoopSpan()) {
        Finish(t);
        return true;
    }
    float progress = 1.f;  // an endless loop of length 0 sits on its end value
    if (t.duration > 0) {
        // With duration 0.5, an active time of 1.2 is loop 2 at progress 0.4. At 0.7 it is loop 1,
        // also at 0.4, which ping-pong mirrors to 0.6 because odd loops run backwards.
        double loop = std::floor(active / t.duration);
        progress = static_cast<float>((active - loop * t.duration) / t.duration);
        if (t.loopType == LoopType::PingPong && std::fmod(loop, 2.0) == 1.0)
            progress = 1.f - progress;
    }
    Apply(t, progress);
    // Callbacks in Apply may have ended the tween.
    return t.done;
}

// A matching sequence is taken whole and its members are not listed besides, so it is stopped and
// counted once. Members are searched only when their sequence does not match.
template <typename Pred>
void CollectMatching(const std::shared_ptr<TweenState>& t, Pred& pred,
                     std::vector<std::shared_ptr<TweenState>>& out) {
    if (t->done)
        return;
    if (pred(*t)) {
        out.push_back(t);
        return;
    }
    for (auto& e : t->entries)
        if (e.tween)
            CollectMatching(e.tween, pred, out);
}

}  // namespace

// Runs one world's tweens. It sits on the world's persistent root, so it lives and dies
// with the world.
class TweenRunner final : public Component {
  public:
    void Attach(World& world) {
        system_ = world.AddSystem(FramePhase::Tweens, [this] { Tick(); });
    }

    // Goes to pending_ rather than active_, so a callback that starts a tween does not change the
    // list Tick is walking.
    void Add(std::shared_ptr<TweenState> t) { pending_.push_back(std::move(t)); }

    void Tick() {
        // Tweens made since the last tick join now; those made by callbacks below wait
        // for the next frame.
        active_.insert(active_.end(), std::make_move_iterator(pending_.begin()),
                       std::make_move_iterator(pending_.end()));
        // The moved-from pointers are null, and Matching and LiveCount read through each pointer,
        // so they must go before any callback runs.
        pending_.clear();
        const std::int64_t frame = Time::frameCount();
        const double scaled = Time::deltaTimeD();
        const double real = Time::unscaledDeltaTimeD();
        for (std::size_t i = 0; i < active_.size(); ++i) {
            // A copy, so the state outlives the callbacks it runs even if the list lets go of it
            // meanwhile.
            auto t = active_[i];
            if (t->done || t->nested)
                continue;
            // On its first frame a new tween is advanced with elapsed 0 and so shows its start
            // value.
            if (t->bornFrame != frame)
                t->elapsed += t->ignoreTimeScale ? real : scaled;
            Advance(*t, t->elapsed);
        }
        // Left until after the loop so that indexes hold. Nested tweens leave here too; from then
        // on their sequence's entry keeps them alive.
        std::erase_if(active_, [](const auto& t) { return t->done || t->nested; });
    }

    // Top-level tweens and sequences matching, plus members of sequences that match.
    template <typename Pred>
    std::vector<std::shared_ptr<TweenState>> Matching(Pred pred) {
        // The result owns its states, so a caller can stop them one by one while callbacks change
        // the lists.
        std::vector<std::shared_ptr<TweenState>> out;
        auto scan = [&](std::vector<std::shared_ptr<TweenState>>& list) {
            for (auto& t : list)
                if (!t->nested)
                    CollectMatching(t, pred, out);
        };
        scan(active_);
        // Pending ones are included, so a tween can be found and stopped before its first tick.
        scan(pending_);
        return out;
    }

    // Checks the owner as well, because a tween whose owner has just gone stays listed until the
    // next Tick drops it.
    int LiveCount() const {
        int n = 0;
        for (auto* list : {&active_, &pending_})
            for (auto& t : *list)
                if (!t->done && !t->nested && t->OwnerAlive())
                    ++n;
        return n;
    }

  protected:
    void OnDestroy() override {
        // The registered callback holds this, so it is released before the lists are taken down.
        system_.Reset();
        // Dropping the states frees their callbacks; handles then read as inert.
        for (auto& t : active_)
            Drop(*t);
        for (auto& t : pending_)
            Drop(*t);
        active_.clear();
        pending_.clear();
    }

  private:
    Subscription system_;
    std::vector<std::shared_ptr<TweenState>> active_;
    std::vector<std::shared_ptr<TweenState>> pending_;
};

namespace {

// Finds the world's runner, or makes it on first use when create is set. Queries and stops pass
// false, so merely asking never adds a component.
TweenRunner* RunnerOf(World* world, bool create) {
    if (!world)
        return nullptr;
    Node& host = world->persistentRoot();
    if (auto* r = host.GetComponent<TweenRunner>())
        return r;
    // A quitting world gets no new runner, but one that exists is still returned above.
    if (!create || world->quitting())
        return nullptr;
    auto* r = host.AddComponent<TweenRunner>();
    r->Attach(*world);
    return r;
}

World* WorldOf(const Node* owner) {
    World* w = owner ? owner->world() : nullptr;
    return w ? w : World::Current();
}

// Common start of each tween and sequence. It returns null after a warning when nothing can run
// the tween, and a handle made from null is inert, so callers can chain settings without checking.
std::shared_ptr<TweenState> Make(Node* owner, double duration) {
    if (!owner) {
        Log::Warning("Tween without an owner ignored");
        return nullptr;
    }
    TweenRunner* runner = RunnerOf(WorldOf(owner), true);
    if (!runner) {
        Log::Warning("Tween ignored: no world to run it");
        return nullptr;
    }
    auto t = std::make_shared<TweenState>();
    t->owner = owner;
    // A negative duration becomes 0, which ends the tween on its first update after the delay.
    t->duration = std::max(duration, 0.0);
    t->bornFrame = Time::frameCount();
    // Queued before the caller has filled in values and setter; that works because no Tick runs
    // until the caller is done.
    runner->Add(t);
    return t;
}

template <typename T>
std::shared_ptr<TweenState> MakeValue(Node* owner, T from, T to, float duration,
                                      std::function<void(T)> setter) {
    auto t = Make(owner, duration);
    if (!t)
        return t;
    t->from = from;
    t->to = to;
    // Gives value its type at once, since SetTypedUpdate compares a callback's type against it.
    t->value = from;
    if (setter)
        t->setter = std::move(setter);
    return t;
}

// Ties the tween to one more component: it ends once any of them goes.
void BindState(TweenState& t, const Component* component) {
    if (!component)
        return;
    // An expired entry with the same address belonged to an earlier component, so it does not
    // count as a duplicate.
    for (const auto& b : t.bindings)
        if (b.component == component && !b.token.expired())
            return;
    t.bindings.push_back({component, const_cast<Component*>(component)->lifetime().Token()});
}

// A tween of one of the owner's own layout values.
template <typename T, typename Get, typename Set>
std::shared_ptr<TweenState> MakeNodeTween(Node* node, T to, float duration, Get get, Set set) {
    if (!node) {
        Log::Warning("Tween without an owner ignored");
        return nullptr;
    }
    // A first reading only; begin reads again when the tween really starts. Two Moves appended to
    // a sequence therefore chain, the second leaving from where the first ended.
    T from = get(*node);
    // Only called while the owner is alive, so the raw pointer is safe.
    auto t = MakeValue<T>(node, from, to, duration, [node, set](T v) { set(*node, v); });
    if (t)
        t->begin = [node, get](TweenState& s) {
            s.from = get(*node);
            s.value = s.from;
        };
    return t;
}

}  // namespace
}  // namespace detail

// ---- TweenRef ----

TweenRef::TweenRef(std::shared_ptr<detail::TweenState> state) : state_(std::move(state)) {}

// The raw pointer outlives the lock taken here, so use it at once and do not keep it across a
// callback.
detail::TweenState* TweenRef::Live() const {
    auto s = state_.lock();
    // The runner holds the state as long as it matters; a handle never extends it.
    return s && !s->done ? s.get() : nullptr;
}

bool TweenRef::IsActive() const {
    auto* s = Live();
    return s && s->OwnerAlive();
}

void TweenRef::Stop(bool complete) {
    // The lock is held through Finish, whose callbacks may release the other references. Stopping
    // a member leaves its sequence's length unchanged; the sequence just skips it.
    auto s = state_.lock();
    if (!s || s->done)
        return;
    if (complete)
        detail::Finish(*s);
    else
        detail::Drop(*s);
}

void TweenRef::Complete() {
    Stop(true);
}

float TweenRef::TotalDuration() const {
    auto* s = Live();
    return s ? static_cast<float>(s->Span()) : 0.f;
}

void TweenRef::SetEaseImpl(Ease ease) {
    if (auto* s = Live()) {
        s->ease = ease;
        // Apply prefers a custom curve, so an earlier one would hide the new ease.
        s->curve = nullptr;
    }
}
void TweenRef::SetCurveImpl(std::function<float(float)> curve) {
    if (auto* s = Live())
        s->curve = std::move(curve);
}
void TweenRef::SetDelayImpl(float seconds) {
    if (auto* s = Live())
        s->delay = std::max(0.f, seconds);
}
void TweenRef::SetLoopsImpl(int count, LoopType type) {
    auto* s = Live();
    if (!s)
        return;
    if (s->isSequence) {
        Log::Warning("Sequences do not loop; SetLoops ignored");
        return;
    }
    // 0 becomes 1 and -5 becomes -1.
    s->loops = count < 0 ? -1 : std::max(count, 1);
    s->loopType = type;
}
void TweenRef::SetIdImpl(std::string id) {
    if (auto* s = Live())
        s->id = std::move(id);
}
void TweenRef::SetIgnoreTimeScaleImpl(bool ignore) {
    if (auto* s = Live())
        s->ignoreTimeScale = ignore;
}
void TweenRef::BindToImpl(const Component* component) {
    auto* s = Live();
    if (!s || !component)
        return;
    detail::BindState(*s, component);
}
// Typed and untyped update callbacks share one slot, so the latest one set replaces the other.
void TweenRef::OnUpdateImpl(std::function<void()> fn) {
    if (auto* s = Live())
        s->onUpdate = std::move(fn);
}

namespace {
template <typename T>
void SetTypedUpdate(detail::TweenState* s, std::function<void(T)> fn) {
    if (!s)
        return;
    // A sequence holds no value, so typed callbacks are turned down there as well.
    if (!std::holds_alternative<T>(s->value)) {
        Log::Warning("Tween OnUpdate ignored: the callback's type is not the tween's");
        return;
    }
    if (!fn) {
        // An empty function clears the slot; wrapped in the lambda below it would throw when
        // called.
        s->onUpdate = nullptr;
        return;
    }
    // The state owns this callback, so the raw pointer is valid whenever it runs.
    s->onUpdate = [s, fn = std::move(fn)] { fn(std::get<T>(s->value)); };
}
}  // namespace

void TweenRef::OnUpdateImpl(std::function<void(float)> fn) {
    SetTypedUpdate(Live(), std::move(fn));
}
void TweenRef::OnUpdateImpl(std::function<void(Vec2)> fn) {
    SetTypedUpdate(Live(), std::move(fn));
}
void TweenRef::OnUpdateImpl(std::function<void(Color)> fn) {
    SetTypedUpdate(Live(), std::move(fn));
}
void TweenRef::OnCompleteImpl(std::function<void()> fn) {
    if (auto* s = Live())
        s->onComplete = std::move(fn);
}

// ---- Sequence ----

namespace {

detail::TweenState* Editable(const std::weak_ptr<detail::TweenState>& weak) {
    auto s = weak.lock();
    if (!s || s->done)
        return nullptr;
    // started is set only after the delay, so a sequence still waiting can be edited.
    if (s->started) {
        Log::Warning("Sequence already running; its timeline cannot change");
        return nullptr;
    }
    return s.get();
}

// upper_bound inserts after entries of equal time: with entries at 0, 1 and 1, a new one at 1 goes
// last. Entries for the same moment thus run in the order they were added.
void AddEntry(detail::TweenState& seq, detail::SequenceEntry entry) {
    auto pos =
        std::upper_bound(seq.entries.begin(), seq.entries.end(), entry.at,
                         [](double at, const detail::SequenceEntry& e) { return at < e.at; });
    seq.entries.insert(pos, std::move(entry));
}

// Takes a tween out of the normal run and into the sequence at `at`.
bool AddMember(detail::TweenState& seq, const std::weak_ptr<detail::TweenState>& weak, double at) {
    auto member = weak.lock();
    if (!member || member->done)
        return false;
    // Refuses the sequence itself, a tween that already has a place in one, and one that has begun
    // and read its start value.
    if (member.get() == &seq || member->nested || member->started) {
        Log::Warning("Tween cannot join the sequence: it is running or in a sequence already");
        return false;
    }
    // Must come before Span(), which is infinite for an endless loop and would make the timeline
    // endless too.
    if (member->loops < 0) {
        Log::Warning("Endless loops play once inside a sequence");
        member->loops = 1;
    }
    member->nested = true;
    member->elapsed = 0;
    // A member at 1 with delay 0.5 and duration 2 needs a timeline of at least 3.5; a longer
    // timeline keeps its length.
    seq.timeline = std::max(seq.timeline, at + member->Span());
    seq.lastInsertAt = at;
    AddEntry(seq, {at, std::move(member), nullptr, false});
    return true;
}

}  // namespace

Sequence Sequence::Append(const TweenRef& tween) {
    if (auto* s = Editable(state_))
        AddMember(*s, tween.state_, s->timeline);
    return *this;
}

// If the last member sits at 2 and lasts 1, a joined tween of 3 also starts at 2 and stretches the
// end from 3 to 5.
Sequence Sequence::Join(const TweenRef& tween) {
    if (auto* s = Editable(state_))
        AddMember(*s, tween.state_, s->lastInsertAt);
    return *this;
}

Sequence Sequence::Insert(float atTime, const TweenRef& tween) {
    if (auto* s = Editable(state_))
        AddMember(*s, tween.state_, std::max(0.f, atTime));
    return *this;
}

// Adds length but no entry, so an interval at the very end holds back the sequence's completion.
Sequence Sequence::AppendInterval(float seconds) {
    if (auto* s = Editable(state_))
        s->timeline += std::max(0.f, seconds);
    return *this;
}

// Takes no time and leaves lastInsertAt alone, so a Join after it still lines up with the tween
// before it.
Sequence Sequence::AppendCallback(std::function<void()> fn) {
    if (auto* s = Editable(state_))
        AddEntry(*s, {s->timeline, nullptr, std::move(fn), false});
    return *this;
}

Sequence Sequence::InsertCallback(float atTime, std::function<void()> fn) {
    if (auto* s = Editable(state_)) {
        double at = std::max(0.f, atTime);
        // The walk stops at the timeline's length, so a callback placed later has to stretch it to
        // be reached.
        s->timeline = std::max(s->timeline, at);
        AddEntry(*s, {at, nullptr, std::move(fn), false});
    }
    return *this;
}

float Sequence::Duration() const {
    auto* s = Live();
    return s ? static_cast<float>(s->timeline) : 0.f;
}

// ---- Tweens ----

TweenHandle Tweens::Value(Node* owner, float from, float to, float duration,
                          std::function<void(float)> setter) {
    return TweenHandle(detail::MakeValue<float>(owner, from, to, duration, std::move(setter)));
}

TweenHandle Tweens::Value(Node* owner, Vec2 from, Vec2 to, float duration,
                          std::function<void(Vec2)> setter) {
    return TweenHandle(detail::MakeValue<Vec2>(owner, from, to, duration, std::move(setter)));
}

TweenHandle Tweens::Value(Node* owner, Color from, Color to, float duration,
                          std::function<void(Color)> setter) {
    return TweenHandle(detail::MakeValue<Color>(owner, from, to, duration, std::move(setter)));
}

namespace {
// A component's own tween: on the component's node and ended with the component.
template <typename T>
TweenHandle ComponentValue(Component* owner, T from, T to, float duration,
                           std::function<void(T)> setter) {
    // A null component gives a null node, which Make answers with a warning and an inert handle.
    Node* node = owner ? owner->node() : nullptr;
    TweenHandle handle = Tweens::Value(node, from, to, duration, std::move(setter));
    return owner ? handle.BindTo(owner) : handle;
}
}  // namespace

TweenHandle Tweens::Value(Component* owner, float from, float to, float duration,
                          std::function<void(float)> setter) {
    return ComponentValue<float>(owner, from, to, duration, std::move(setter));
}

TweenHandle Tweens::Value(Component* owner, Vec2 from, Vec2 to, float duration,
                          std::function<void(Vec2)> setter) {
    return ComponentValue<Vec2>(owner, from, to, duration, std::move(setter));
}

TweenHandle Tweens::Value(Component* owner, Color from, Color to, float duration,
                          std::function<void(Color)> setter) {
    return ComponentValue<Color>(owner, from, to, duration, std::move(setter));
}

TweenHandle Tweens::Move(Node* node, Vec2 to, float duration) {
    return TweenHandle(detail::MakeNodeTween<Vec2>(
        node, to, duration, [](Node& n) { return n.rect().anchoredPosition; },
        [](Node& n, Vec2 v) { n.rect().anchoredPosition = v; }));
}

TweenHandle Tweens::Resize(Node* node, Vec2 to, float duration) {
    return TweenHandle(detail::MakeNodeTween<Vec2>(
        node, to, duration, [](Node& n) { return n.rect().sizeDelta; },
        [](Node& n, Vec2 v) { n.rect().sizeDelta = v; }));
}

TweenHandle Tweens::Scale(Node* node, Vec2 to, float duration) {
    return TweenHandle(detail::MakeNodeTween<Vec2>(
        node, to, duration,
        [](Node& n) {
            return Vec2{n.rect().localScale.x, n.rect().localScale.y};
        },
        [](Node& n, Vec2 v) {
            // Only x and y are written, so nothing else in the scale changes.
            n.rect().localScale.x = v.x;
            n.rect().localScale.y = v.y;
        }));
}

TweenHandle Tweens::Scale(Node* node, float to, float duration) {
    return Scale(node, Vec2{to, to}, duration);
}

// Interpolates the plain number and does not look for the shorter way round: from 350 to 10 it
// turns back through 340 degrees.
TweenHandle Tweens::Rotate(Node* node, float toDegrees, float duration) {
    return TweenHandle(detail::MakeNodeTween<float>(
        node, toDegrees, duration, [](Node& n) { return n.rect().rotationZ; },
        [](Node& n, float v) { n.rect().rotationZ = v; }));
}

TweenHandle Tweens::Fade(Node* owner, float from, float to, float duration,
                         std::function<void(float)> setAlpha) {
    return Value(owner, from, to, duration, std::move(setAlpha));
}

TweenHandle Tweens::Fade(CanvasGroup* group, float to, float duration) {
    // Goes through Make just for its warning; the null state makes the handle inert.
    if (!group)
        return TweenHandle(detail::Make(nullptr, 0));
    // Bound to the group, so the pointer is live whenever these run.
    auto t = detail::MakeValue<float>(group->node(), group->alpha, to, duration,
                                      [group](float a) { group->alpha = a; });
    if (t) {
        t->begin = [group](detail::TweenState& s) { s.from = s.value = group->alpha; };
        // Guards the raw group pointer held by the setter and begin. It is in place before a Tick
        // can run them.
        detail::BindState(*t, group);
    }
    return TweenHandle(std::move(t));
}

TweenHandle Tweens::Fade(Graphic* graphic, float to, float duration) {
    if (!graphic)
        return TweenHandle(detail::Make(nullptr, 0));
    auto t =
        detail::MakeValue<float>(graphic->node(), graphic->color.a, to, duration,
                                 [graphic](float a) { ImageExtension::SetAlpha(*graphic, a); });
    if (t) {
        t->begin = [graphic](detail::TweenState& s) { s.from = s.value = graphic->color.a; };
        // Likewise ends the tween before the captured graphic pointer can go stale.
        detail::BindState(*t, graphic);
    }
    return TweenHandle(std::move(t));
}

Sequence Tweens::NewSequence(Component* owner) {
    // The cast picks the Node overload, which reaches the warning in Make; passing the null
    // component on would call this overload again.
    if (!owner)
        return NewSequence(static_cast<Node*>(nullptr));
    return NewSequence(owner->node()).BindTo(owner);
}

Sequence Tweens::NewSequence(Node* owner) {
    auto t = detail::Make(owner, 0);
    // duration stays 0, since a sequence's length is kept in timeline.
    if (t)
        t->isSequence = true;
    return Sequence(std::move(t));
}

namespace {

// Works on the list collected at the start, so tweens started by a completion here are not stopped
// by the same call.
template <typename Pred>
int StopMatching(detail::TweenRunner* runner, Pred pred, bool complete) {
    if (!runner)
        return 0;
    int n = 0;
    for (auto& t : runner->Matching(pred)) {
        if (t->done)
            continue;  // an earlier completion may have stopped it
        if (complete)
            detail::Finish(*t);
        else
            detail::Drop(*t);
        ++n;
    }
    return n;
}

}  // namespace

int Tweens::Stop(std::string_view id, bool complete) {
    // A tween without SetId has an empty id, so an empty name would match each of those.
    if (id.empty())
        return 0;
    return StopMatching(
        detail::RunnerOf(World::Current(), false),
        [id](const detail::TweenState& t) { return t.id == id; }, complete);
}

// Also reaches a member that this node owns inside another node's sequence; that member ends alone
// and the sequence goes on.
int Tweens::StopAll(Node* owner, bool complete) {
    if (!owner)
        return 0;
    return StopMatching(
        detail::RunnerOf(detail::WorldOf(owner), false),
        [owner](const detail::TweenState& t) { return t.owner == owner; }, complete);
}

bool Tweens::IsTweening(std::string_view id) {
    if (id.empty())
        return false;
    auto* runner = detail::RunnerOf(World::Current(), false);
    if (!runner)
        return false;
    // A match can still be listed after its owner has gone, until the next Tick drops it, so the
    // owner is checked too.
    for (auto& t : runner->Matching([id](const detail::TweenState& t) { return t.id == id; }))
        if (t->OwnerAlive())
            return true;
    return false;
}

bool Tweens::IsTweening(const Node* owner) {
    if (!owner)
        return false;
    auto* runner = detail::RunnerOf(detail::WorldOf(owner), false);
    if (!runner)
        return false;
    for (auto& t :
         runner->Matching([owner](const detail::TweenState& t) { return t.owner == owner; }))
        if (t->OwnerAlive())
            return true;
    return false;
}

int Tweens::ActiveCount() {
    auto* runner = detail::RunnerOf(World::Current(), false);
    return runner ? runner->LiveCount() : 0;
}

}  // namespace velmora
