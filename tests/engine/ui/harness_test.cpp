/*
 * Tests the TestApp helpers that the other UI tests lean on: that taps, holds and drags reach game
 * code frame by frame, and that a wrong target fails the test instead of doing nothing. Screen
 * sets up one panel with one button, counts the clicks and attaches a watcher that notes the
 * button's state in each Update.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/Button.h"
#include "ui_test_util.h"

namespace velmora {
namespace {

// Looks at its button every frame, as game code that polls a held key does.
class HeldWatcher : public Behaviour {
  public:
    explicit HeldWatcher(Button* button) : button_(button) {}
    // One entry per Update, oldest first. Clear it before a gesture to see that gesture's frames
    // alone.
    std::vector<bool> held;

  protected:
    void Update() override { held.push_back(button_->isPointerDown()); }

  private:
    Button* button_;
};

// Builds the shared layout inside an app that must already exist and must outlive the raw node and
// component pointers kept here.
struct Screen {
    explicit Screen(test::TestApp& app) {
        Node* canvas = test::ScreenCanvas(app);
        Node* panel = test::Box(canvas, "Panel", {360, 400}, {600, 300});
        Node* ok = test::Box(panel, "OkButton", {450, 150}, {120, 80});
        button = ok->AddComponent<Button>();
        watcher = ok->AddComponent<HeldWatcher>(button);
        // The callback captures this, so a Screen has to stay where it was built: a copy would
        // leave the clicks going to the first object.
        sub = button->onClick.Subscribe([this] { ++clicks; });
    }
    Button* button;
    HeldWatcher* watcher;
    Subscription sub;
    int clicks = 0;
};

TEST(TestAppPointer, TapPressesAndReleasesOverTwoFrames) {
    test::TestApp app;
    Screen screen(app);
    app.StepFrame();
    // Drops the entry from the warm-up frame, so that the tap's two frames are all that is
    // compared.
    screen.watcher->held.clear();

    ASSERT_TRUE(app.Tap("Canvas/Panel/OkButton"));
    EXPECT_EQ(screen.clicks, 1);
    EXPECT_EQ(screen.watcher->held, (std::vector<bool>{true, false}))
        << "Update saw the button held in the press frame and let go in the next";

    EXPECT_TRUE(app.Press("Canvas/Panel/OkButton"));
    app.Advance(0.5);
    EXPECT_TRUE(screen.button->isPointerDown()) << "a press is held until released";
    EXPECT_EQ(screen.clicks, 1);
    app.Release("Canvas/Panel/OkButton");
    EXPECT_EQ(screen.clicks, 2);
}

TEST(TestAppPointer, ReadingHelpers) {
    test::TestApp app;
    Screen screen(app);
    // Panel centred at (360, 400), 600 × 300: its lower-left corner is (60, 250).
    Rect r = app.WorldRectOf("Canvas/Panel/OkButton");
    // The panel's left edge 60, plus the button's centre 450, minus half its width 60, gives 450.
    // In y it is 250 + 150 - 40 = 360.
    EXPECT_FLOAT_EQ(r.x, 60 + 450 - 60);
    EXPECT_FLOAT_EQ(r.y, 250 + 150 - 40);
    EXPECT_EQ(app.CenterOf("Canvas/Panel/OkButton"), (Vec2{510, 400}));
    EXPECT_TRUE(app.IsTouchable("Canvas/Panel/OkButton"));
    EXPECT_EQ(app.Find("Canvas/Panel/OkButton"), screen.button->node());
    EXPECT_EQ(app.TryFind("Canvas/Nope"), nullptr);

    // Added to the canvas after Panel, so it lies on top. At 50 x 50 it leaves most of the button
    // free, but IsTouchable goes by the centre.
    test::Box(app.Find("Canvas"), "Cover", {510, 400}, {50, 50});
    EXPECT_FALSE(app.IsTouchable("Canvas/Panel/OkButton")) << "something lies over its centre";
}

TEST(TestAppPointer, MissingOrInactiveTargetsFailTheTest) {
    test::TestApp app;
    Screen screen(app);
    // This macro passes only if the statement inside raises exactly one non-fatal failure whose
    // message contains the given text.
    EXPECT_NONFATAL_FAILURE(app.Tap("Canvas/Panel/NoSuchButton"), "no node at");
    // Switching off the parent is enough: the button's own flag is untouched, yet it counts as not
    // active.
    app.Find("Canvas/Panel")->SetActive(false);
    EXPECT_NONFATAL_FAILURE(app.Tap("Canvas/Panel/OkButton"), "is not active");
    EXPECT_EQ(screen.clicks, 0);
}

TEST(TestAppPointer, DragFromANodeMovesFrameByFrame) {
    test::TestApp app;
    Screen screen(app);
    std::vector<Vec2> seen;
    struct Tracker : public UiElement, public IPointerDownHandler, public IDragHandler {
        std::vector<Vec2>* seen;
        explicit Tracker(std::vector<Vec2>* s) : seen(s) {}
        void OnPointerDown(PointerEventData& data) override { seen->push_back(data.delta); }
        void OnDrag(PointerEventData& data) override {
            seen->push_back(data.position);
            seen->push_back(data.delta);
        }
    };
    // Runs before the Tracker is added and outside the panel, so it leaves no entry. It makes the
    // jump to the panel's centre a real one, which the press must not report as motion.
    app.TapAt({100, 100});  // the pointer was somewhere else before
    app.Find("Canvas/Panel")->AddComponent<Tracker>(&seen);
    ASSERT_TRUE(app.Drag("Canvas/Panel", {360, 700}, 0.05));  // three frames of motion
    // The press adds one delta, then each drag frame adds a position and a delta. From the centre
    // (360, 400) to (360, 700) is 300 units, or 100 in each of three frames.
    const std::vector<Vec2> expected = {{0, 0},   {360, 500}, {0, 100}, {360, 600},
                                        {0, 100}, {360, 700}, {0, 100}};
    EXPECT_EQ(seen, expected) << "the press itself has no motion; each frame moves 100";
    EXPECT_EQ(app.pointerPosition(), (Vec2{360, 700}));
    EXPECT_FALSE(app.events().pointer().pressed);
}

}  // namespace
}  // namespace velmora
