#pragma once

#include <vector>

#include "game/ui_animation/FadingPanel.h"

namespace velmora {

// A small message window with one of a few pictures, chosen at random each time it
// opens; it fades in, takes touches once fully shown, and its close action fades it
// out and removes it.
//
//   UI_TimeOutPopup    this component, Canvas, CanvasGroup, raycaster
//     Panel            the card: Title, Text, CloseButton, OkButton
//       Pictures       Picture_1..N (randomImages)
class UI_PopupWindow : public FadingPanel {
  public:
    static constexpr const char* kTimeOutTemplate = "UI_TimeOutPopup";
    static void RegisterTemplates();

    std::vector<Node*> randomImages;

    // Only while it takes touches.
    void Close();
    Node* ShownImage() const;

  protected:
    void Awake() override;
    void Start() override;
};

// The window a friends game shows when the player's time in it has run out.
UI_PopupWindow* OpenTimeOutPopup(Node& parent);

}  // namespace velmora
