#pragma once

#include <string>

#include "engine/core/Event.h"
#include "engine/scene/Node.h"

namespace velmora {

class Button;
class Image;

// One of the main menu's page toggles: a tap on a toggle that is off turns it on and
// raises OnToggle(true); a tap on one that is already on does nothing. Toggle() sets
// the state and the picture without raising the event, for the other toggle of the
// pair. Which pages a toggle moves is the menu's wiring, not the toggle's.
class ToggleButton : public Behaviour {
  public:
    bool state = false;
    Image* image = nullptr;
    std::string active = "StoryMode/toggle_on";
    std::string inactive = "StoryMode/toggle_off";
    // The image takes the picture's own size.
    bool setNativeSize = true;
    Event<bool> OnToggle;

    void Toggle(bool on);
    // The tap.
    void OnClick();

  protected:
    void Awake() override;

  private:
    void ShowState();
};

}  // namespace velmora
