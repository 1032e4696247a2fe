/*
 * Plays presses, moves and releases on small canvases and checks which pointer handlers run and in
 * what order. The recorder components append "event:Node" strings to a log that the test owns, so
 * a whole gesture can be compared with one expected list. PressAt, MoveTo and ReleaseAt play
 * single steps, while TapAt and Drag play a full gesture. Between gestures in one test the log is
 * cleared, otherwise the next comparison would still hold the earlier entries. The last test
 * follows a button's state into the colour that is drawn.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"
#include "ui_test_util.h"

namespace velmora {
namespace {

using test::Box;

// Writes down every pointer event its node receives, as "event:Node".
class Recorder : public UiElement,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IPointerClickHandler,
                 public IInitializePotentialDragHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
  public:
    explicit Recorder(std::vector<std::string>* log) : log_(log) {}
    void OnPointerDown(PointerEventData&) override { Note("down"); }
    void OnPointerUp(PointerEventData&) override { Note("up"); }
    void OnPointerEnter(PointerEventData&) override { Note("enter"); }
    void OnPointerExit(PointerEventData&) override { Note("exit"); }
    void OnPointerClick(PointerEventData&) override { Note("click"); }
    void OnInitializePotentialDrag(PointerEventData&) override { Note("init"); }
    void OnBeginDrag(PointerEventData&) override { Note("begin"); }
    void OnDrag(PointerEventData&) override { Note("drag"); }
    void OnEndDrag(PointerEventData&) override { Note("end"); }

  private:
    // node() is the node this component sits on, so an event that climbed here from a child is
    // logged under the handler's name and not under that of the node that was hit.
    void Note(const char* what) { log_->push_back(std::string(what) + ":" + node()->name()); }
    // Not owned. Recorders on several nodes are given the same vector, which is what makes the
    // order of events between nodes visible.
    std::vector<std::string>* log_;
};

// Enter, exit, down and up only.
class HoverRecorder : public UiElement,
                      public IPointerDownHandler,
                      public IPointerUpHandler,
                      public IPointerEnterHandler,
                      public IPointerExitHandler {
  public:
    // With no click handler on the node, a release leaves just an "up" in the log, as the expected
    // lists of the hover tests show.
    explicit HoverRecorder(std::vector<std::string>* log) : log_(log) {}
    void OnPointerDown(PointerEventData&) override { Note("down"); }
    void OnPointerUp(PointerEventData&) override { Note("up"); }
    void OnPointerEnter(PointerEventData&) override { Note("enter"); }
    void OnPointerExit(PointerEventData&) override { Note("exit"); }

  private:
    void Note(const char* what) { log_->push_back(std::string(what) + ":" + node()->name()); }
    std::vector<std::string>* log_;
};

// Only the press/click side, so a drag is taken by whatever encloses it.
class ClickRecorder : public UiElement,
                      public IPointerDownHandler,
                      public IPointerUpHandler,
                      public IPointerClickHandler {
  public:
    explicit ClickRecorder(std::vector<std::string>* log) : log_(log) {}
    void OnPointerDown(PointerEventData&) override { Note("down"); }
    void OnPointerUp(PointerEventData&) override { Note("up"); }
    // Logged after "up": the release is reported first and the click follows from it.
    void OnPointerClick(PointerEventData&) override { Note("click"); }

  private:
    void Note(const char* what) { log_->push_back(std::string(what) + ":" + node()->name()); }
    std::vector<std::string>* log_;
};

using Log = std::vector<std::string>;

// Presses at one point, releases at another and counts the clicks. Each case gets its own app and
// log, so a pointer state left by one path can't leak into the next.
TEST(PointerEvents, ClickNeedsPressAndReleaseOnTheSameTarget) {
    struct Case {
        const char* name;
        std::vector<Vec2> path;  // press at the first point, move through, release at the last
        bool clicksA;
    };
    // A at x 100..200, B at x 300..400, both at y 600..700.
    const Case cases[] = {
        {"down and up on A", {{150, 650}, {150, 650}}, true},
        {"small wobble on A", {{150, 650}, {155, 652}, {150, 650}}, true},
        {"down on A, up on B", {{150, 650}, {350, 650}}, false},
        {"down on A, up on nothing", {{150, 650}, {250, 650}}, false},
        {"down on B, up on A", {{350, 650}, {150, 650}}, false},
        // Nothing around A takes drags, so wandering off and back still clicks.
        {"off A and back", {{150, 650}, {350, 650}, {150, 650}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestApp app;
        Node* canvas = test::ScreenCanvas(app);
        Log log;
        Box(canvas, "A", {150, 650}, {100, 100})->AddComponent<ClickRecorder>(&log);
        Box(canvas, "B", {350, 650}, {100, 100})->AddComponent<ClickRecorder>(&log);
        app.PressAt(c.path.front());
        // Visits only the points between the first and the last. With two points 1 + 1 < 2 is
        // false and there is no move; with three, only index 1 is visited. A path must not be
        // empty, because front() and back() are read.
        for (std::size_t i = 1; i + 1 < c.path.size(); ++i)
            app.MoveTo(c.path[i]);
        app.ReleaseAt(c.path.back());
        int clicksA = static_cast<int>(std::count(log.begin(), log.end(), "click:A"));
        // An exact count, so a click that is sent twice fails as well as one that is missing.
        EXPECT_EQ(clicksA, c.clicksA ? 1 : 0);
        // Holds for the whole table: the one case that presses B lets go over A, and a release
        // over B after a press on A must not click B either.
        EXPECT_EQ(std::count(log.begin(), log.end(), "click:B"), 0);
        // The node that got the press always hears the release.
        std::string pressed = c.path.front().x < 250 ? "A" : "B";
        // The x limit of 250 lies in the gap between A, which ends at 200, and B, which starts at
        // 300. The count is 1 even when the finger came up over the other box or over nothing.
        EXPECT_EQ(std::count(log.begin(), log.end(), "up:" + pressed), 1);
    }
}

// Checks the full sequence for a node that handles both clicks and drags, including the point at
// which a press turns into a drag.
TEST(PointerEvents, DragEventsComeInOrder) {
    test::TestApp app;
    Node* canvas = test::ScreenCanvas(app);
    Log log;
    Node* handle = Box(canvas, "Handle", {360, 640}, {200, 200});
    handle->AddComponent<Recorder>(&log);

    EventSystem& es = app.events();
    app.PressAt({360, 640});
    app.MoveTo({364, 640});  // under the threshold: no drag yet
    EXPECT_FALSE(es.pointer().dragging);
    // 20 units from the press point, which is past the threshold. This one move yields both
    // "begin" and the first "drag"; the move to 400 yields the second, and the earlier move to 364
    // leaves no entry.
    app.MoveTo({380, 640});
    EXPECT_TRUE(es.pointer().dragging);
    app.MoveTo({400, 640});
    app.ReleaseAt({400, 640});

    // Handle spans x 260 to 460, so the release at 400 is still over it and a click is sent. The
    // click stands between "up" and "end", so a click handler runs before the drag has been ended.
    const Log expected = {"enter:Handle", "down:Handle", "init:Handle", "begin:Handle",
                          "drag:Handle",  "drag:Handle", "up:Handle",   "click:Handle",
                          "end:Handle",   "exit:Handle"};
    EXPECT_EQ(log, expected) << "a node that takes its own drag is still clicked when the "
                                "finger comes up over it, and the lifted finger leaves it";
    EXPECT_FALSE(es.pointer().pressed);
}

// Checks that a scroll view can take over a press that began on an item inside it. The same item
// is tapped first, to show that the lost click comes from the drag and not from the setup.
TEST(PointerEvents, ADragTakenByTheScrollViewCancelsTheButtonInside) {
    test::TestApp app;
    Node* canvas = test::ScreenCanvas(app);
    Node* view = Box(canvas, "View", {360, 640}, {300, 300});
    auto* scroll = view->AddComponent<ScrollRect>();
    Node* content = view->AddChild("Content");
    content->rect().SetStretch();
    // Makes the content taller than the 300-unit view, so there is room to scroll vertically.
    content->rect().sizeDelta = {0, 600};
    scroll->content = content;
    scroll->horizontal = false;
    Log log;
    // ClickRecorder has no drag handlers, so the search for a drag target goes on upwards from
    // Item until it meets the ScrollRect on View.
    Box(content, "Item", {150, 300}, {200, 80})->AddComponent<ClickRecorder>(&log);
    Vec2 item = app.CenterOf("Canvas/View/Content/Item");

    app.TapAt(item);
    EXPECT_EQ(log, (Log{"down:Item", "up:Item", "click:Item"})) << "a plain tap still clicks";

    log.clear();
    float before = content->rect().anchoredPosition.y;
    app.Drag(item, item + Vec2{0, 80}, 0.1);
    EXPECT_EQ(log, (Log{"down:Item", "up:Item"})) << "the item lets go when the drag starts";
    // Asks for more than half of the 80 units dragged, so the check does not hang on the exact
    // distance the content travels.
    EXPECT_GT(content->rect().anchoredPosition.y, before + 40) << "the content followed the finger";
}

// Checks that hover follows the chain of parents and not just the node that was hit. Moving
// between two children must not make their shared panel flicker through an exit and an enter.
TEST(PointerEvents, EnterAndExitReachEveryNodeUpToTheCommonParent) {
    test::TestApp app;
    Node* canvas = test::ScreenCanvas(app);
    Log log;
    Node* panel = Box(canvas, "Panel", {360, 640}, {400, 400});
    panel->AddComponent<HoverRecorder>(&log);
    Node* left = Box(panel, "Left", {100, 200}, {150, 150});
    left->AddComponent<HoverRecorder>(&log);
    Node* right = Box(panel, "Right", {300, 200}, {150, 150});
    right->AddComponent<HoverRecorder>(&log);

    app.PressAt(left->WorldCenter());
    // Enter runs from the hit node upwards, Left before Panel, and the whole chain is entered
    // before the press is delivered.
    EXPECT_EQ(log, (Log{"enter:Left", "enter:Panel", "down:Left"}));
    log.clear();
    // Jumps straight from Left to Right. Panel is the nearest parent of both, so the exits and
    // enters stop below it.
    app.MoveTo(right->WorldCenter());
    EXPECT_EQ(log, (Log{"exit:Left", "enter:Right"})) << "the panel is still under the finger";
    log.clear();
    app.ReleaseAt(right->WorldCenter());
    // The up goes to Left, which got the press, though the finger is over Right. The exits go to
    // Right and then Panel, the nodes the finger was over when it was lifted.
    EXPECT_EQ(log, (Log{"up:Left", "exit:Right", "exit:Panel"}));
}

TEST(PointerEvents, ASecondPressFinishesTheFirst) {
    // One finger at a time: a press whose release was lost is ended before the next.
    test::TestApp app;
    Node* canvas = test::ScreenCanvas(app);
    Log log;
    Box(canvas, "A", {150, 650}, {100, 100})->AddComponent<ClickRecorder>(&log);
    Box(canvas, "B", {350, 650}, {100, 100})->AddComponent<ClickRecorder>(&log);
    app.PressAt({150, 650});
    // The first press is finished before B hears anything. It still counts as let go over A, hence
    // "click:A" ahead of "down:B".
    app.PressAt({350, 650});
    app.ReleaseAt({350, 650});
    EXPECT_EQ(log, (Log{"down:A", "up:A", "click:A", "down:B", "up:B", "click:B"}));
}

TEST(PointerEvents, HandlersOnSwitchedOffComponentsAreSkipped) {
    test::TestApp app;
    Node* canvas = test::ScreenCanvas(app);
    Log log;
    Node* parent = Box(canvas, "Parent", {360, 640}, {300, 300});
    parent->AddComponent<ClickRecorder>(&log);
    Node* child = Box(parent, "Child", {150, 150}, {100, 100});
    auto* childRecorder = child->AddComponent<ClickRecorder>(&log);
    // Switches off the recorder alone. The child's graphic can still catch the touch, and the
    // search for a handler passes over the disabled component and climbs to Parent.
    childRecorder->SetEnabled(false);
    app.TapAt(child->WorldCenter());
    EXPECT_EQ(log, (Log{"down:Parent", "up:Parent", "click:Parent"}))
        << "the event bubbles to the nearest live handler";
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// Contrasts the two input modes: the same two moves leave no trace for a finger, but enter and
// exit A for a mouse.
TEST(PointerEvents, AMouseHoversWhenTouchInputIsOff) {
    test::TestApp app;
    Node* canvas = test::ScreenCanvas(app);
    Log log;
    test::Box(canvas, "A", {150, 650}, {100, 100})->AddComponent<HoverRecorder>(&log);
    app.MoveTo({150, 650});
    app.MoveTo({400, 650});
    EXPECT_TRUE(log.empty()) << "a finger that is not down is nowhere";

    app.events().touchInput = false;
    app.MoveTo({150, 650});
    app.MoveTo({400, 650});
    EXPECT_EQ(log, (Log{"enter:A", "exit:A"}));
    log.clear();
    // The pointer was left at x 400, outside A's 100 to 200, so the tap has to enter A before it
    // can press it.
    app.TapAt({150, 650});
    EXPECT_EQ(log, (Log{"enter:A", "down:A", "up:A"})) << "the mouse stays over A after the click";
}

// Checks that the state tint is multiplied in when drawing and that Image::color keeps the value
// that was set, so game code can read and change it at any time.
TEST(Buttons, TheStateShowsThroughTheTintAndNotTheColour) {
    test::TestApp app;
    Node* canvas = test::ScreenCanvas(app);
    Node* node = test::Box(canvas, "Button", {360, 640}, {200, 100});
    auto* image = node->GetComponent<Image>();
    image->color = {1, 0.5f, 0.5f, 1};
    auto* button = node->AddComponent<Button>();
    // Reads the draw list of the latest frame, so a change shows up only after a frame has run. A
    // node that was not drawn gives Clear, which differs from the colours expected below.
    auto tintOf = [&] {
        for (const DrawItem& item : app.drawList())
            if (item.node == node)
                return item.color;
        return Color::Clear();
    };

    app.StepFrame();
    EXPECT_EQ(tintOf(), image->color);
    app.Press("Canvas/Button");
    EXPECT_EQ(button->currentState(), Selectable::State::Pressed);
    // The image's own green times the pressed tint: 0.5 x 0.78 = 0.39. A tint that replaced the
    // colour would give 0.78.
    EXPECT_FLOAT_EQ(tintOf().g, 0.5f * 0.78f);
    app.Release();
    EXPECT_EQ(button->currentState(), Selectable::State::Normal) << "the finger has left it";

    // The group sits on the button's own node, which shows that a group governs its own node and
    // not just the nodes below it.
    node->AddComponent<CanvasGroup>()->interactable = false;
    app.StepFrame();
    EXPECT_EQ(button->currentState(), Selectable::State::Disabled);
    // The image's alpha is 1, so the 0.5 comes from the disabled tint.
    EXPECT_FLOAT_EQ(tintOf().a, 0.5f);
    EXPECT_EQ(image->color, (Color{1, 0.5f, 0.5f, 1})) << "game code's colour is left alone";
}

}  // namespace
}  // namespace velmora
