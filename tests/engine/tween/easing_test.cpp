/*
 * Compares the engine's easing curves with a second, independently written set of formulas. Penner
 * picks the reference formula for a curve and hands the bounce and elastic families to their own
 * helpers, all in double precision. The tests walk the enum by index from 0 to kEaseCount, so its
 * values must be contiguous. Besides the shapes, they pin down exact end values, clamping of
 * out-of-range progress, and the spellings accepted when a curve is looked up by name.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/tween/Easing.h"

namespace velmora {
namespace {

// Penner's own (t, b, c, d) forms, written out independently of the normalised ones in
// the engine, with b = 0, c = 1, d = 1.
constexpr double kPi = 3.14159265358979323846;

double PennerOutBounce(double t) {
    if (t < 1 / 2.75)
        return 7.5625 * t * t;
    if (t < 2 / 2.75) {
        t -= 1.5 / 2.75;
        return 7.5625 * t * t + .75;
    }
    if (t < 2.5 / 2.75) {
        t -= 2.25 / 2.75;
        return 7.5625 * t * t + .9375;
    }
    t -= 2.625 / 2.75;
    return 7.5625 * t * t + .984375;
}

double PennerElastic(double t, bool in, double p) {
    // The decaying sine does not quite settle: without these two guards the In form would give
    // about -0.0005 at 0 and the Out form about 1.0005 at 1.
    if (t == 0)
        return 0;
    if (t == 1)
        return 1;
    // A quarter-period shift puts the sine at -1 where the power term is 1, so In reaches exactly
    // 1 at its end and Out starts at 0.
    double s = p / 4;
    if (in) {
        t -= 1;
        return -(std::pow(2, 10 * t) * std::sin((t - s) * (2 * kPi) / p));
    }
    return std::pow(2, -10 * t) * std::sin((t - s) * (2 * kPi) / p) + 1;
}

// Takes t by value because many cases rescale or shift it in place. The InOut polynomials double t
// inside the condition, so the code after the test works on 0..2, not 0..1.
double Penner(Ease e, double t) {
    const double s = 1.70158;
    switch (e) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return -std::cos(t * (kPi / 2)) + 1;
        case Ease::OutSine:
            return std::sin(t * (kPi / 2));
        case Ease::InOutSine:
            return -0.5 * (std::cos(kPi * t) - 1);
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return -t * (t - 2);
        case Ease::InOutQuad:
            if ((t *= 2) < 1)
                return 0.5 * t * t;
            // For t = 0.75 the doubled value 1.5 becomes 0.5 here, and the result is -0.5 * (0.5 *
            // -1.5 - 1) = 0.875.
            --t;
            return -0.5 * (t * (t - 2) - 1);
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            t -= 1;
            return t * t * t + 1;
        case Ease::InOutCubic:
            if ((t *= 2) < 1)
                return 0.5 * t * t * t;
            t -= 2;
            return 0.5 * (t * t * t + 2);
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart:
            t -= 1;
            return -(t * t * t * t - 1);
        case Ease::InOutQuart:
            if ((t *= 2) < 1)
                return 0.5 * t * t * t * t;
            t -= 2;
            return -0.5 * (t * t * t * t - 2);
        case Ease::InQuint:
            return t * t * t * t * t;
        case Ease::OutQuint:
            t -= 1;
            return t * t * t * t * t + 1;
        case Ease::InOutQuint:
            if ((t *= 2) < 1)
                return 0.5 * t * t * t * t * t;
            t -= 2;
            return 0.5 * (t * t * t * t * t + 2);
        case Ease::InExpo:
            // The power alone would give 2^-10 at 0 instead of 0, hence the special case; OutExpo
            // has the same gap at 1.
            return t == 0 ? 0 : std::pow(2, 10 * (t - 1));
        case Ease::OutExpo:
            return t == 1 ? 1 : -std::pow(2, -10 * t) + 1;
        case Ease::InOutExpo:
            if (t == 0)
                return 0;
            if (t == 1)
                return 1;
            if ((t *= 2) < 1)
                return 0.5 * std::pow(2, 10 * (t - 1));
            // The decrement takes effect before the power is computed: t = 0.75 is 1.5 after
            // doubling, then 0.5, giving 0.5 * (2 - 2^-5) = 0.984375.
            return 0.5 * (-std::pow(2, -10 * --t) + 2);
        case Ease::InCirc:
            return -(std::sqrt(1 - t * t) - 1);
        case Ease::OutCirc:
            t -= 1;
            return std::sqrt(1 - t * t);
        case Ease::InOutCirc:
            if ((t *= 2) < 1)
                return -0.5 * (std::sqrt(1 - t * t) - 1);
            t -= 2;
            return 0.5 * (std::sqrt(1 - t * t) + 1);
        case Ease::InBack:
            return t * t * ((s + 1) * t - s);
        case Ease::OutBack:
            t -= 1;
            return t * t * ((s + 1) * t + s) + 1;
        case Ease::InOutBack: {
            // The larger constant makes up for halving the output, so the dip stays near -0.1, as
            // deep as that of InBack.
            double s2 = s * 1.525;
            if ((t *= 2) < 1)
                return 0.5 * (t * t * ((s2 + 1) * t - s2));
            t -= 2;
            return 0.5 * (t * t * ((s2 + 1) * t + s2) + 2);
        }
        case Ease::InBounce:
            // In is Out turned by half a turn: both time and value are mirrored.
            return 1 - PennerOutBounce(1 - t);
        case Ease::OutBounce:
            return PennerOutBounce(t);
        case Ease::InOutBounce:
            if (t < 0.5)
                return (1 - PennerOutBounce(1 - t * 2)) * .5;
            return PennerOutBounce(t * 2 - 1) * .5 + .5;
        case Ease::InElastic:
            return PennerElastic(t, true, 0.3);
        case Ease::OutElastic:
            return PennerElastic(t, false, 0.3);
        case Ease::InOutElastic: {
            // Penner's InOut: the In and Out halves of period 0.45 squeezed into each half.
            const double p = 0.45, a = p / 4;
            if (t == 0)
                return 0;
            if (t == 1)
                return 1;
            // Maps progress to -1..1. Both branches give 0.5 at the middle, so the halves join
            // without a jump.
            t = t * 2 - 1;
            if (t < 0)
                return -0.5 * (std::pow(2, 10 * t) * std::sin((t - a) * (2 * kPi) / p));
            return std::pow(2, -10 * t) * std::sin((t - a) * (2 * kPi) / p) * 0.5 + 1;
        }
    }
    // Reached by a value with no case above. A curve added to the enum without a reference formula
    // then shows up as a mismatch in the sample test.
    return -1;
}

TEST(EasingTest, EveryCurveMatchesPennerAtSamplePoints) {
    // Kept as floats so that both sides get the same rounded input. The point 0.5 sits on the
    // switch between the halves of the InOut curves.
    const float points[] = {0.1f, 0.25f, 0.3f, 0.5f, 0.6f, 0.75f, 0.9f};
    for (int i = 0; i < kEaseCount; ++i) {
        auto e = static_cast<Ease>(i);
        SCOPED_TRACE(std::string(EaseName(e)));
        for (float t : points)
            EXPECT_NEAR(Evaluate(e, t), Penner(e, t), 1e-5) << "t = " << t;
        // A tween must land exactly on its end values.
        EXPECT_EQ(Evaluate(e, 0.f), 0.f);
        EXPECT_EQ(Evaluate(e, 1.f), 1.f);
    }
}

TEST(EasingTest, ProgressOutsideZeroToOneIsClamped) {
    for (int i = 0; i < kEaseCount; ++i) {
        auto e = static_cast<Ease>(i);
        EXPECT_EQ(Evaluate(e, -0.5f), 0.f) << EaseName(e);
        EXPECT_EQ(Evaluate(e, 1.5f), 1.f) << EaseName(e);
        // NaN fails every ordered comparison, so it can slip through a clamp written with plain
        // less-than tests; it has to count as no progress.
        EXPECT_EQ(Evaluate(e, std::nanf("")), 0.f) << EaseName(e);
    }
}

TEST(EasingTest, OvershootingCurvesLeaveTheRange) {
    // The constants show in the shape: Back dips below 0, Elastic rings past 1.
    EXPECT_LT(Evaluate(Ease::InBack, 0.3f), 0.f);
    // At 0.7 the reference formula gives about 1.08.
    EXPECT_GT(Evaluate(Ease::OutBack, 0.7f), 1.f);
    // Here the sine is at 30 degrees and the decay at one half, so the curve stands at about 1.25.
    EXPECT_GT(Evaluate(Ease::OutElastic, 0.1f), 1.f);
}

TEST(EasingTest, NamesParseInBothAuthoredFormsAndRoundTrip) {
    for (int i = 0; i < kEaseCount; ++i) {
        auto e = static_cast<Ease>(i);
        std::string name(EaseName(e));
        EXPECT_EQ(EaseFromName(name), e);
        EXPECT_EQ(EaseFromName("ease" + name), e);
    }
    struct Case {
        const char* text;
        std::optional<Ease> expected;
    };
    // Letter case, surrounding spaces and the prefix do not matter, but the rest must match a
    // whole name: a bare prefix, a trailing letter or a curve lacking its direction yields no
    // value.
    const Case cases[] = {
        {"easeOutCubic", Ease::OutCubic},
        {"OutCubic", Ease::OutCubic},
        {"outcubic", Ease::OutCubic},
        {" EaseInOutBack ", Ease::InOutBack},
        {"linear", Ease::Linear},
        {"easeLinear", Ease::Linear},
        {"", std::nullopt},
        {"ease", std::nullopt},
        {"OutCubicX", std::nullopt},
        {"Cubic", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EaseFromName(c.text), c.expected) << '"' << c.text << '"';
}

}  // namespace
}  // namespace velmora
