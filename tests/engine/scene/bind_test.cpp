#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Event.h"
#include "engine/scene/Bind.h"
#include "engine/scene/WeakInterface.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "support/TestApp.h"

namespace velmora {
namespace {

int g_hits = 0;  // counts across destruction, which a member cannot

struct Counter : Component {
    int calls = 0;
    int sum = 0;
    void Hit() {
        ++calls;
        ++g_hits;
    }
    int Add(int n) { return sum += n; }
};

TEST(Bind, CallsWhileAliveAndNothingOnceDestroyed) {
    test::TestApp app;
    Node* n = app.root().AddChild("N");
    auto* c = n->AddComponent<Counter>();
    std::function<void()> hit = Bind(c, &Counter::Hit);
    std::function<void(int)> add = Bind(c, &Counter::Add);
    std::function<void(int)> lambda = Bind(c, [c](int k) { c->sum += 10 * k; });
    hit();
    add(3);
    lambda(2);
    EXPECT_EQ(c->calls, 1);
    EXPECT_EQ(c->sum, 23);

    Destroy(n);
    app.Advance(0.1);  // deferred destruction at the end of the frame
    // The component's memory is gone: a call must not reach it.
    g_hits = 0;
    hit();
    add(1);
    lambda(1);
    EXPECT_EQ(g_hits, 0);
}

TEST(Bind, TweenCompletionBoundToAComponentDestroyedMidTween) {
    test::TestApp app;
    Node* owner = app.root().AddChild("Owner");
    Node* other = app.root().AddChild("Other");
    auto* c = other->AddComponent<Counter>();
    g_hits = 0;
    // The tween's owner node outlives the component whose method it calls back.
    Tweens::Value(owner, 0.f, 1.f, 0.5f).OnComplete(Bind(c, &Counter::Hit));
    app.Advance(0.2);
    Destroy(other);
    app.Advance(1.0);
    EXPECT_EQ(g_hits, 0);
    EXPECT_NE(app.TryFind("Owner"), nullptr);
}

// What a component makes for itself is bound to it by default: a tween it owns, a
// sequence's callbacks and an event it listens to all end with the component, even
// while its node stays.
TEST(Bind, AComponentsOwnTweensSequencesAndListenersEndWithIt) {
    test::TestApp app;
    Node* n = app.root().AddChild("N");
    auto* c = n->AddComponent<Counter>();
    Event<int> poked;
    g_hits = 0;
    int steps = 0;
    c->Listen(poked, [c](int k) { c->sum += k; });
    TweenHandle value = Tweens::Value(c, 0.f, 1.f, 0.5f, [&steps](float) {
                            ++steps;
                        }).OnComplete([c] { c->Hit(); });
    Sequence sequence =
        Tweens::NewSequence(c).AppendInterval(0.5f).AppendCallback([c] { c->Hit(); });
    poked.Invoke(2);
    EXPECT_EQ(c->sum, 2);
    app.Advance(0.2);
    ASSERT_TRUE(value.IsActive());
    ASSERT_TRUE(sequence.IsActive());
    const int stepsBefore = steps;

    Destroy(c);
    app.Advance(1.0);
    poked.Invoke(5);
    EXPECT_EQ(g_hits, 0);
    EXPECT_EQ(steps, stepsBefore);
    EXPECT_FALSE(value.IsActive());
    EXPECT_FALSE(sequence.IsActive());
    EXPECT_EQ(poked.HandlerCount(), 0u) << "the listener left with its component";
    EXPECT_NE(app.TryFind("N"), nullptr);
}

// A fade of one component's group, bound to the panel that started it as well, ends
// with whichever of the two goes first.
TEST(Bind, ATweenBoundToTwoComponentsEndsWithEither) {
    for (bool panelFirst : {true, false}) {
        SCOPED_TRACE(panelFirst ? "the panel goes" : "the group goes");
        test::TestApp app;
        Node* n = app.root().AddChild("N");
        auto* group = n->AddComponent<CanvasGroup>();
        group->alpha = 0;
        auto* panel = n->AddComponent<Counter>();
        g_hits = 0;
        TweenHandle fade =
            Tweens::Fade(group, 1, 0.5f).BindTo(panel).OnComplete([panel] { panel->Hit(); });
        app.Advance(0.2);
        ASSERT_TRUE(fade.IsActive());
        if (panelFirst)
            Destroy(panel);
        else
            Destroy(group);
        app.Advance(1.0);
        EXPECT_FALSE(fade.IsActive());
        EXPECT_EQ(g_hits, 0);
    }
}

struct Part {
    virtual ~Part() = default;
    virtual int Value() const = 0;
};
struct PartComponent : Component, Part {
    int Value() const override { return 7; }
};
struct PlainPart : Part {
    int Value() const override { return 3; }
};

// A component behind an interface reads as none once destroyed; a plain object is
// held as it is.
TEST(Bind, AWeakInterfaceFollowsTheComponentBehindIt) {
    test::TestApp app;
    Node* n = app.root().AddChild("N");
    auto* component = n->AddComponent<PartComponent>();
    PlainPart plain;
    WeakInterface<Part> weak(component);
    WeakInterface<Part> held(&plain);
    ASSERT_EQ(weak.Get(), static_cast<Part*>(component));
    EXPECT_EQ(weak.Get()->Value(), 7);
    Destroy(n);
    app.Advance(0.1);
    EXPECT_EQ(weak.Get(), nullptr);
    EXPECT_FALSE(weak);
    ASSERT_TRUE(held);
    EXPECT_EQ(held.Get()->Value(), 3);
}

}  // namespace
}  // namespace velmora
