/*
 * Plays the part of a finger on the headless game and fails the test where a player could not have
 * done the same. The helpers that press by path look the node up, ask PressObstacle about its
 * centre, and only then pass that point to PressAt. PressAt, MoveTo and ReleaseAt store the point
 * in pointer_, queue the event and step one frame, so the game has handled the input when they
 * return. A refused press sends nothing and steps no frame. Failures are non-fatal, so the test
 * goes on with the null or false it gets back.
 */
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>

#include "engine/scene/NodePath.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"

namespace velmora::test {

// The random number keeps test processes that run side by side apart, the counter keeps several
// folders of one process apart.
TempDir::TempDir() {
    static std::atomic<int> counter{0};
    std::random_device rd;  // test scaffolding only, never game code
    path_ = std::filesystem::temp_directory_path() /
            ("velmora-test-" + std::to_string(rd()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // With an error_code remove_all reports a failed delete instead of throwing, which in a
    // destructor would end the test program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

// The base is built first, so world() can be used here. counter_ is declared before renderer_ and
// so exists when it is handed over; keep that member order.
TestApp::TestApp(double frameTime, std::uint32_t seed)
    : HeadlessApp(frameTime, seed), renderer_(world(), counter_) {}

TestApp::~TestApp() = default;

Node* TestApp::Find(std::string_view path) {
    Node* n = world().Find(path);
    EXPECT_NE(n, nullptr) << "no node at " << path;
    return n;
}

bool TestApp::IsActive(std::string_view path) {
    Node* n = world().Find(path);
    return n && n->activeInHierarchy();
}

Rect TestApp::WorldRectOf(std::string_view path) {
    Node* n = Find(path);
    return n ? n->WorldRect() : Rect{};
}

Vec2 TestApp::CenterOf(std::string_view path) {
    Node* n = Find(path);
    return n ? n->WorldCenter() : Vec2{};
}

// Call it only while an EventSystem is current. PressObstacle, which also serves other harnesses,
// does its own null check instead.
EventSystem& TestApp::events() {
    return *EventSystem::Current();
}

Node* TestApp::HitAt(Vec2 point) {
    return events().Raycast(point);
}

bool TestApp::IsTouchable(std::string_view path) {
    Node* n = world().Find(path);
    if (!n || !n->activeInHierarchy())
        return false;
    // Climbs from the node that was hit towards the root, so a hit on a label inside a button
    // counts for the button. Screen bounds, transparency and interactability are not looked at
    // here; WhyNotPressable covers those.
    for (Node* hit = HitAt(n->WorldCenter()); hit; hit = hit->parent())
        if (hit == n)
            return true;
    return false;
}

Node* TestApp::FindActive(std::string_view path, const char* what) {
    Node* n = world().Find(path);
    if (!n) {
        ADD_FAILURE() << what << ": no node at " << path;
        return nullptr;
    }
    if (!n->activeInHierarchy()) {
        ADD_FAILURE() << what << ": " << path << " is not active";
        return nullptr;
    }
    return n;
}

namespace {

// Rounds to whole layout units for the messages: (359.6, 640.2) becomes "(360, 640)".
std::string Describe(Vec2 p) {
    return "(" + std::to_string(static_cast<int>(std::lround(p.x))) + ", " +
           std::to_string(static_cast<int>(std::lround(p.y))) + ")";
}

// Below this a control has faded out of sight for a player.
constexpr float kVisibleAlpha = 0.1f;

}  // namespace

// The checks run from the outside in and the first one that fails gives the reason: on screen,
// takes a touch, not covered, visible, interactable. The node must be active; callers here check
// that first.
std::string PressObstacle(World& world, Node& node, bool interactive) {
    const Vec2 at = node.WorldCenter();
    if (!TestApp::kScreen.Contains(at))
        return "its centre " + Describe(at) + " is off the 720 x 1280 screen";
    EventSystem* events = EventSystem::Current();
    Node* hit = events ? events->Raycast(at) : nullptr;
    if (!hit)
        return "nothing at its centre " + Describe(at) + " takes a touch";
    // A control that does not take touches now passes them to what holds it: the
    // press lands on the control's own panel, which is what an inactive press is.
    if (!IsWithin(hit, &node) && !(!interactive && IsWithin(&node, hit)))
        return "its centre " + Describe(at) + " is covered by " + NodePath(hit);
    // What the player sees of it: anything drawn in its subtree, groups' alpha included.
    bool seen = false;
    // One item is enough: a node whose background is at alpha 0 still counts as seen when its
    // label is drawn at 0.1 or more.
    for (const DrawItem& item : CollectDrawList(world))
        if (item.color.a >= kVisibleAlpha && IsWithin(item.node, &node)) {
            seen = true;
            break;
        }
    if (!seen)
        return "nothing of it is visible (transparent)";
    if (interactive) {
        if (!EffectiveInteractable(node))
            return "it lies in a group that is not interactable";
        // A node without a Selectable has no switch of its own and passes once its groups allow
        // it.
        if (auto* selectable = node.GetComponent<Selectable>();
            selectable && !selectable->IsInteractable())
            return "it is not interactable";
    }
    return {};
}

std::string TestApp::Obstacle(Node& node, bool interactive) {
    return PressObstacle(world(), node, interactive);
}

// Makes the same checks as Reachable but returns the reason as text without failing the test, so a
// test can expect a control to be blocked.
std::string TestApp::WhyNotPressable(std::string_view path) {
    Node* n = world().Find(path);
    if (!n)
        return "no node at " + std::string(path);
    if (!n->activeInHierarchy())
        return std::string(path) + " is not active";
    return Obstacle(*n, true);
}

Node* TestApp::Reachable(std::string_view path, const char* what, bool interactive) {
    Node* n = FindActive(path, what);
    if (!n)
        return nullptr;
    if (std::string why = Obstacle(*n, interactive); !why.empty()) {
        ADD_FAILURE() << what << ": a player cannot press " << path << ": " << why;
        return nullptr;
    }
    return n;
}

bool TestApp::CheckOnScreen(Vec2 point, const char* what) {
    if (kScreen.Contains(point))
        return true;
    ADD_FAILURE() << what << " at " << Describe(point) << ", off the 720 x 1280 screen";
    return false;
}

bool TestApp::Press(std::string_view path) {
    Node* n = Reachable(path, "Press", true);
    if (!n)
        return false;
    PressAt(n->WorldCenter());
    return true;
}

// The result only tells whether the node was still there; the finger is lifted either way and a
// missing node is no failure.
bool TestApp::Release(std::string_view path) {
    // A node may be gone or switched off by the press itself; the finger still lifts.
    Node* n = world().Find(path);
    ReleaseAt(n ? n->WorldCenter() : pointer_);
    return n != nullptr;
}

void TestApp::Release() {
    ReleaseAt(pointer_);
}

bool TestApp::Tap(std::string_view path) {
    Node* n = Reachable(path, "Tap", true);
    if (!n)
        return false;
    // The centre is taken once, before the press: PressAt steps a frame, in which the game may
    // move or destroy the node, so `n` must not be used after it.
    Vec2 at = n->WorldCenter();
    PressAt(at);
    ReleaseAt(at);
    return true;
}

bool TestApp::TapInactive(std::string_view path) {
    Node* n = Reachable(path, "TapInactive", false);
    if (!n)
        return false;
    Vec2 at = n->WorldCenter();
    PressAt(at);
    ReleaseAt(at);
    return true;
}

void TestApp::PressAt(Vec2 point) {
    // A point off the screen fails the test, but the press is still sent. MoveTo and ReleaseAt
    // make no such check, so a drag may leave the screen.
    CheckOnScreen(point, "Press");
    pointer_ = point;
    events().PointerDown(point);
    StepFrame();
}

void TestApp::MoveTo(Vec2 point) {
    pointer_ = point;
    events().PointerMove(point);
    StepFrame();
}

void TestApp::ReleaseAt(Vec2 point) {
    pointer_ = point;
    events().PointerUp(point);
    StepFrame();
}

void TestApp::TapAt(Vec2 point) {
    PressAt(point);
    ReleaseAt(point);
}

void TestApp::Drag(Vec2 from, Vec2 to, double seconds) {
    PressAt(from);
    int steps = std::max(1, FramesFor(seconds));
    // Starts at 1 because the press is already at `from`. With 4 steps the moves land at 0.25,
    // 0.5, 0.75 and 1 of the way, so the last one is at `to` before the release.
    for (int i = 1; i <= steps; ++i)
        MoveTo(Lerp(from, to, static_cast<float>(i) / static_cast<float>(steps)));
    ReleaseAt(to);
}

bool TestApp::Drag(std::string_view path, Vec2 to, double seconds) {
    Node* n = Reachable(path, "Drag", true);
    if (!n)
        return false;
    Drag(n->WorldCenter(), to, seconds);
    return true;
}

void TestApp::Type(std::string_view utf8) {
    events().TextInput(std::string(utf8));
    StepFrame();
}

void TestApp::Backspace() {
    events().KeyBackspace();
    StepFrame();
}

void TestApp::Submit() {
    events().KeySubmit();
    StepFrame();
}

}  // namespace velmora::test
