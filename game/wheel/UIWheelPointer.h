#pragma once

#include "engine/audio/Audio.h"
#include "engine/scene/Node.h"
#include "game/wheel/WheelPhysics.h"

namespace velmora {

// The flapper at the top of the wheel, knocked about by the pins between fields.
class UIWheelPointer : public Behaviour {
  public:
    WheelPointerTuning tuning;
    AudioClip tickAudio{"Sounds/wheel_tick"};

    // Called by the wheel once a frame with its angle and speed.
    void UpdateAngle(float angle, float rotationSpeed);

    float PointerAngle() const { return state_.pointerAngle; }
    const WheelPointerState& State() const { return state_; }
    // Sets the deflection (tests, and a wheel restored mid-turn).
    void SetPointerAngle(float angle);

  private:
    WheelPointerState state_;
};

// Plays a wheel sound through the game's audio controller, and only when one is
// running: a wheel in a bare test or tool stays silent.
void PlayWheelSound(const AudioClip& clip);

}  // namespace velmora
