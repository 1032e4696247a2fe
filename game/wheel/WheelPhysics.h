#pragma once

#include <span>

#include "engine/core/Math.h"

namespace velmora {

// The wheel's motion as plain functions of its state, so the view, the tool and the
// tests all run the very same arithmetic. Angles in degrees (counter-clockwise
// positive), speeds in degrees per second.

struct WheelSpinTuning {
    float rotationSpeedDecc = 0.98f;  // per rendered frame, not per second
    float minRotationSpeed = 30;
    float initialMaxRotationSpeed = 720;
    float pressTimeMultipler = 10;
};

// One frame of the free spin: decay, turn, then the stop test. Returns true on the
// frame the wheel stops (speed then reads 0).
bool StepWheelSpin(float& currentAngle, float& rotationSpeed, float rotationSpeedDecc,
                   float deltaTime);

// The starting speed of a flick. `pressTime` is the gesture time since its last
// reversal, `dx` the press x minus the release x (>= 0: the finger went left, the
// wheel turns counter-clockwise). `maxJitter` in [0, 100] and `minJitter` in
// [0, 220] are the two random bounds.
float FlickSpeed(float pressTime, float dx, float maxJitter, float minJitter,
                 const WheelSpinTuning& tuning);

// Signed angle between the touch position and the wheel centre, both as vectors
// from the screen origin.
float DragAngle(Vec2 touch, Vec2 centre);

struct WheelPointerTuning {
    float pointerForceDecc = 0.9f;
    float pointerForceBack = 40;
    float pointerMaxForce = 200;
    float pointerMaxAngle = 65;
    float minimalPointerAngle = 2;
    float betweenPinsAngle = 8;
    float maxAngleAfterFrame = 30;
    float maxPointerAngleOnCircle = 22;
    float maxForce = 16;
    float minForce = 0.7f;
    float borderPinAngle = 1.5f;
    float pointerMultipler = 1;
};

struct WheelPointerState {
    float pointerForce = 0;
    float pointerAngle = 0;
    float lastFramePointerAngle = 0;
    float lastAngle = 0;  // wheel angle at the last fast-spin tick
    bool playSound = false;
};

// One frame of the pointer against the pins, for the wheel at `angle` turning at
// `speed`. Returns true when a tick sound is due this frame.
bool StepWheelPointer(WheelPointerState& state, const WheelPointerTuning& tuning, float angle,
                      float speed, float deltaTime);

// How far a deflected pointer shifts the place that picks the field.
float PointerSelectionOffset(float pointerAngle, const WheelPointerTuning& tuning);

// A field whose view stands at `screenRotation` and covers `pieceAngle` lies under
// the pointer (shifted by `angleOffset`).
bool IsFieldOnTop(float screenRotation, float pieceAngle, float angleOffset);

// The first field under the pointer, or 0 when none is (a gap at the top). -1 only
// for an empty wheel.
int ChooseFieldIndex(std::span<const float> screenRotations, std::span<const float> pieceAngles,
                     float angleOffset);

// Local rotations that centre each field on its own sector, the first sector
// starting at 0.
void LayOutFieldRotations(std::span<const float> pieceAngles, std::span<float> rotations);

}  // namespace velmora
