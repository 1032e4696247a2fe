#pragma once

#include <optional>
#include <string_view>

namespace velmora {

// The classic Penner curves, normalised to t and result in 0..1 (result may leave
// 0..1 in between for Back and Elastic). Constants:
//  - Back overshoot s = 1.70158 (about 10% past the end); InOutBack uses s * 1.525;
//  - Elastic period 0.3 for In and Out, 0.45 for InOut, amplitude 1;
//  - Bounce: the usual four parabolas of 7.5625 over 2.75ths.
enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
    InElastic,
    OutElastic,
    InOutElastic,
};

inline constexpr int kEaseCount = static_cast<int>(Ease::InOutElastic) + 1;

// t is clamped to 0..1; Evaluate(e, 0) is exactly 0 and Evaluate(e, 1) exactly 1 for
// every curve, so a tween lands on its end value.
float Evaluate(Ease ease, float t);

// "OutCubic"
std::string_view EaseName(Ease ease);
// Authored data names curves either way: "easeOutCubic" or "OutCubic" (any case).
std::optional<Ease> EaseFromName(std::string_view name);

}  // namespace velmora
