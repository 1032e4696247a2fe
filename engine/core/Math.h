/*
 * Value types for 2D geometry and colour, with the arithmetic on them. Affine moves Vec2 points
 * and combines with other transforms, and BoundsOf uses it to carry a Rect's corners and box them
 * again. Lerp is overloaded for numbers, vectors and colours, and the latter two build on the same
 * formula per component.
 */
#pragma once

#include <algorithm>
#include <cmath>

namespace velmora {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    Vec2& operator+=(Vec2 o) { return *this = *this + o; }
    Vec2& operator-=(Vec2 o) { return *this = *this - o; }
    Vec2& operator*=(float s) { return *this = *this * s; }
    constexpr bool operator==(const Vec2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
    constexpr float Dot(Vec2 o) const { return x * o.x + y * o.y; }
    // Component-wise product.
    constexpr Vec2 Scale(Vec2 o) const { return {x * o.x, y * o.y}; }
    // Vectors of length 1e-5 or less give the zero vector, which avoids dividing by zero. (3, 4)
    // has length 5 and gives (0.6, 0.8).
    Vec2 Normalized() const {
        float l = Length();
        return l > 1e-5f ? *this / l : Vec2{};
    }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr bool operator==(const Vec3&) const = default;
};

// RGBA, each 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
    // "#rrggbb" or "#rrggbbaa"; white for anything else.
    static Color FromHex(const char* hex);
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;  // x, y: lower-left corner
    // All four edges count as inside, so a point on the border shared by two rectangles is in
    // both.
    constexpr bool Contains(Vec2 p) const {
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
    constexpr Vec2 Center() const { return {x + width / 2, y + height / 2}; }
    constexpr Vec2 Min() const { return {x, y}; }
    constexpr Vec2 Max() const { return {x + width, y + height}; }
};

// 2D affine transform: p' = (a*x + c*y + tx, b*x + d*y + ty).
struct Affine {
    // The defaults are the identity transform.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    constexpr Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // The right-hand transform acts first: Translate({10, 0}) * ScaleBy({2, 2}) takes (1, 1) to
    // (2, 2) and then to (12, 2).
    constexpr Affine operator*(const Affine& o) const {  // this after o
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Affine Inverse() const {
        float det = a * d - b * c;
        // A transform that flattens the plane has no inverse. The all-zero result sends every
        // point to the origin, so callers get finite numbers rather than a division by zero.
        if (std::fabs(det) < 1e-12f)
            return {0, 0, 0, 0, 0, 0};
        float id = 1.f / det;
        // The translation is the old one negated and carried through the inverted 2x2 part. For
        // scale 2 and tx 10, det is 4 and the result has a = 0.5 and tx = -5, so 12 goes back to
        // 1.
        return {d * id, -b * id, -c * id, a * id, (c * ty - d * tx) * id, (b * tx - a * ty) * id};
    }
    static Affine Translate(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static Affine ScaleBy(Vec2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
    // Positive angles turn +x towards +y: 90 degrees takes (1, 0) to (0, 1), apart from rounding.
    static Affine RotateDegrees(float deg) {
        float r = deg * 3.14159265358979f / 180.f;
        float cs = std::cos(r), sn = std::sin(r);
        return {cs, sn, -sn, cs, 0, 0};
    }
};

// The upright box around `r` once carried through `m`.
inline Rect BoundsOf(const Affine& m, const Rect& r) {
    // All four corners are needed, since a rotation can make any of them the outermost. A 2 by 1
    // rectangle at the origin turned by 90 degrees gives x -1, y 0, width 1, height 2.
    Vec2 pts[4] = {m.Apply(r.Min()), m.Apply({r.x + r.width, r.y}), m.Apply(r.Max()),
                   m.Apply({r.x, r.y + r.height})};
    Vec2 lo = pts[0], hi = pts[0];
    for (auto& p : pts) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

inline float Clamp01(float v) {
    return std::clamp(v, 0.f, 1.f);
}
// t is not clamped: Lerp(10, 20, 1.5) is 25. Pass it through Clamp01 first where overshoot is
// unwanted.
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
inline Vec2 Lerp(Vec2 a, Vec2 b, float t) {
    return a + (b - a) * t;
}
inline Color Lerp(Color a, Color b, float t) {
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

}  // namespace velmora
