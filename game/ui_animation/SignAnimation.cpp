/*
 * Builds the growing strings once in Awake; Update then puts the next one into the text every
 * `step` seconds and starts over after the last.
 */
#include "game/ui_animation/SignAnimation.h"

#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"

namespace velmora {

void SignAnimation::Awake() {
    text = node()->GetComponent<Text>();
    texts_.clear();
    std::string shown;
    for (int i = 0; i < amount; ++i) {
        shown += sign;
        texts_.push_back(shown);
    }
}

void SignAnimation::Update() {
    remainingDelay_ -= Time::deltaTime();
    if (remainingDelay_ >= 0)
        return;
    // Added, not assigned: the overshoot of one change shortens the next wait.
    remainingDelay_ += step;
    // An amount of 0 or less builds nothing to cycle through.
    if (texts_.empty())
        return;
    index_ %= texts_.size();
    if (text)
        text->text = texts_[index_];
    ++index_;
}

}  // namespace velmora
