/*
 * Fits the reference layout into a window and converts between window points, output pixels and
 * layout units. Fit computes the scale, offset and point ratio that the conversions share. Points
 * become pixels first, then layout units.
 */
#include "engine/backend/sdl/Letterbox.h"

#include <algorithm>
#include <cmath>

namespace velmora {

Letterbox Letterbox::Fit(Vec2 points, Vec2 pixels, Vec2 reference) {
    Letterbox b;
    b.reference = reference;
    b.pixels = {std::max(pixels.x, 1.f), std::max(pixels.y, 1.f)};
    // A window without size keeps the 1:1 ratio instead of dividing by zero.
    if (points.x > 0 && points.y > 0)
        b.pointsToPixels = {b.pixels.x / points.x, b.pixels.y / points.y};
    // The tighter side decides: 1440 x 1280 pixels give min(2, 1) = 1 and an offset of (360, 0).
    b.scale = std::min(b.pixels.x / reference.x, b.pixels.y / reference.y);
    b.offset = {(b.pixels.x - reference.x * b.scale) / 2, (b.pixels.y - reference.y * b.scale) / 2};
    return b;
}

Vec2 Letterbox::ToPixels(Vec2 layout) const {
    return {offset.x + layout.x * scale, offset.y + (reference.y - layout.y) * scale};
}

Vec2 Letterbox::PixelsToLayout(Vec2 pixel) const {
    return {(pixel.x - offset.x) / scale, reference.y - (pixel.y - offset.y) / scale};
}

Vec2 Letterbox::PointToLayout(Vec2 point) const {
    return PixelsToLayout({point.x * pointsToPixels.x, point.y * pointsToPixels.y});
}

Letterbox::PixelRect Letterbox::ToPixelRect(const Rect& layout) const {
    Vec2 topLeft = ToPixels({layout.x, layout.y + layout.height});
    Vec2 bottomRight = ToPixels({layout.x + layout.width, layout.y});
    // The small tolerance absorbs float error: a right edge at 100.0004 ends at 100, not 101.
    int x0 = static_cast<int>(std::floor(topLeft.x + 1e-3f));
    int y0 = static_cast<int>(std::floor(topLeft.y + 1e-3f));
    int x1 = static_cast<int>(std::ceil(bottomRight.x - 1e-3f));
    int y1 = static_cast<int>(std::ceil(bottomRight.y - 1e-3f));
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

bool Letterbox::Covers(Vec2 point) const {
    Vec2 l = PointToLayout(point);
    return l.x >= 0 && l.y >= 0 && l.x <= reference.x && l.y <= reference.y;
}

}  // namespace velmora
