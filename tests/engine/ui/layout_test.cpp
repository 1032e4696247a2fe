/*
 * Checks the vertical, horizontal and grid layout groups and the content size fitter by the
 * rectangles they give their children. Each test builds a panel on a screen canvas, fills it with
 * children of a deliberately awkward pivot, and compares positions measured from the panel's
 * top-left corner. A layout runs either by itself during StepFrame or at once through Rebuild;
 * after changing a group's settings, one of the two must happen before child rectangles are read.
 */
#include <gtest/gtest.h>

#include "engine/ui/LayoutGroup.h"
#include "ui_test_util.h"

namespace velmora {
namespace {

// The node's rectangle relative to its parent's top-left corner, y downwards, as a
// layout reads: {left, top, width, height}.
Rect FromTopLeft(const Node& n) {
    // World rectangles start at the lower-left corner with y upwards, so the distance from the top
    // is the parent's top edge less the child's. For a parent from y 390 to 890 and a child from
    // 820 to 870 that is 890 - 870 = 20.
    Rect parent = n.parent()->WorldRect();
    Rect r = n.WorldRect();
    return {r.x - parent.x, (parent.y + parent.height) - (r.y + r.height), r.width, r.height};
}

// The trace adds the node's name to a failure, which would otherwise point at the same four lines
// for every child.
void ExpectRect(const Node& n, Rect want) {
    SCOPED_TRACE(n.name());
    Rect got = FromTopLeft(n);
    EXPECT_NEAR(got.x, want.x, 0.01f);
    EXPECT_NEAR(got.y, want.y, 0.01f);
    EXPECT_NEAR(got.width, want.width, 0.01f);
    EXPECT_NEAR(got.height, want.height, 0.01f);
}

Node* Panel(Node* parent, const char* name, Vec2 size) {
    Node* n = parent->AddChild(name);
    n->rect().SetPlaced({0, 0}, {360, 640}, size);
    return n;
}

Node* Sized(Node* parent, const char* name, Vec2 size) {
    Node* n = parent->AddChild(name);
    n->rect().sizeDelta = size;
    n->rect().pivot = {0.3f, 0.8f};  // any pivot: the layout places the rectangle
    return n;
}

TEST(LayoutGroups, VerticalStacksActiveChildrenWithPaddingSpacingAndAlignment) {
    test::TestApp app;
    Node* list = Panel(test::ScreenCanvas(app), "List", {300, 500});
    auto* group = list->AddComponent<VerticalLayoutGroup>();
    // The first value is the left padding and the third the top: A lands at 10, 20.
    group->padding = {10, 0, 20, 0};
    group->spacing = 5;
    // Expansion is on unless switched off, as the horizontal test relies on. Here it would spread
    // the spare room among the rows and hide the plain stacking.
    group->childForceExpandWidth = group->childForceExpandHeight = false;
    Node* a = Sized(list, "A", {100, 50});
    Node* b = Sized(list, "B", {200, 60});
    // Neither this inactive child nor the one that ignores the layout takes a row or a gap: E
    // starts at 20 + 50 + 5 + 60 + 5 = 140, directly after B.
    Sized(list, "Hidden", {80, 80})->SetActive(false);
    Sized(list, "Free", {80, 80})->AddComponent<LayoutElement>()->ignoreLayout = true;
    Node* e = Sized(list, "E", {50, 40});

    app.StepFrame();  // groups lay out after the frame's updates
    ExpectRect(*a, {10, 20, 100, 50});
    ExpectRect(*b, {10, 75, 200, 60});
    ExpectRect(*e, {10, 140, 50, 40});
    // Width is the left padding plus the widest row, 10 + 200. Height is the top padding, the
    // three rows and two gaps.
    EXPECT_NEAR(group->PreferredSize().x, 210, 0.01f);
    EXPECT_NEAR(group->PreferredSize().y, 20 + 150 + 10, 0.01f);

    group->childAlignment = TextAnchor::MiddleCenter;
    group->Rebuild();
    // 160 of stacked rows in 480 of room: 160 spare above; 290 wide inside the padding.
    ExpectRect(*a, {10 + 95, 20 + 160, 100, 50});
    // The two 120s have different sources: (290 - 50) / 2 centres E across, and 50 + 5 + 60 + 5 is
    // its offset within the stack.
    ExpectRect(*e, {10 + 120, 20 + 160 + 120, 50, 40});
}

TEST(LayoutGroups, HorizontalControlsSizesAndSharesTheSpareRoom) {
    test::TestApp app;
    Node* row = Panel(test::ScreenCanvas(app), "Row", {400, 100});
    auto* group = row->AddComponent<HorizontalLayoutGroup>();
    group->spacing = 10;
    // With control on, the group sizes the children from their preferred sizes, so the 10 × 10
    // given below has no effect.
    group->childControlWidth = group->childControlHeight = true;
    Node* a = Sized(row, "A", {10, 10});
    a->AddComponent<LayoutElement>()->preferredWidth = 50;
    Node* b = Sized(row, "B", {10, 10});
    b->AddComponent<LayoutElement>()->preferredWidth = 100;
    Node* c = Sized(row, "C", {10, 10});
    auto* label = c->AddComponent<Text>();
    label->text = "Hello";
    label->fontSize = 20;  // headless estimate: 5 × 0.55 × 20 = 55 wide

    group->Rebuild();
    // 205 preferred + 20 spacing in 400: 175 spare, a third to each.
    float share = 175.f / 3;
    // The share is 58.33, so A is 108.33 wide and B starts at 118.33 after the gap. C starts at
    // 286.67 and is 113.33 wide, which ends exactly at 400.
    ExpectRect(*a, {0, 0, 50 + share, 100});
    ExpectRect(*b, {60 + share, 0, 100 + share, 100});
    ExpectRect(*c, {170 + 2 * share, 0, 55 + share, 100});

    // The 175 now stays empty on the right, and C starts at 50 + 10 + 100 + 10. Height expansion
    // is still on, hence the 100.
    group->childForceExpandWidth = false;
    group->Rebuild();
    ExpectRect(*c, {170, 0, 55, 100});
}

TEST(LayoutGroups, GridFillsRowsFromTheTopLeft) {
    test::TestApp app;
    Node* grid = Panel(test::ScreenCanvas(app), "Grid", {400, 300});
    auto* group = grid->AddComponent<GridLayoutGroup>();
    group->cellSize = {100, 50};
    group->spacing = {10, 5};
    group->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    group->constraintCount = 3;
    std::vector<Node*> cells;
    for (int i = 0; i < 7; ++i)
        cells.push_back(Sized(grid, "Cell", {1, 1}));

    group->Rebuild();
    ExpectRect(*cells[0], {0, 0, 100, 50});
    // Index 4 is row 1, column 1: one step of 100 + 10 across and one of 50 + 5 down. Index 6
    // opens the third row.
    ExpectRect(*cells[4], {110, 55, 100, 50});
    ExpectRect(*cells[6], {0, 110, 100, 50});
    EXPECT_NEAR(group->PreferredSize().x, 320, 0.01f);
    EXPECT_NEAR(group->PreferredSize().y, 160, 0.01f);

    group->constraint = GridLayoutGroup::Constraint::Flexible;
    EXPECT_EQ(group->GridShape(7), (std::pair<int, int>{3, 3})) << "three 110-wide columns fit 400";
    grid->rect().sizeDelta.x = 250;
    // GridShape gives columns, then rows, and reads the current width without a Rebuild. The last
    // gap is not needed, so (250 + 10) / 110 gives two columns, and seven cells then take four
    // rows.
    EXPECT_EQ(group->GridShape(7), (std::pair<int, int>{2, 4}));
    group->constraint = GridLayoutGroup::Constraint::FixedRowCount;
    group->constraintCount = 2;
    // A fixed row count ignores the width: seven cells in two rows need four columns, though 250
    // has room for two.
    EXPECT_EQ(group->GridShape(7), (std::pair<int, int>{4, 2}));
}

TEST(LayoutGroups, AFittedListGrowsWithItsRows) {
    test::TestApp app;
    Node* list = Panel(test::ScreenCanvas(app), "List", {300, 10});
    list->AddComponent<ContentSizeFitter>();  // before the group: fits, then the group lays out
    auto* group = list->AddComponent<VerticalLayoutGroup>();
    group->spacing = 4;
    group->padding = {0, 0, 6, 6};
    group->childForceExpandHeight = false;
    for (int i = 0; i < 3; ++i)
        Sized(list, "Row", {300, 40});
    app.StepFrame();
    EXPECT_NEAR(list->WorldRect().height, 6 + 3 * 40 + 2 * 4 + 6, 0.01f);

    // No Rebuild is called: the next frame notices the added child, grows the list by 40 + 4, and
    // places the row below the other three.
    Node* late = Sized(list, "Late", {300, 40});
    app.StepFrame();
    EXPECT_NEAR(list->WorldRect().height, 6 + 4 * 40 + 3 * 4 + 6, 0.01f);
    ExpectRect(*late, {0, 6 + 3 * 44, 300, 40});
}

}  // namespace
}  // namespace velmora
