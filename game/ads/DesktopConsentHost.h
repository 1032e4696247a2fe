#pragma once

#include <string>

#include "engine/platform/ConsentHost.h"
#include "engine/scene/Node.h"
#include "game/startup/BackManager.h"

namespace velmora {

// The desktop's consent form: the game's own dialog, shown at the first start and
// whenever the options ask again. The answer is kept in the settings store
// ("ConsentAnswer": 1 accepted, 2 declined); either answer settles the status
// (OBTAINED), and only an acceptance allows personalised advertising.
class DesktopConsentHost : public IConsentHost {
  public:
    static constexpr const char* kAnswerKey = "ConsentAnswer";
    enum Answer { None = 0, Accepted = 1, Declined = 2 };

    void ShowConsentFirstTime() override;
    void RequestConsent() override;
    bool CheckIfConsentAvailable() override { return true; }
    std::int32_t GetStatus() override;

    static bool PersonalisedAdsAllowed();
    // Makes the run's consent host this desktop one (kept for the whole run).
    static void Install();
};

// The dialog itself ("UI_ConsentPanel"): a short text, accept and decline, and a
// link to the privacy page. Reopened over an earlier answer, the back key closes it
// and the answer stands; at the first start only an answer does, since start-up waits
// for one (back then reaches the screen beneath).
class ConsentPanel : public Component, public IBackAction {
  public:
    static constexpr const char* kTemplateName = "UI_ConsentPanel";
    // Over everything on the current scene; one at a time.
    static ConsentPanel* Open();
    static Node* Build(Node& parent);

    // The options screen's button ("ConsentButton", labelled "consent_options_button")
    // that reopens the form, or the privacy page where there is no form.
    static Node* CreateOptionsButton(Node& parent, Vec2 anchor, Vec2 position);

    void OnAccept();
    void OnDecline();
    void OnPrivacy();
    void OnBackAction() override;

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void Answer(int answer);
};

// Holds the options button's click subscription for as long as the button lives.
class ConsentOptionsButton : public Component {};

}  // namespace velmora
