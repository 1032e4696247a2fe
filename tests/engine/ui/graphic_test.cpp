/*
 * Checks how a tree of nodes turns into the flat list of DrawItems that gets drawn: what is left
 * out, in what order the rest comes, and which colour, size and text each item carries. A test
 * builds the tree and then either calls CollectDrawList on the world directly or steps a frame and
 * reads app.drawList(). Picture sizes and font metrics come from providers installed for the whole
 * process, so a test that installs its own sets nullptr again before its local provider goes away.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/DrawList.h"
#include "ui_test_util.h"

namespace velmora {
namespace {

// Returns nullptr when the node was not drawn. The result points into the caller's vector, so it
// is good only until that list is assigned again, as the group test does with its own list.
const DrawItem* ItemOf(const std::vector<DrawItem>& list, const Node* n) {
    for (const DrawItem& item : list)
        if (item.node == n)
            return &item;
    return nullptr;
}

// Keeps the list's order, which is the draw order, so one comparison checks both what is drawn and
// what covers what.
std::vector<std::string> Names(const std::vector<DrawItem>& list) {
    std::vector<std::string> out;
    for (const DrawItem& item : list)
        out.push_back(item.node->name());
    return out;
}

TEST(Graphics, SetAlphaChangesOnlyTheAlpha) {
    test::TestApp app;
    Node* n = test::ScreenCanvas(app)->AddChild("N");
    auto* image = n->AddComponent<Image>();
    image->color = {0.2f, 0.4f, 0.6f, 0.8f};
    ImageExtension::SetAlpha(*image, 0.25f);
    EXPECT_EQ(image->color, (Color{0.2f, 0.4f, 0.6f, 0.25f}));
    auto* text = n->AddChild("Label")->AddComponent<Text>();
    text->color = {1, 0, 0, 1};
    // The pointer form takes any Graphic, here a Text, although the helper is named for images.
    ImageExtension::SetAlpha(text, 0);
    EXPECT_EQ(text->color, (Color{1, 0, 0, 0}));
    ImageExtension::SetAlpha(static_cast<Graphic*>(nullptr), 1);  // nothing to do, no crash
}

// Checks how group alphas combine, and three ways a node drops out of the list: its own alpha of
// 0, a group alpha of 0 above it, and a disabled canvas above it.
TEST(DrawList, GroupsMultiplyDownTheTreeAndHiddenThingsAreLeftOut) {
    test::TestApp app;
    Node* canvas = test::ScreenCanvas(app);
    Node* outer = test::Box(canvas, "Outer", {360, 640}, {400, 400});
    outer->AddComponent<CanvasGroup>()->alpha = 0.5f;
    Node* inner = test::Box(outer, "Inner", {200, 200}, {200, 200});
    inner->AddComponent<CanvasGroup>()->alpha = 0.5f;
    Node* leaf = test::Box(inner, "Leaf", {100, 100}, {50, 50});
    leaf->GetComponent<Image>()->color = {1, 0.5f, 0, 0.8f};
    Node* reset = test::Box(inner, "Reset", {100, 100}, {50, 50});
    auto* resetGroup = reset->AddComponent<CanvasGroup>();
    resetGroup->alpha = 0.9f;
    // Starts the product afresh at this node, so Reset is drawn at its own 0.9 and not at 0.9 x
    // 0.25.
    resetGroup->ignoreParentGroups = true;
    Node* glass = test::Box(canvas, "Glass", {360, 640}, {10, 10});
    glass->GetComponent<Image>()->color.a = 0;

    auto list = CollectDrawList(app.world());
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Outer", "Inner", "Leaf", "Reset"}))
        << "depth first, a node before its children; the transparent one is left out";
    // A group also fades the graphic on its own node. Outer is 1 x 0.5 = 0.5, Inner is 0.5 x 0.5 =
    // 0.25, and Leaf is its own 0.8 x 0.25 = 0.2 with red, green and blue unchanged.
    EXPECT_FLOAT_EQ(ItemOf(list, outer)->color.a, 0.5f);
    EXPECT_FLOAT_EQ(ItemOf(list, inner)->color.a, 0.25f);
    EXPECT_EQ(ItemOf(list, leaf)->color, (Color{1, 0.5f, 0, 0.2f}));
    EXPECT_FLOAT_EQ(ItemOf(list, reset)->color.a, 0.9f);

    // With the component off its ignoreParentGroups no longer counts either, so Reset falls back
    // under Inner and vanishes with it.
    resetGroup->SetEnabled(false);
    inner->GetComponent<CanvasGroup>()->alpha = 0;
    list = CollectDrawList(app.world());
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Outer"}))
        << "a switched-off group has no effect; alpha 0 draws nothing below";

    // Puts the alpha back, so that the canvas added next is the only thing that can hide Inner and
    // its children.
    inner->GetComponent<CanvasGroup>()->alpha = 1;
    inner->AddComponent<Canvas>()->SetEnabled(false);
    list = CollectDrawList(app.world());
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Outer"}))
        << "a switched-off canvas hides all";
}

// Checks that each item carries what is needed to draw it, so that the drawing side need not go
// back to the component for these values.
TEST(DrawList, ItemsCarryWhatTheBackEndDraws) {
    test::TestApp app;
    Node* canvas = test::ScreenCanvas(app);
    Node* piece = test::Box(canvas, "Piece", {360, 640}, {100, 50});
    piece->rect().rotationZ = 90;
    auto* image = piece->GetComponent<Image>();
    image->picture = "Wheel/piece_cash";
    image->brightness = 0.5f;
    Node* label = canvas->AddChild("Label");
    label->rect().SetPlaced({0, 0}, {100, 100}, {200, 40});
    auto* text = label->AddComponent<Text>();
    text->text = "1 000";
    text->fontSize = 32;
    text->alignment = TextAnchor::MiddleCenter;
    text->color = {0, 0, 1, 1};

    app.StepFrame();
    // The canvas node has no graphic and adds no item. This is an ASSERT because the lines below
    // index the list.
    ASSERT_EQ(app.drawList().size(), 2u);
    const DrawItem& quad = app.drawList()[0];
    EXPECT_EQ(quad.kind, DrawKind::Image);
    EXPECT_EQ(quad.content, "Wheel/piece_cash");
    EXPECT_FLOAT_EQ(quad.brightness, 0.5f);
    auto corners = quad.Corners();  // turned a quarter: the 100-wide side stands upright
    // Corner 0 is the lower left, (-50, -25) from the centre. A quarter turn maps (x, y) to (-y,
    // x), which gives (25, -50) and so (385, 590). Corner 2, (50, 25), becomes (-25, 50) and so
    // (335, 690).
    EXPECT_NEAR(corners[0].x, 385, 1e-3);
    EXPECT_NEAR(corners[0].y, 590, 1e-3);
    EXPECT_NEAR(corners[2].x, 335, 1e-3);
    EXPECT_NEAR(corners[2].y, 690, 1e-3);
    const DrawItem& run = app.drawList()[1];
    EXPECT_EQ(run.kind, DrawKind::Text);
    EXPECT_EQ(run.content, "1 000");
    EXPECT_FLOAT_EQ(run.fontSize, 32);
    EXPECT_EQ(run.alignment, TextAnchor::MiddleCenter);
    EXPECT_EQ(run.color, (Color{0, 0, 1, 1}));
    EXPECT_EQ(app.draws().quads, 1u);
    EXPECT_EQ(app.draws().texts, 1u);
}

// Checks that layers are sorted first and tree order only settles what lies within a layer. Popup
// is created before Game and must still be drawn after it.
TEST(DrawList, HigherCanvasLayersDrawLaterAndKeepTheirInnerOrder) {
    test::TestApp app;
    Node* popup = test::ScreenCanvas(app, "Popup");
    popup->GetComponent<Canvas>()->sortingOrder = 5;
    test::Box(popup, "P1", {100, 100}, {10, 10});
    test::Box(popup, "P2", {100, 100}, {10, 10});
    Node* game = test::ScreenCanvas(app, "Game");
    test::Box(game, "G1", {100, 100}, {10, 10});
    Node* lifted = test::Box(game, "Lifted", {100, 100}, {10, 10});
    auto* liftedCanvas = lifted->AddComponent<Canvas>();
    // Takes the nested canvas out of Game's layer and puts it at 9, above Popup's 5. LiftedChild
    // goes with it, while its siblings G1 and G2 stay behind.
    liftedCanvas->overrideSorting = true;
    liftedCanvas->sortingOrder = 9;
    test::Box(lifted, "LiftedChild", {5, 5}, {5, 5});
    test::Box(game, "G2", {100, 100}, {10, 10});
    Node* under = test::Box(game, "Under", {100, 100}, {10, 10});
    under->AddComponent<Canvas>()->sortingOrder = 20;  // nested, not overriding: no lift

    auto list = CollectDrawList(app.world());
    EXPECT_EQ(Names(list),
              (std::vector<std::string>{"G1", "G2", "Under", "P1", "P2", "Lifted", "LiftedChild"}));
}

// Knows a single picture, 64 x 128, and answers nullopt for others, so a test can exercise both
// the known and the unknown case.
class FixedSizes : public PictureSizes {
  public:
    std::optional<Vec2> SizeOf(std::string_view picture) const override {
        if (picture == "avatar")
            return Vec2{64, 128};
        return std::nullopt;
    }
};

TEST(Images, NativeSizeAndPreservedAspectUseThePictureSize) {
    test::TestApp app;
    FixedSizes sizes;
    PictureSizes::Set(&sizes);
    Node* canvas = test::ScreenCanvas(app);
    Node* n = canvas->AddChild("Avatar");
    n->rect().SetStretch();
    auto* image = n->AddComponent<Image>();
    image->picture = "missing";
    // An unknown size is reported as false and the stretch anchors stay as they were, so a missing
    // picture can't collapse the layout.
    EXPECT_FALSE(image->SetNativeSize());
    EXPECT_EQ(n->rect().anchorMax, (Vec2{1, 1})) << "unknown picture: nothing changes";
    image->picture = "avatar";
    ASSERT_TRUE(image->SetNativeSize());
    EXPECT_FLOAT_EQ(n->WorldRect().width, 64);
    EXPECT_FLOAT_EQ(n->WorldRect().height, 128);

    n->rect().sizeDelta = {200, 100};  // wider than the picture's 1:2
    image->preserveAspect = true;
    auto list = CollectDrawList(app.world());
    ASSERT_EQ(list.size(), 1u);
    // The height is the tighter side: 100 x 64 / 128 = 50 wide. With the pivot in the middle the
    // narrowed rectangle starts at -50 / 2 = -25.
    EXPECT_FLOAT_EQ(list[0].local.width, 50);
    EXPECT_FLOAT_EQ(list[0].local.height, 100);
    EXPECT_FLOAT_EQ(list[0].local.x, -25) << "narrowed about the pivot";
    // Uninstalls the provider before the local object it points to is destroyed.
    PictureSizes::Set(nullptr);
}

// Treats the text as a single line in which every byte, a line break included, is as wide as the
// font size. The result is far from the headless metrics, so a test can tell which measurer
// answered.
class WideFont : public TextMeasurer {
  public:
    Vec2 Measure(std::string_view text, float fontSize, bool) const override {
        return {static_cast<float>(text.size()) * fontSize, fontSize};
    }
};

TEST(Texts, MeasuredThroughTheInstalledFontMetrics) {
    Text text;
    text.text = "Ąb\nlonger";
    text.fontSize = 10;
    // The longest line is "longer": 6 characters x 0.55 x 10 = 33. Two lines of 1.2 x 10 make the
    // height 24.
    EXPECT_FLOAT_EQ(text.preferredWidth(), 6 * 5.5f) << "headless: the longest line, per character";
    EXPECT_FLOAT_EQ(text.preferredHeight(), 2 * 12);
    WideFont wide;
    TextMeasurer::Set(&wide);
    // Ten bytes: two for the accented letter in UTF-8, one for "b", one for the line break and six
    // for "longer".
    EXPECT_FLOAT_EQ(text.preferredWidth(), 10 * 10);
    TextMeasurer::Set(nullptr);
    EXPECT_FLOAT_EQ(text.preferredWidth(), 6 * 5.5f);
}

// Headless metrics: a character is 0.55 x the size wide, a line 1.2 x the size high.
TEST(Texts, BestFitShrinksThenBreaksAtSpacesAndDrawsWhatItPicked) {
    struct Case {
        const char* text;
        Vec2 box;
        // 0 leaves the smallest size to Text itself; a positive value sets it, like the 30 in the
        // last case.
        float min;
        const char* drawn;
        float size;
    } cases[] = {
        {"SPIN", {300, 60}, 0, "SPIN", 40},                // fits as it is
        {"BUY A VOWEL", {200, 60}, 0, "BUY A VOWEL", 33},  // 11 x 0.55 x 33 = 199.65
        // Too wide at the smallest size (24): broken at the largest size that fits.
        {"KUP SAMOGLOSKE TERAZ", {200, 70}, 0, "KUP SAMOGLOSKE\nTERAZ", 26},
        // Not even broken lines fit: the smallest size, broken, is drawn.
        {"AAAAAAAAAAAAAAAAAAAA BB", {100, 30}, 30, "AAAAAAAAAAAAAAAAAAAA\nBB", 30},
    };
    for (const Case& c : cases) {
        Text text;
        text.text = c.text;
        text.fontSize = 40;
        text.minFontSize = c.min;
        text.bestFit = true;
        // The box is passed in, so a Text without a node can be fitted. In the second case size 34
        // would need 11 x 0.55 x 34 = 205.7 of the 200 units, so 33 is the largest whole size.
        const Text::Fitted fit = text.FitTo(c.box);
        EXPECT_EQ(fit.text, c.drawn) << c.text;
        EXPECT_FLOAT_EQ(fit.fontSize, c.size) << c.text;
    }

    // Off, the text is drawn as it stands; on, the draw list carries the fit.
    test::TestApp app;
    Node* canvas = test::ScreenCanvas(app);
    auto* label = canvas->AddChild("Label")->AddComponent<Text>();
    label->node()->rect().SetPlaced({0, 0}, {360, 640}, {200, 60});
    label->text = "BUY A VOWEL";
    label->fontSize = 40;
    // At 40 the text is 242 wide and overflows the 200 units, yet with bestFit off the size is
    // left alone.
    EXPECT_EQ(label->FitTo({200, 60}).fontSize, 40);
    label->bestFit = true;
    app.StepFrame();
    auto items = CollectDrawList(app.world());
    ASSERT_EQ(items.size(), 1u);
    EXPECT_FLOAT_EQ(items[0].fontSize, 33);
    // No frame is stepped before the next collect, so the new text has to be noticed there. SPIN
    // at 40 is 88 x 48 and fits the box unshrunk.
    label->text = "SPIN";
    items = CollectDrawList(app.world());
    EXPECT_FLOAT_EQ(items[0].fontSize, 40) << "a new text is fitted anew";
}

TEST(DrawList, SteadyFramesReuseTheListStorage) {
    test::TestApp app;
    Node* canvas = test::ScreenCanvas(app);
    for (int i = 0; i < 50; ++i)
        test::Box(canvas, "B", {10.f * i, 100}, {10, 10});
    app.StepFrame();
    // The address of the list's buffer. If it is unchanged after more frames, the vector was
    // refilled in place and not allocated anew.
    const DrawItem* storage = app.drawList().data();
    app.StepFrames(5);
    EXPECT_EQ(app.drawList().data(), storage);
    EXPECT_EQ(app.draws().quads, 50u);
    // One frame before the address was taken and five after it. quads counts the latest frame
    // alone, while totalQuads adds up: 6 x 50 = 300.
    EXPECT_EQ(app.draws().frames, 6u);
    EXPECT_EQ(app.draws().totalQuads, 300u);
}

}  // namespace
}  // namespace velmora
