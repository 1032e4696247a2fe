#pragma once

#include "engine/core/Routine.h"
#include "engine/scene/Node.h"
#include "game/server_client/ServerCommunication.h"

namespace velmora {

class World;

// The start of every run, in the scene "LoadingScene": services started, the run
// counted, consent awaited where there is a network, the platform sign-in and the
// game-server login, then the main menu. Every failure on the way still ends in the
// main menu.
class LoadingSceneController : public Behaviour, public ILoginResponse {
  public:
    // Seconds of game time between the decision to open the menu and the change.
    static constexpr double kMenuDelay = 3;

    void OnLoginResponse(LOGIN_RESPONSE response) override;

    // Where the sequence stands, for tests and the diagnostic log.
    enum class Stage {
        Starting,
        WaitingForConsent,
        SigningIn,
        LoggingIn,
        Registering,
        GoingToMenu
    };
    Stage stage() const { return stage_; }

  protected:
    void Start() override;

  private:
    Routine Sequence();
    void SignInCallback(bool success);
    void GoToMainMenu();
    // The nick panel has closed: with a nick registered the login now succeeds.
    void OnNickPanelClosed();

    ServerCommunication* communication_ = nullptr;
    Stage stage_ = Stage::Starting;
    // The nick panel is offered once a run; a player who leaves it plays offline.
    bool nickPanelShown_ = false;
};

// The scene "LoadingScene": the loading screen's picture, the controller and the
// game-server account component.
namespace LoadingScene {
void Build(Node& root);
void Register(World& world);
// The waiting panel the start-up shows over the loading screen ("UI_WaitingPanel").
void RegisterTemplates();
}  // namespace LoadingScene

}  // namespace velmora
