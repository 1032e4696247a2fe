#pragma once

#include <functional>
#include <vector>

#include "engine/scene/Node.h"
#include "game/ui_animation/FadingPanel.h"

namespace velmora {

class Button;

// A centred message panel with an accept ("OkButton") and a close ("CloseButton")
// button. It fades in when it appears; while it is fading it ignores both buttons.
// Accept fades it out and then runs the callback of Setup(); close only fades it out.
// Once faded out the panel is destroyed, so the screen that opened it can open it
// again later.
class CenterPanelManager : public FadingPanel {
  public:
    float fadeTime = 0.3f;

    void Setup(std::function<void()> callback) { callback_ = std::move(callback); }
    // A further reaction of the accept button, run when it is pressed.
    void SetOnOkButtonAction(std::function<void()> action);

    // Shown and not fading.
    bool Interactable() const { return shown_ && !fading_; }
    bool Fading() const { return fading_; }

    void OnAcceptButton();
    void OnCloseButton();

  protected:
    void Awake() override;
    void Start() override;

  private:
    void DefineConnections();

    std::function<void()> callback_;
    std::vector<std::function<void()>> okActions_;
    bool shown_ = false;
    bool fading_ = false;
    bool closing_ = false;
};

// Marks the waiting panel (the spinner shown while the game talks to the server), so
// a network-problems panel can take it away.
class WaitingPanel : public Component {
  public:
    // Destroys every waiting panel on screen.
    static void RemoveAll();
};

}  // namespace velmora
