#include <gtest/gtest.h>

#include <functional>

#include "engine/scene/Bind.h"
#include "engine/tween/Tween.h"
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

}  // namespace
}  // namespace velmora
