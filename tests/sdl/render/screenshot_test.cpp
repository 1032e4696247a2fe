/*
 * Builds three scenes, draws one frame of each and compares it with a named reference picture.
 * Next to the picture, the tests check what a reference alone cannot explain: placeholder counts,
 * log lines, missing glyphs and single pixels. A scene must be complete before its frame, and a
 * log capture must exist by then, because the checks read only what that one frame drew and
 * logged.
 */
#include <gtest/gtest.h>

#include "engine/ui/ScrollRect.h"
#include "sdl/SdlTestUtil.h"

// Whole scenes drawn off screen and compared with references. Most behaviour is
// tested on geometry elsewhere; these catch what only pixels show: rotation,
// tinting, group alpha, glyph shapes, clipping.
namespace velmora {
namespace {

using test::AddImage;
using test::AddText;
using test::Placed;

TEST(Screenshot, ImagesRotatedTintedAndFadedByAGroup) {
    auto app = test::OffscreenApp();
    ASSERT_TRUE(app->ok());
    Node* canvas = test::ScreenCanvas(app->world());
    AddImage(canvas, "Backdrop", {360, 640}, {720, 1280}, "UI/Backdrop");

    // Tiles upright, turned and tinted.
    AddImage(canvas, "Tile", {120, 1100}, {100, 124}, "Board/tile");
    AddImage(canvas, "Turned", {300, 1100}, {100, 124}, "Board/tile")->node()->rect().rotationZ =
        20;
    AddImage(canvas, "Gold", {480, 1100}, {100, 124}, "Board/tile", Color::FromHex("#ff8806"));
    auto* upside =
        AddImage(canvas, "Pink", {630, 1100}, {100, 124}, "Board/tile", Color::FromHex("#f93e6b"));
    upside->node()->rect().rotationZ = -135;

    // A wheel field, scaled, and a plain rectangle under a half-transparent group.
    Node* group = Placed(canvas, "Group", {360, 760}, {720, 400});
    // Set on the group alone; it has to reach both children, whose own colours are not faded.
    group->AddComponent<CanvasGroup>()->alpha = 0.5f;
    AddImage(group, "Plain", {200, 200}, {300, 300}, {}, Color::FromHex("#ff8806"));
    auto* field = AddImage(group, "Field", {460, 200}, {120, 300}, "Wheel/Cash1000");
    // Scaled about its own node to 156 by 390 units, and turned as well, so both transforms meet
    // the group's alpha in one image.
    field->node()->rect().localScale = {1.3f, 1.3f, 1};
    field->node()->rect().rotationZ = 10;

    // Brightened, and filled part of the way.
    AddImage(canvas, "Bright", {120, 380}, {100, 124}, "Board/tile", Color::FromHex("#735a7d"))
        ->brightness = 0.6f;
    auto* bar = AddImage(canvas, "Bar", {360, 380}, {240, 40}, {}, Color::FromHex("#f93e6b"));
    bar->fillMethod = FillMethod::Horizontal;
    // Fills 0.4 * 240 = 96 units of the bar's width.
    bar->fillAmount = 0.4f;
    auto* clock = AddImage(canvas, "Clock", {600, 380}, {140, 140}, {}, Color::FromHex("#ffffff"));
    clock->fillMethod = FillMethod::Radial360;
    // Fills 0.7 * 360 = 252 degrees of the circle.
    clock->fillAmount = 0.7f;

    // A picture that does not exist: a placeholder, not a crash.
    LogCapture log;
    AddImage(canvas, "Missing", {360, 150}, {200, 120}, "Nowhere/nothing");

    app->Frame(1.0 / 60);
    // Exactly one also proves that the backdrop, the tiles and the wheel field were found: another
    // missing picture would make it two. The plain rectangles have no picture and do not count.
    EXPECT_EQ(app->renderer().stats().placeholders, 1u);
    EXPECT_EQ(log.Count("Nowhere/nothing"), 1);
    EXPECT_TRUE(test::MatchesReference(*app, "images"));
}

TEST(Screenshot, TextsInLatinPolishGreekAndCyrillic) {
    auto app = test::OffscreenApp();
    ASSERT_TRUE(app->ok());
    Node* canvas = test::ScreenCanvas(app->world());
    AddImage(canvas, "Backdrop", {360, 640}, {720, 1280}, {}, Color::FromHex("#24145a"));
    AddText(canvas, "Latin", {360, 1180}, {680, 60}, "Spin the wheel, buy a vowel!", 34);
    AddText(canvas, "Polish", {360, 1080}, {680, 60}, "Zażółć gęślą jaźń — ŁÓDŹ", 34);
    AddText(canvas, "Greek", {360, 980}, {680, 60}, "Ξεσκεπάζω την ψυχοφθόρα βδελυγμία", 30);
    AddText(canvas, "GreekCaps", {360, 900}, {680, 60}, "ΆΈΉΊΌΎΏ ΪΫ ΐΰ", 34);
    AddText(canvas, "Cyrillic", {360, 800}, {680, 60}, "Съешь же ещё этих мягких булок", 30);
    AddText(canvas, "Serbian", {360, 720}, {680, 60}, "ЉЊЏ Ђ Ћ ЈЅ — ČĆŽŠĐ", 30);
    // The line break and the corner anchor are tested together: both lines must start at the left
    // edge and hang from the top of the box.
    auto* left = AddText(canvas, "Left", {360, 600}, {680, 120}, "Left\nacross two lines", 30,
                         TextAnchor::UpperLeft);
    left->color = Color::FromHex("#ff8806");
    left->bold = true;
    AddText(canvas, "Right", {360, 460}, {680, 120}, "RIGHT\nLOWER", 30, TextAnchor::LowerRight)
        ->color = Color::FromHex("#f93e6b");
    auto* turned = AddText(canvas, "Turned", {360, 250}, {400, 80}, "3 500 €", 56);
    turned->bold = true;
    turned->node()->rect().rotationZ = 12;

    LogCapture log;
    app->Frame(1.0 / 60);
    // A reference redrawn with boxes in place of letters would still match itself, so missing
    // glyphs are checked apart from the picture.
    EXPECT_TRUE(app->fonts().missingGlyphs().empty());
    EXPECT_EQ(log.Count("no glyph"), 0);
    EXPECT_TRUE(test::MatchesReference(*app, "texts"));
}

TEST(Screenshot, AScrolledListIsClippedToItsView) {
    auto app = test::OffscreenApp();
    ASSERT_TRUE(app->ok());
    Node* canvas = test::ScreenCanvas(app->world());
    AddImage(canvas, "Backdrop", {360, 640}, {720, 1280}, {}, Color::FromHex("#24145a"));
    auto* view = AddImage(canvas, "View", {360, 640}, {480, 600}, {}, Color::FromHex("#3a1a6e"));
    // No other component here could clip, so the cut edges in the picture come from this one.
    auto* scroll = view->node()->AddComponent<ScrollRect>();
    scroll->horizontal = false;
    Node* content = view->node()->AddChild("Content");
    // Hung from the view's top edge at full width: the anchors span the view from left to right,
    // the pivot is the content's top centre, and a width delta of 0 adds nothing to the view's
    // 480.
    content->rect().anchorMin = {0, 1};
    content->rect().anchorMax = {1, 1};
    content->rect().pivot = {0.5f, 1};
    // Twelve rows of 100 with a gap of 10 above each make 1320 units, 720 more than the view
    // shows.
    content->rect().sizeDelta = {0, 12 * 110};
    scroll->content = content;
    for (int i = 0; i < 12; ++i) {
        Node* row = content->AddChild("Row_" + std::to_string(i));
        row->rect().anchorMin = {0, 1};
        row->rect().anchorMax = {1, 1};
        row->rect().pivot = {0.5f, 1};
        // 20 less than the content's width, so a row is 460 wide with 10 free on either side.
        row->rect().sizeDelta = {-20, 100};
        row->rect().anchoredPosition = {0, -10.f - 110.f * i};
        row->AddComponent<Image>()->color =
            i % 2 ? Color::FromHex("#fdfbff") : Color::FromHex("#f3eefc");
        auto* t = AddText(row, "Label", {230, 50}, {440, 80},
                          "Row " + std::to_string(i + 1) + " · Świat", 32);
        t->color = Color::FromHex("#3a1a6e");
    }
    // Part of the way down: rows cut at both edges of the view.
    content->rect().anchoredPosition = {0, 265};

    app->Frame(1.0 / 60);
    EXPECT_TRUE(test::MatchesReference(*app, "scroll"));

    // Nothing of the list lands outside the view.
    SDL_Surface* s = app->offscreen()->surface();
    // Pixel rows count downwards, so y is the view's top edge and y + h the first row below it.
    auto view_px = app->letterbox().ToPixelRect(view->node()->WorldRect());
    auto pixel = [&](int x, int y) {
        Uint8 r, g, b, a;
        // The pitch is in bytes, so it is divided by 4 to index 32-bit pixels. The surface's own
        // format decodes the channels, whatever their order.
        SDL_GetRGBA(static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x], s->format, &r, &g, &b,
                    &a);
        return SDL_Color{r, g, b, a};
    };
    for (int x = view_px.x + 4; x < view_px.x + view_px.w - 4; x += 7) {
        // Both lines are the third row outside the view, which leaves two rows for a blended edge.
        for (int y : {view_px.y - 3, view_px.y + view_px.h + 2}) {
            SDL_Color c = pixel(x, y);
            // The backdrop's colour, #24145a, compared exactly: a cut row showing through would
            // change it.
            EXPECT_TRUE(c.r == 0x24 && c.g == 0x14 && c.b == 0x5a) << "spill at " << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace velmora
