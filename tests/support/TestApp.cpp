#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>

#include "engine/ui/EventSystem.h"

namespace velmora::test {

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    std::random_device rd;  // test scaffolding only, never game code
    path_ = std::filesystem::temp_directory_path() /
            ("velmora-test-" + std::to_string(rd()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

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

bool TestApp::Press(std::string_view path) {
    Node* n = FindActive(path, "Press");
    if (!n)
        return false;
    PressAt(n->WorldCenter());
    return true;
}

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
    Node* n = FindActive(path, "Tap");
    if (!n)
        return false;
    Vec2 at = n->WorldCenter();
    PressAt(at);
    ReleaseAt(at);
    return true;
}

void TestApp::PressAt(Vec2 point) {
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
    for (int i = 1; i <= steps; ++i)
        MoveTo(Lerp(from, to, static_cast<float>(i) / static_cast<float>(steps)));
    ReleaseAt(to);
}

bool TestApp::Drag(std::string_view path, Vec2 to, double seconds) {
    Node* n = FindActive(path, "Drag");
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
