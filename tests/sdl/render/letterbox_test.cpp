#include <gtest/gtest.h>

#include "engine/backend/sdl/Letterbox.h"

namespace velmora {
namespace {

// Window pixels to layout units and back, for the window shapes people use.
TEST(Letterbox, FitsThePortraitLayoutIntoAnyWindow) {
    struct Case {
        Vec2 window;
        float scale;
        Vec2 offset;  // pixels of bar on the left and at the top
    } cases[] = {
        {{720, 1280}, 1, {0, 0}},             // exact
        {{1080, 1920}, 1.5f, {0, 0}},         // a phone, same shape
        {{800, 1280}, 1, {40, 0}},            // wider: bars at the sides
        {{720, 1480}, 1, {0, 100}},           // taller: bars above and below
        {{1280, 720}, 0.5625f, {437.5f, 0}},  // landscape desktop window
        {{1, 1}, 1.f / 1280, {0.21875f, 0}},  // degenerate, still finite
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.window.x << "x" << c.window.y);
        Letterbox b = Letterbox::Fit(c.window);
        EXPECT_NEAR(b.scale, c.scale, 1e-5);
        EXPECT_NEAR(b.offset.x, c.offset.x, 1e-3);
        EXPECT_NEAR(b.offset.y, c.offset.y, 1e-3);
        // The layout's corners land on the inside edges of the bars; y flips.
        Vec2 topLeft = b.ToPixels({0, 1280});
        EXPECT_NEAR(topLeft.x, c.offset.x, 1e-3);
        EXPECT_NEAR(topLeft.y, c.offset.y, 1e-3);
        Vec2 bottomRight = b.ToPixels({720, 0});
        EXPECT_NEAR(bottomRight.x, c.window.x - c.offset.x, 1e-2);
        EXPECT_NEAR(bottomRight.y, c.window.y - c.offset.y, 1e-2);
        // And back.
        Vec2 centre = b.PointToLayout({c.window.x / 2, c.window.y / 2});
        EXPECT_NEAR(centre.x, 360, 1e-2);
        EXPECT_NEAR(centre.y, 640, 1e-2);
    }
}

TEST(Letterbox, DenseScreensMapPointsThroughPixels) {
    // A window of 360 × 640 points drawn on 720 × 1280 pixels: the layout is one unit
    // per pixel, two per point.
    Letterbox b = Letterbox::Fit({360, 640}, {720, 1280});
    EXPECT_FLOAT_EQ(b.scale, 1);
    Vec2 p = b.PointToLayout({90, 160});  // a quarter in from the top left
    EXPECT_FLOAT_EQ(p.x, 180);
    EXPECT_FLOAT_EQ(p.y, 960);
}

TEST(Letterbox, PointsOnTheBarsAreOutsideTheLayout) {
    Letterbox b = Letterbox::Fit({800, 1280});
    EXPECT_FALSE(b.Covers({20, 640}));
    EXPECT_FALSE(b.Covers({790, 640}));
    EXPECT_TRUE(b.Covers({41, 640}));
    Vec2 onBar = b.PointToLayout({20, 640});
    EXPECT_LT(onBar.x, 0) << "bar points read outside, so nothing under them is hit";
}

TEST(Letterbox, PixelRectanglesRoundOutwards) {
    Letterbox b = Letterbox::Fit({360, 640});    // half scale
    auto r = b.ToPixelRect({101, 101, 99, 99});  // 50.5 .. 100 in x; y flipped
    EXPECT_EQ(r.x, 50);
    EXPECT_EQ(r.w, 50);
    EXPECT_EQ(r.y, 540);  // 640 - 100
    EXPECT_EQ(r.h, 50);
    auto view = b.Viewport();
    EXPECT_EQ(view.x, 0);
    EXPECT_EQ(view.y, 0);
    EXPECT_EQ(view.w, 360);
    EXPECT_EQ(view.h, 640);
}

}  // namespace
}  // namespace velmora
