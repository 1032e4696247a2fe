/*
 * Turns linear progress into eased progress and converts curves to and from their names.
 * Evaluate() settles the ends itself and passes only values strictly between 0 and 1 to Curve(),
 * which picks the formula. The name table is indexed by enum value, so both name lookups depend on
 * its order matching the enum.
 */
#include "engine/tween/Easing.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

namespace velmora {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Sets the overshoot of the Back curves: InBack dips to about -0.1 before rising.
constexpr double kBack = 1.70158;
// Each half of InOutBack is drawn at half height, so a larger factor is needed to keep the dip
// near 0.1.
constexpr double kBackInOut = kBack * 1.525;
constexpr double kElasticPeriod = 0.3;
constexpr double kElasticInOutPeriod = 0.45;

// Four parabolas of equal steepness that meet at 1, each later one shifted and lifted to bounce
// less. For t = 0.5 the second applies: t becomes about -0.045, and 0.015625 + 0.75 gives
// 0.765625.
double OutBounce(double t) {
    constexpr double n = 7.5625, d = 2.75;
    if (t < 1 / d)
        return n * t * t;
    if (t < 2 / d) {
        t -= 1.5 / d;
        return n * t * t + 0.75;
    }
    if (t < 2.5 / d) {
        t -= 2.25 / d;
        return n * t * t + 0.9375;
    }
    t -= 2.625 / d;
    return n * t * t + 0.984375;
}

// Computed in double: the curves are cheap and this keeps Back/Elastic smooth near
// the ends where float cancellation would show.
double Curve(Ease ease, double t) {
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine:
            return std::sin(t * kPi / 2);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad:
            // The InOut power curves use the In curve at half size, then its mirror image. Here t
            // = 0.75 gives 1 - 0.5 * 0.5 / 2 = 0.875.
            return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1 - std::pow(1 - t, 3);
        case Ease::InOutCubic:
            return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2;
        case Ease::InQuart:
            return std::pow(t, 4);
        case Ease::OutQuart:
            return 1 - std::pow(1 - t, 4);
        case Ease::InOutQuart:
            return t < 0.5 ? 8 * std::pow(t, 4) : 1 - std::pow(-2 * t + 2, 4) / 2;
        case Ease::InQuint:
            return std::pow(t, 5);
        case Ease::OutQuint:
            return 1 - std::pow(1 - t, 5);
        case Ease::InOutQuint:
            return t < 0.5 ? 16 * std::pow(t, 5) : 1 - std::pow(-2 * t + 2, 5) / 2;
        case Ease::InExpo:
            // At t = 0 this would give 2^-10, about 0.001, not 0; Evaluate() supplies the exact
            // ends for the Expo curves.
            return std::pow(2, 10 * t - 10);
        case Ease::OutExpo:
            return 1 - std::pow(2, -10 * t);
        case Ease::InOutExpo:
            return t < 0.5 ? std::pow(2, 20 * t - 10) / 2 : (2 - std::pow(2, -20 * t + 10)) / 2;
        case Ease::InCirc:
            // The root is real only for t up to 1, which Evaluate() ensures.
            return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc:
            return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::InOutCirc:
            return t < 0.5 ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                           : (std::sqrt(1 - std::pow(-2 * t + 2, 2)) + 1) / 2;
        case Ease::InBack:
            return (kBack + 1) * t * t * t - kBack * t * t;
        case Ease::OutBack: {
            double u = t - 1;
            return 1 + (kBack + 1) * u * u * u + kBack * u * u;
        }
        case Ease::InOutBack: {
            constexpr double s = kBackInOut;
            return t < 0.5 ? (std::pow(2 * t, 2) * ((s + 1) * 2 * t - s)) / 2
                           : (std::pow(2 * t - 2, 2) * ((s + 1) * (2 * t - 2) + s) + 2) / 2;
        }
        case Ease::InBounce:
            // OutBounce turned back to front and upside down: t = 0.5 gives 1 - 0.765625 =
            // 0.234375.
            return 1 - OutBounce(1 - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5 ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
        case Ease::InElastic: {
            // Phase shift of a quarter period so the curve leaves 0 with zero slope.
            constexpr double p = kElasticPeriod, s = p / 4;
            return -std::pow(2, 10 * (t - 1)) * std::sin((t - 1 - s) * 2 * kPi / p);
        }
        case Ease::OutElastic: {
            constexpr double p = kElasticPeriod, s = p / 4;
            // The sine swings once per 0.3 of t while the power shrinks it, so the curve rings
            // around 1. At t = 0 the sine is -1 and cancels the 1; at t = 0.15 the result peaks
            // near 1.35.
            return std::pow(2, -10 * t) * std::sin((t - s) * 2 * kPi / p) + 1;
        }
        case Ease::InOutElastic: {
            constexpr double p = kElasticInOutPeriod, s = p / 4;
            double u = 2 * t - 1;
            // The two halves meet at u = 0, where both give 0.5.
            return u < 0 ? -0.5 * std::pow(2, 10 * u) * std::sin((u - s) * 2 * kPi / p)
                         : 0.5 * std::pow(2, -10 * u) * std::sin((u - s) * 2 * kPi / p) + 1;
        }
    }
    // Reached when no case matches the value; progress then stays linear.
    return t;
}

constexpr std::array<std::string_view, kEaseCount> kNames = {
    "Linear",    "InSine",     "OutSine",     "InOutSine", "InQuad",    "OutQuad",    "InOutQuad",
    "InCubic",   "OutCubic",   "InOutCubic",  "InQuart",   "OutQuart",  "InOutQuart", "InQuint",
    "OutQuint",  "InOutQuint", "InExpo",      "OutExpo",   "InOutExpo", "InCirc",     "OutCirc",
    "InOutCirc", "InBack",     "OutBack",     "InOutBack", "InBounce",  "OutBounce",  "InOutBounce",
    "InElastic", "OutElastic", "InOutElastic"};

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower() is undefined for negative values other than EOF, hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

float Evaluate(Ease ease, float t) {
    // Negated because NaN fails every comparison; `t <= 0` would let it through.
    if (!(t > 0))
        return 0.f;  // also NaN
    if (t >= 1)
        return 1.f;
    return static_cast<float>(Curve(ease, t));
}

std::string_view EaseName(Ease ease) {
    // An out-of-range value gives an index past the table and so an empty name.
    auto i = static_cast<std::size_t>(ease);
    return i < kNames.size() ? kNames[i] : std::string_view{};
}

std::optional<Ease> EaseFromName(std::string_view name) {
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.front())))
        name.remove_prefix(1);
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back())))
        name.remove_suffix(1);
    // "easeOutQuad" and "OutQuad" both find OutQuad. A bare "ease" is left whole and matches
    // nothing.
    if (name.size() > 4 && EqualsIgnoreCase(name.substr(0, 4), "ease"))
        name.remove_prefix(4);
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (EqualsIgnoreCase(name, kNames[i]))
            return static_cast<Ease>(i);
    return std::nullopt;
}

}  // namespace velmora
