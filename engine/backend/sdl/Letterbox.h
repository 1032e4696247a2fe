#pragma once

#include "engine/core/Math.h"

namespace velmora {

// How the 720 × 1280 reference layout sits in a window: scaled uniformly to fit,
// centred, with bars on the two sides that are left over. Window points (mouse and
// touch coordinates, origin top left, y down) may differ from output pixels on
// high-density screens; both are handled here. Layout units have their origin lower
// left, y up.
struct Letterbox {
    static constexpr Vec2 kReference{720, 1280};

    float scale = 1;         // output pixels per layout unit
    Vec2 offset;             // output pixels from the top-left corner to the layout's
    Vec2 pixels{720, 1280};  // output size in pixels
    Vec2 pointsToPixels{1, 1};

    // For a window of `points` whose drawable is `pixels` (the same unless the
    // screen is dense).
    static Letterbox Fit(Vec2 points, Vec2 pixels, Vec2 reference = kReference);
    static Letterbox Fit(Vec2 pixels) { return Fit(pixels, pixels); }

    Vec2 reference = kReference;

    // Layout units to output pixels (y flipped) and back.
    Vec2 ToPixels(Vec2 layout) const;
    Vec2 PixelsToLayout(Vec2 pixel) const;
    // A window point (mouse, or a finger's normalised position times the window
    // size) to layout units.
    Vec2 PointToLayout(Vec2 point) const;
    // A layout rectangle (lower-left origin) as a pixel rectangle (top-left origin),
    // rounded outwards.
    struct PixelRect {
        int x = 0, y = 0, w = 0, h = 0;
    };
    PixelRect ToPixelRect(const Rect& layout) const;
    // The layout area in pixels.
    PixelRect Viewport() const { return ToPixelRect({0, 0, reference.x, reference.y}); }
    // Whether a window point falls on the layout rather than on a bar.
    bool Covers(Vec2 point) const;
};

}  // namespace velmora
