/*
 * Computes the wheel's spin, the pointer's bounce off the pins and the choice of the winning
 * field, with all state owned by the caller. FlickSpeed gives the starting speed that
 * StepWheelSpin wears down frame by frame until it reports a stop. StepWheelPointer works from the
 * wheel's angle and speed, and PointerSelectionOffset turns its deflection into the offset that
 * ChooseFieldIndex takes.
 */
#include "game/wheel/WheelPhysics.h"

#include <algorithm>
#include <cmath>

namespace velmora {
namespace {

float Sign(float x) {
    return x >= 0 ? 1.f : -1.f;
}

float SinSquared(float x) {
    float s = std::sin(x);
    return s * s;
}

// [0, 360); rounding can make fmod + 360 land exactly on 360.
float Normalize360(float degrees) {
    float z = std::fmod(degrees, 360.f);
    if (z < 0)
        z += 360.f;
    if (z >= 360.f)
        z = 0;
    return z;
}

}  // namespace

bool StepWheelSpin(float& currentAngle, float& rotationSpeed, float rotationSpeedDecc,
                   float deltaTime) {
    // The decay is per frame on purpose: the wheel's feel was tuned at the game's
    // fixed frame rate.
    rotationSpeed *= rotationSpeedDecc;
    // fmod keeps the sign, so a clockwise spin can leave the angle negative; StepWheelPointer adds
    // 360 to such angles.
    currentAngle = std::fmod(currentAngle + rotationSpeed * deltaTime, 360.f);
    // Decay only creeps towards zero, so anything under 1 degree per second counts as stopped.
    // From 720 at 0.98 per frame that takes 326 frames.
    if (std::fabs(rotationSpeed) < 1) {
        rotationSpeed = 0;
        return true;
    }
    return false;
}

float FlickSpeed(float pressTime, float dx, float maxJitter, float minJitter,
                 const WheelSpinTuning& tuning) {
    float maxRotationSpeed = tuning.initialMaxRotationSpeed + maxJitter;
    // With the default tuning a 0.2 s gesture gives 720 / 2 = 360 degrees per second. One of 0.05
    // s gives 1440 and is cut to the upper bound; one of 5 s gives 14.4 and is raised to the
    // lower.
    pressTime *= tuning.pressTimeMultipler;
    // A zero gesture time gives infinity, which the upper bound catches.
    float v = 720.f / pressTime;
    float lower = tuning.minRotationSpeed + minJitter;
    if (!(v >= lower))  // also catches NaN
        v = lower;
    else if (v > maxRotationSpeed)
        v = maxRotationSpeed;
    return dx >= 0 ? v : -v;
}

float DragAngle(Vec2 touch, Vec2 centre) {
    double root = std::sqrt(static_cast<double>(touch.Dot(touch)) * centre.Dot(centre));
    if (root < 1e-15)
        return 0;
    // Rounding can push the ratio just past 1, where acos would return NaN.
    double cosine = std::clamp(static_cast<double>(touch.Dot(centre)) / root, -1.0, 1.0);
    float angle = static_cast<float>(std::acos(cosine)) * 57.29578f;
    // The cross product supplies the sign acos loses: touch (1, 0) with centre (0, 1) gives 90,
    // and the two swapped give -90.
    return touch.x * centre.y - touch.y * centre.x >= 0 ? angle : -angle;
}

bool StepWheelPointer(WheelPointerState& s, const WheelPointerTuning& t, float angle, float speed,
                      float deltaTime) {
    // Last frame's force moves the pointer before the pins are looked at, so a force set further
    // down takes effect on the next call.
    s.pointerForce *= t.pointerForceDecc;
    s.pointerAngle += s.pointerForce * deltaTime;
    if (std::fabs(s.pointerAngle) > t.pointerMaxAngle)
        s.pointerAngle = t.pointerMaxAngle * Sign(s.pointerAngle);
    else if (Sign(s.pointerAngle) != Sign(s.pointerForce))
        s.pointerAngle *= 0.5f;  // falling back: damp it so it settles on the pin
    // Close to rest everything is cleared. A last angle of 0 also lets a pin push from either side
    // next.
    if (std::fabs(s.pointerAngle) < t.minimalPointerAngle) {
        s.pointerAngle = 0;
        s.lastFramePointerAngle = 0;
        s.pointerForce = 0;
    }

    bool tick = false;
    float wheel = angle < 0 ? angle + 360.f : angle;
    float a = std::fmod(std::fmod(std::fabs(wheel), 360.f), t.betweenPinsAngle);
    // Scales the pin's border to a quarter of pi. With the defaults the push is 0 at 1.5 degrees
    // before the pin, 11 on it (sin squared is 0.5, times 22), and nears 22 at 1.5 degrees past
    // it.
    float k = 0.7853982f / t.borderPinAngle;
    float reach = t.pointerMultipler * t.maxPointerAngleOnCircle;
    if (std::fabs(s.pointerAngle) <= t.maxAngleAfterFrame) {
        float travel = std::fabs(speed) * deltaTime;
        // The default limit is 1.4 degrees per frame, which is 84 degrees per second at 60 frames
        // per second.
        if (travel < 2 * t.minForce) {
            // Slow: the pin itself pushes the pointer, following the wheel's place.
            s.pointerForce = 0;
            if (a < t.borderPinAngle) {
                if (s.lastFramePointerAngle >= 0) {
                    s.pointerAngle =
                        std::max(s.pointerAngle, SinSquared((t.borderPinAngle - a) * k) * reach);
                } else {
                    s.pointerAngle = -SinSquared((a + t.borderPinAngle) * k) * reach;
                    s.playSound = true;
                }
            } else if (a > t.betweenPinsAngle - t.borderPinAngle) {
                float b = std::fabs(a - t.betweenPinsAngle);
                if (s.lastFramePointerAngle <= 0) {
                    s.pointerAngle =
                        -std::max(s.pointerAngle, SinSquared((t.borderPinAngle - b) * k) * reach);
                } else {
                    s.pointerAngle = SinSquared((b + t.borderPinAngle) * k) * reach;
                    s.playSound = true;
                }
            } else {
                // The sound is armed while the pin bends the pointer past its middle and released
                // on the first frame clear of the border, so a slow crossing ticks once, as the
                // pointer snaps free.
                if (s.playSound) {
                    s.playSound = false;
                    tick = true;
                }
                s.pointerForce += -0.3f * t.pointerForceBack * Sign(s.pointerAngle);
            }
        } else {
            // Fast: pins hit too often to follow one by one; keep the pointer flung
            // against the turn and tick once per pin passed.
            s.pointerForce +=
                -Sign(speed) * t.pointerMaxForce * std::max(travel / t.maxForce, 0.8f);
            if (std::fabs(s.lastAngle - wheel) >= t.betweenPinsAngle) {
                s.lastAngle = wheel;
                tick = true;
            }
        }
    } else if (s.pointerAngle != 0) {
        s.pointerForce -= t.pointerForceBack * Sign(s.pointerForce);
    }
    s.pointerAngle = std::clamp(s.pointerAngle, -t.pointerMaxAngle, t.pointerMaxAngle);
    s.lastFramePointerAngle = s.pointerAngle;
    return tick;
}

float PointerSelectionOffset(float pointerAngle, const WheelPointerTuning& t) {
    // Proportional to the deflection: by default 22 degrees shifts the pick by 1.8, and -11 by
    // -0.9.
    return t.borderPinAngle * 1.2f * pointerAngle / t.maxPointerAngleOnCircle;
}

bool IsFieldOnTop(float screenRotation, float pieceAngle, float angleOffset) {
    float z = Normalize360(screenRotation) + angleOffset;
    float h = pieceAngle / 2;
    // The second test covers fields that straddle the top from the 360 side: a 16 degree field at
    // 355 spans 347 to 363. Both tests are strict, so a field whose edge is exactly at the top
    // does not match.
    return (z - h < 0 && z + h > 0) || (z - h < 360 && z + h > 360);
}

int ChooseFieldIndex(std::span<const float> screenRotations, std::span<const float> pieceAngles,
                     float angleOffset) {
    std::size_t n = std::min(screenRotations.size(), pieceAngles.size());
    if (n == 0)
        return -1;
    for (std::size_t i = 0; i < n; ++i)
        if (IsFieldOnTop(screenRotations[i], pieceAngles[i], angleOffset))
            return static_cast<int>(i);
    return 0;
}

void LayOutFieldRotations(std::span<const float> pieceAngles, std::span<float> rotations) {
    float r = 0;
    for (std::size_t i = 0; i < pieceAngles.size() && i < rotations.size(); ++i) {
        // Half a field before and half after puts the rotation at its middle: sizes 16, 10 and 21
        // give 8, 21 and 36.5.
        r += pieceAngles[i] / 2;
        rotations[i] = r;
        r += pieceAngles[i] / 2;
    }
}

}  // namespace velmora
