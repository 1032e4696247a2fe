/*
 * Keeps a picture in step with an on/off state; a tap or a call to Toggle changes the state, then
 * redraws through ShowState.
 */
#include "game/menus/ToggleButton.h"

#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"

namespace velmora {

void ToggleButton::Awake() {
    if (!image)
        image = node()->GetComponent<Image>();
    if (auto* button = node()->GetComponent<Button>())
        Listen(button->onClick, [this] { OnClick(); });
    ShowState();
}

void ToggleButton::OnClick() {
    if (state)
        return;
    state = true;
    ShowState();
    // Raised last, so listeners find the state and picture already changed.
    OnToggle.Invoke(true);
}

void ToggleButton::Toggle(bool on) {
    state = on;
    ShowState();
}

void ToggleButton::ShowState() {
    if (!image)
        return;
    image->picture = state ? active : inactive;
    if (setNativeSize)
        image->SetNativeSize();
}

}  // namespace velmora
