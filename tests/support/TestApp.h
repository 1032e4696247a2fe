#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/backend/headless/HeadlessApp.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/ui/DrawList.h"

namespace velmora {
class EventSystem;
}

namespace velmora::test {

// A fresh temporary folder, removed when the object goes.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// The headless harness: a world stepped with a fixed frame time, a fixed seed, and
// helpers to find nodes by path, read their state and touch them.
//
// The pointer helpers go through the real EventSystem as the back-end would: input is
// queued and handled in the next frame's Input phase, so every helper steps the frame
// that delivers it. Tap(path) is a press in one frame and a release in the next, so
// behaviours that look at a button or key in Update see it held. Paths are node paths
// from the roots ("Canvas/Panel/OkButton", Node::Find); a point is in screen layout
// units (720 × 1280, origin lower left).
//
// A path only names what is pressed: the touch lands at the centre of the node's drawn
// rectangle, and the test fails when a player could not press it there — the centre
// is off the screen, something else takes the touch, nothing of the node is visible,
// or it is switched to not interactive. TapInactive presses a control the player sees
// but that should ignore the press, to show that it does.
class TestApp : public HeadlessApp {
  public:
    explicit TestApp(double frameTime = 1.0 / 60.0, std::uint32_t seed = 7);
    ~TestApp();

    Node& root() { return world().sceneRoot(); }
    // A node by path from either root; fails the test when it is missing.
    Node* Find(std::string_view path);
    // The same without failing: for checking that something is gone.
    Node* TryFind(std::string_view path) { return world().Find(path); }
    template <typename T>
    T* Get(std::string_view path) {
        Node* n = Find(path);
        return n ? n->GetComponent<T>() : nullptr;
    }
    // Active in the hierarchy (false, without failing, when missing).
    bool IsActive(std::string_view path);
    // The node's rectangle on screen and its centre (zero when missing).
    Rect WorldRectOf(std::string_view path);
    Vec2 CenterOf(std::string_view path);

    EventSystem& events();
    // The topmost node a touch at the point would reach, or null.
    Node* HitAt(Vec2 point);
    // Whether a touch at the node's centre reaches the node or something inside it.
    bool IsTouchable(std::string_view path);
    // Why a player could not press the node at its centre, or empty when one could.
    std::string WhyNotPressable(std::string_view path);

    // Press at the node's centre (one frame). False, and a test failure, when the
    // node cannot be pressed there (see above).
    bool Press(std::string_view path);
    // Lift the finger at the node's centre (one frame), or where it is now.
    bool Release(std::string_view path);
    void Release();
    // Press, then release a frame later (two frames).
    bool Tap(std::string_view path);
    // A tap on a control the player sees but that should not take it (greyed out,
    // fading, sliding away): on screen, visible and not covered, interactive or not.
    bool TapInactive(std::string_view path);
    // Single pointer steps at screen points, one frame each.
    void PressAt(Vec2 point);
    void MoveTo(Vec2 point);
    void ReleaseAt(Vec2 point);
    void TapAt(Vec2 point);
    // Press at `from`, move in a straight line to `to` over `seconds` (one move per
    // frame, at least one), then release at `to` in the next frame.
    void Drag(Vec2 from, Vec2 to, double seconds);
    // From the node's centre. False, and a test failure, when the node is missing.
    bool Drag(std::string_view path, Vec2 to, double seconds);
    Vec2 pointerPosition() const { return pointer_; }

    // Typed text and keys for the focused input field, one frame each.
    void Type(std::string_view utf8);
    void Backspace();
    void Submit();

    // What the last frame drew, as the headless back-end counts it.
    const DrawCounter& draws() const { return counter_; }
    const std::vector<DrawItem>& drawList() const { return renderer_.items(); }

    // The visible canvas, in layout units.
    static constexpr Rect kScreen{0, 0, 720, 1280};

  private:
    Node* FindActive(std::string_view path, const char* what);
    // The reason a touch at the node's centre would not be the player's press of it;
    // `interactive` false leaves the interactivity out.
    std::string Obstacle(Node& node, bool interactive);
    Node* Reachable(std::string_view path, const char* what, bool interactive);
    bool CheckOnScreen(Vec2 point, const char* what);

    DrawCounter counter_;
    UiRenderer renderer_;
    Vec2 pointer_;
};

// Why a player could not press the node at the centre of its drawn rectangle in this
// world, or empty when one could (TestApp's pointer helpers, and harnesses over other
// back-ends, ask this before they touch).
std::string PressObstacle(World& world, Node& node, bool interactive = true);

}  // namespace velmora::test
