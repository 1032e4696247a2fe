#include "game/scenes/GameScenes.h"

#include "engine/core/Services.h"
#include "engine/platform/Application.h"
#include "engine/scene/World.h"
#include "game/game_room_scene/GameRoomScene.h"
#include "game/menus/AudioController.h"
#include "game/menus/Menus.h"
#include "game/player_state/Globals.h"
#include "game/player_state/UserPreferences.h"
#include "game/scenes/LoadingSceneController.h"
#include "game/social/PlatformServiceFacade.h"
#include "game/startup/BackManager.h"
#include "game/startup/LoadingCanvasController.h"
#include "game/story_mode/MainMenuScene.h"

namespace velmora::GameScenes {
namespace {

bool registeredCreationStep = false;

// A phone may end a program in the background without a word: the record is written
// when focus goes and when the program ends, in whatever scene it is.
class RecordKeeper : public Behaviour {
  protected:
    void OnEnable() override {
        focus_ = Application::onFocus().Subscribe([](bool focused) {
            if (!focused)
                Save();
        });
        quit_ = Application::onQuit().Subscribe([] { Save(); });
    }
    void OnDisable() override {
        focus_.Reset();
        quit_.Reset();
    }

  private:
    static void Save() {
        if (UserPreferences* prefs = UserPreferences::Instance())
            prefs->Save();
    }
    Subscription focus_, quit_;
};

}  // namespace

void RegisterAll(World& world) {
    LoadingScene::Register(world);
    MainMenuScene::Register(world);
    GameRoomScene::Register(world);
    LoadingCanvasController::RegisterTemplate();
    // The menus' panels by name: the nick panel at start-up, options and ranking over
    // the map, the rate-app panel at the end of a level.
    Menus::RegisterTemplates();
}

void EnsureServices() {
    if (!registeredCreationStep) {
        registeredCreationStep = true;
        Globals::AddCreationStep([](Globals& globals) {
            globals.backManager = BackManager::Instance();
            PlatformServiceFacade* facade = PlatformServiceFacade::Instance();
            globals.serviceFacade = facade;
            globals.platformAuthenticated = [] {
                PlatformServiceFacade* f = PlatformServiceFacade::Existing();
                return f && f->IsAuthenticated();
            };
        });
    }
    GameRoomScene::EnsureServices();
    // Made by the configuration when it is new; here for a configuration made before.
    BackManager::Instance();
    PlatformServiceFacade::Instance();
    HostedService<RecordKeeper>::Instance("Utilities");
    // The stored volumes are on the mixer before the first sound of the run.
    AudioController::Instance();
}

}  // namespace velmora::GameScenes
