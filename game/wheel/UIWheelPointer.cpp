/*
 * Keeps the pointer node in step with the wheel. An update runs one StepWheelPointer frame on the
 * kept state, plays the tick clip when that step asks for it, and writes the new deflection to the
 * node.
 */
#include "game/wheel/UIWheelPointer.h"

#include "engine/core/Time.h"
#include "engine/scene/World.h"

namespace velmora {

void PlayWheelSound(const AudioClip& clip) {
    if (clip.empty())
        return;
    World* world = World::Current();
    if (!world)
        return;
    // The audio controller keeps its effect sources on its own persistent node.
    Node* host = world->Find("AudioController");
    if (!host)
        return;
    if (auto* source = host->GetComponentInChildren<AudioSource>(true))
        source->PlayOneShot(clip);
}

void UIWheelPointer::UpdateAngle(float angle, float rotationSpeed) {
    if (StepWheelPointer(state_, tuning, angle, rotationSpeed, Time::deltaTime()))
        PlayWheelSound(tickAudio);
    if (node())
        node()->rect().rotationZ = state_.pointerAngle;
}

void UIWheelPointer::SetPointerAngle(float angle) {
    state_.pointerAngle = angle;
    // Set along with the current angle, because the next step reads its sign to tell which side a
    // pin pushes from.
    state_.lastFramePointerAngle = angle;
    if (node())
        node()->rect().rotationZ = angle;
}

}  // namespace velmora
