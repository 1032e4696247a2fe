/*
 * Builds a scene that holds the fast game's search and opens it without a press. Register hands
 * Build to the world under the scene's name. Build puts the search on one canvas, the parent for
 * further panels on a second, and last adds an opener whose Start shows the search. Closing the
 * search loads the game room's scene if the world has one.
 */
#include "game/lobbies/FastGameScene.h"

#include "engine/scene/Bind.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/game_room/InterfaceFactory.h"
#include "game/game_room_scene/GameRoomScene.h"
#include "game/lobbies/FastGameCreator.h"
#include "game/server_client/HttpNetworkManager.h"

namespace velmora {
namespace {

// Opens the search once the scene is up.
class FastGameOpener : public Behaviour {
  public:
    FastGameCreator* creator = nullptr;

  protected:
    void Start() override {
        if (creator)
            creator->Show();
    }
};

}  // namespace

namespace FastGameScene {

void Register(World& world) {
    GameRoomScene::RegisterTemplates();
    world.RegisterScene(std::string(kSceneName), Build);
}

void Build(Node& root) {
    GameRoomScene::EnsureServices();
    (void)HttpNetworkManager::Instance();
    Node* lobby = root.AddChild("Lobby");
    lobby->rect().SetStretch();
    lobby->AddComponent<Canvas>();
    lobby->AddComponent<GraphicRaycaster>();
    Node* background = lobby->AddChild("Background");
    background->rect().SetStretch();
    auto* image = background->AddComponent<Image>();
    image->picture = "Backgrounds/game_room";
    image->raycastTarget = false;

    FastGameCreator* creator = FastGameCreator::Build(*lobby);
    // Closing the search ends the run's purpose here: back to the story room.
    creator->onClosed = [] {
        if (World* world = World::Current(); world && world->HasScene("GameRoom"))
            world->LoadScene("GameRoom");
    };
    Node* panels = root.AddChild(std::string(GameRoomScene::kPanelsNode));
    panels->rect().SetStretch();
    auto* canvas = panels->AddComponent<Canvas>();
    // Sorted 20 above the game room's panels order; this canvas becomes the parent
    // InterfaceFactory uses.
    canvas->sortingOrder = GameRoomScene::kPanelsSortingOrder + 20;
    panels->AddComponent<GraphicRaycaster>();
    InterfaceFactory::Shared().panelsParent = panels;
    // The pointer is filled in after AddComponent returns, so the opener must not read it before
    // Start.
    lobby->AddComponent<FastGameOpener>()->creator = creator;
}

}  // namespace FastGameScene
}  // namespace velmora
