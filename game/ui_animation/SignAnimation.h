#pragma once

#include <string>
#include <vector>

#include "engine/scene/Node.h"

namespace velmora {

class Text;

// A waiting sign in a text: one dot, two dots, three dots, one dot...
class SignAnimation : public Behaviour {
  public:
    std::string sign = ".";  // UTF-8, so any one character fits
    int amount = 3;
    float step = 0.25f;  // seconds per change

    // The element's own text, found on creation.
    Text* text = nullptr;
    // The sign once, twice, ... `amount` times; built on creation.
    const std::vector<std::string>& texts() const { return texts_; }

  protected:
    void Awake() override;
    void Update() override;

  private:
    std::vector<std::string> texts_;
    std::size_t index_ = 0;
    float remainingDelay_ = 0;
};

}  // namespace velmora
