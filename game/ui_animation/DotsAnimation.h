#pragma once

#include <vector>

#include "engine/scene/Node.h"

namespace velmora {

class Graphic;

// Dots that pulse one after another: each rises from transparent to opaque and back
// every 2 units of running time, lagging the previous one by speed / count.
class DotsAnimation : public Behaviour {
  public:
    std::vector<WeakRef<Graphic>> graphics;
    float speed = 1;

    float time() const { return t_; }
    // The opacity of dot `i` of `count` at running time `t`.
    static float DotAlpha(float t, float speed, std::size_t i, std::size_t count);

  protected:
    void Start() override;
    void Update() override;

  private:
    float t_ = 0;
};

}  // namespace velmora
