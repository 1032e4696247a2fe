/*
 * Runs all dots from one clock, `t_`, which Update advances by speed times the frame time before
 * DotAlpha turns it into each dot's opacity.
 */
#include "game/ui_animation/DotsAnimation.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"

namespace velmora {

float DotsAnimation::DotAlpha(float t, float speed, std::size_t i, std::size_t count) {
    if (count == 0)
        return 0;
    // The clock also runs at `speed`, so the lag is always 1 / count seconds: a quarter second
    // with 4 dots.
    float a = t - (speed / static_cast<float>(count)) * static_cast<float>(i);
    float r = a - 2 * std::floor(a / 2);  // 0..2, also for the lagging dots' negative a
    // A triangle wave: r = 0.5 gives 0.5, r = 1 gives 1 and r = 1.75 gives 0.25.
    return 1 - std::fabs(r - 1);
}

void DotsAnimation::Start() {
    for (auto& g : graphics)
        if (Graphic* graphic = g.Get())
            ImageExtension::SetAlpha(*graphic, 0);
}

void DotsAnimation::Update() {
    t_ += speed * Time::deltaTime();
    for (std::size_t i = 0; i < graphics.size(); ++i)
        if (Graphic* graphic = graphics[i].Get())
            ImageExtension::SetAlpha(*graphic, DotAlpha(t_, speed, i, graphics.size()));
}

}  // namespace velmora
