#pragma once

#include "engine/core/Event.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tween.h"

namespace velmora {

class CanvasGroup;

// Fades a group in when its element starts.
class FadeInAnimation : public Behaviour {
  public:
    static constexpr float kStartDelay = 0.01f;

    // The element's own group when not set.
    WeakRef<CanvasGroup> canvasGroup;
    float fadeInTime = 0.4f;
    // Keep the group from taking input until the fade has ended.
    bool changeInteraction = false;
    Event<> OnFadeInCompleted;

  protected:
    void Start() override;

  private:
    void Completed();

    TweenHandle fade_;
};

}  // namespace velmora
