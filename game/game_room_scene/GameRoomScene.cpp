/*
 * Assembles the game room in code and keeps the level description that the next load will play.
 * Register hands Build to the world; when the scene loads, Build readies templates and services,
 * fills Globals.levelData if it is empty, then creates the nodes, adds the components and links
 * them. While the room runs, its scene controller answers the summary, focus, quit and back
 * events, and a continue or restart replaces levelData for the next room. The computer-seat flag
 * and the question override outlive a single room, so set them before the load they are meant for.
 */
#include "game/game_room_scene/GameRoomScene.h"

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/scene/Bind.h"
#include "engine/scene/Templates.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "game/board/ConsonantsKeyboard.h"
#include "game/board/SentencePanelController.h"
#include "game/board/SolvingKeyboard.h"
#include "game/board/VowelsKeyboard.h"
#include "game/common/Events.h"
#include "game/content/QuestionsManager.h"
#include "game/game_room/GameRoomAvatar.h"
#include "game/game_room/GameRoomController.h"
#include "game/game_room/GameRoomSetup.h"
#include "game/game_room/InterfaceFactory.h"
#include "game/game_room/LevelData.h"
#include "game/game_room/LevelEnd.h"
#include "game/game_room_scene/LeaveLevelPanel.h"
#include "game/level_record/LevelRecord.h"
#include "game/localization/LanguageController.h"
#include "game/opponents/OnlineRoomSync.h"
#include "game/player_state/Globals.h"
#include "game/player_state/UserPreferences.h"
#include "game/room_panels/BottomPanel.h"
#include "game/room_panels/RoomKeys.h"
#include "game/room_panels/RoomWallet.h"
#include "game/room_panels/UI_ActionNotification.h"
#include "game/room_panels/UI_BottomPanelMessages.h"
#include "game/social/FacebookController.h"
#include "game/startup/LoadingCanvasController.h"
#include "game/story_progress/ProgressManager.h"
#include "game/story_progress/WorldMap.h"
#include "game/wheel/UIWheel.h"
#include "game/wheel/WheelManager.h"

namespace velmora {
namespace {

// A friends game's names and photos: the run's social-network controller, when the
// lobby has made one (the room never starts one itself).
class ControllerDirectory : public ISocialDirectory {
    // Looked up again on each call instead of being cached, so a controller made after this object
    // is found and a destroyed one is not held. Null makes each getter below return an empty
    // string.
    static const FacebookController* Controller() {
        World* world = World::Current();
        return world ? world->FindComponent<FacebookController>() : nullptr;
    }

  public:
    std::string CurrentUserName() const override {
        const FacebookController* c = Controller();
        return c ? c->currentUser.userName : std::string{};
    }
    std::string CurrentUserPhoto() const override {
        const FacebookController* c = Controller();
        // A missing photo and a missing controller both come out as an empty string, so callers
        // cannot tell them apart.
        return c ? c->GetCurrentUserPhoto().value_or("") : std::string{};
    }
    std::string UserName(const std::string& facebookId) const override {
        const FacebookController* c = Controller();
        return c ? c->GetUserNameFromFacebookId(facebookId) : std::string{};
    }
    std::string FriendPhoto(const std::string& facebookId) const override {
        const FacebookController* c = Controller();
        return c ? c->GetFriendPhoto(facebookId).value_or("") : std::string{};
    }
};

// Each room's set-up stores the address of this one object, so it has to outlive them all. It
// keeps no state, which is why rooms can share it.
ControllerDirectory gSocialDirectory;

// The seats row along the top of the layout.
constexpr float kSeatsRowHeight = 230;
constexpr float kSeatsSpacing = 12;
constexpr const char* kAudioHost = "AudioController";
constexpr const char* kMainMenuScene = "MainMenu";

Node* AddStretched(Node& parent, std::string name) {
    Node* n = parent.AddChild(std::move(name));
    n->rect().SetStretch();
    return n;
}

// A top-level drawing surface over the whole layout.
Node* AddCanvas(Node& parent, std::string name, int sortingOrder) {
    Node* n = AddStretched(parent, std::move(name));
    auto* canvas = n->AddComponent<Canvas>();
    canvas->sortingOrder = sortingOrder;
    n->AddComponent<GraphicRaycaster>();
    return n;
}

// Node and AudioSource are checked separately: repeated calls add no second source, and a host
// that exists without one still gets it.
void EnsureAudioHost(World& world) {
    // Keys and the wheel's pointer play their clicks through this host.
    Node* host = world.persistentRoot().Find(kAudioHost);
    if (!host)
        host = world.persistentRoot().AddChild(kAudioHost);
    if (!host->GetComponent<AudioSource>())
        host->AddComponent<AudioSource>();
}

// Stays true for the whole process, even when a new world is made, so the creation step is added
// once however many rooms are built.
bool registeredCreationStep = false;
bool computerLocalSeat = false;

}  // namespace

// ---------------------------------------------------------------------------------
// Language

LanguageController* LanguageControllerHost::Ensure() {
    // A controller that is already current wins, whoever started it. None is created while the
    // world is quitting, so callers must handle null then as well.
    if (LanguageController* current = LanguageController::Current())
        return current;
    World* world = World::Current();
    if (!world || world->quitting())
        return nullptr;
    Node* host = world->persistentRoot().Find(LanguageController::kHostName);
    if (!host)
        host = world->persistentRoot().AddChild(std::string(LanguageController::kHostName));
    auto* owner = host->GetComponent<LanguageControllerHost>();
    if (!owner)
        owner = host->AddComponent<LanguageControllerHost>();
    if (!owner->controller_) {
        owner->controller_ = LanguageController::CreateForDevice();
        owner->controller_->Start();
        Log::Info("Language: " + owner->controller_->Language());
    }
    // Asks for the current controller again instead of returning controller_, so the caller gets
    // the same one that the rest of the game sees.
    return LanguageController::Current();
}

void LanguageControllerHost::OnDestroy() {
    // Its destructor hands the language slot back.
    controller_.reset();
}

// ---------------------------------------------------------------------------------
// The level to play

std::shared_ptr<StoryModeLevelData> CurrentStoryLevel() {
    // Progress gives the position and the player record gives the transition count, so both are
    // needed before a description can be made.
    ProgressManager* progress = GameRoomLevelEnd::Progress();
    UserPreferences* prefs = UserPreferences::Instance();
    if (!progress || !prefs)
        return nullptr;
    // Must come before the reads below, so that level, world and the type derived from them all
    // describe the progress as it stands after this call.
    progress->FixProgress();
    const int level = progress->CurrentLevel();
    const int world = progress->DisplayedWorld();
    const LevelType type = StoryLevelType(world, level);
    return std::make_shared<StoryModeLevelData>(world, level, type,
                                                prefs->playerData.currentLevelTransition);
}

// ---------------------------------------------------------------------------------
// The scene

namespace GameRoomScene {

// Runs from Register and again from each Build, so a registration added here has to bear being
// repeated; the wheel's is guarded on the spot.
void RegisterTemplates() {
    SentencePanelController::RegisterTemplates();
    ConsonantsKeyboard::RegisterTemplates();
    VowelsKeyboard::RegisterTemplates();
    SolvingKeyboard::RegisterTemplates();
    UI_ActionNotificationsController::RegisterTemplates();
    if (!Templates::Has(UIWheel::kTemplate))
        UIWheel::RegisterTemplates();
    GameRoomAvatar::RegisterTemplate();
    InterfaceFactory::RegisterSummaryTemplates();
}

void EnsureServices() {
    World* world = World::Current();
    if (!world)
        return;
    // The step has to be added before Globals::Instance() below, or a configuration created by
    // that call would miss it. The direct Progress() call further down covers a configuration that
    // existed earlier.
    if (!registeredCreationStep) {
        registeredCreationStep = true;
        // The story progress hangs on the configuration for the whole run.
        Globals::AddCreationStep([](Globals&) { GameRoomLevelEnd::Progress(); });
    }
    LanguageControllerHost::Ensure();
    UserPreferences::Instance();
    Globals::Instance();
    GameRoomLevelEnd::Progress();
    QuestionsManager::Instance();
    EnsureAudioHost(*world);
}

// Build copies the flag into the set-up, so a change reaches rooms built afterwards and not the
// one already running.
void SetComputerPlaysLocalSeat(bool on) {
    computerLocalSeat = on;
}

bool ComputerPlaysLocalSeat() {
    return computerLocalSeat;
}

void SetQuestionOverride(std::optional<Question> question) {
    GameRoomSetup::questionOverride = std::move(question);
}

void Register(World& world) {
    RegisterTemplates();
    world.RegisterScene(std::string(kSceneName), Build);
}

void Build(Node& root) {
    RegisterTemplates();
    EnsureServices();
    // A description left by a continue, a restart or another scene is kept; the story level is
    // worked out only when there is none.
    if (Globals* globals = Globals::Instance(); globals && !globals->levelData) {
        // Nobody sent the player in (no menus yet): the story goes on where it stands.
        globals->levelData = CurrentStoryLevel();
    }

    Node* room = AddCanvas(root, std::string(kRoomNode), 0);
    // Before anything of the room draws a random number or reads the clock.
    room->AddComponent<LevelRecorder>();
    Node* background = AddStretched(*room, "Background");
    auto* backdrop = background->AddComponent<Image>();
    backdrop->picture = "Backgrounds/game_room";
    // The picture spans the whole room, so it is kept from catching pointer hits.
    backdrop->raycastTarget = false;

    Node* players = room->AddChild("Players");
    // Anchored to both top corners with a width delta of 0, the row is as wide as the room. With
    // its pivot at the top and an offset of -10, it covers the strip from 10 to 240 units below
    // the top edge.
    players->rect().anchorMin = {0, 1};
    players->rect().anchorMax = {1, 1};
    players->rect().pivot = {0.5f, 1};
    players->rect().anchoredPosition = {0, -10};
    players->rect().sizeDelta = {0, kSeatsRowHeight};
    auto* row = players->AddComponent<HorizontalLayoutGroup>();
    row->childAlignment = TextAnchor::MiddleCenter;
    row->spacing = kSeatsSpacing;
    // Seats keep their own size and stand centred as a group, so a room with two seats does not
    // stretch them across the row.
    row->childForceExpandWidth = false;
    row->childForceExpandHeight = false;

    Node* topPivot = room->AddChild("TopPivot");
    // -10 - 230 = -240, the lower edge of the seats row. The 10 repeats the row's offset above, so
    // change both together or the board will no longer meet the row.
    topPivot->rect().SetPlaced({0.5f, 1}, {0, -10 - kSeatsRowHeight}, {0, 0});

    Node* boardNode = Templates::Create(SentencePanelController::kTemplateName, *room);
    // Stays null when the template yields no node; the wiring below checks for that before
    // touching the board.
    auto* board = boardNode ? boardNode->GetComponent<SentencePanelController>() : nullptr;

    BottomPanel* panel = BottomPanel::Build(*room);
    if (board) {
        board->topPivot = topPivot;
        if (panel && panel->node())
            if (Node* messages = panel->node()->Find(UI_BottomPanelMessages::kNodeName))
                board->messagePanel = messages;
    }

    // The overlay and the panels are canvases of their own so they draw over the room.
    if (!root.Find(UIWheel::kTemplate))
        Templates::Create(UIWheel::kTemplate, root);
    Node* panels = AddCanvas(root, std::string(kPanelsNode), kPanelsSortingOrder);
    // The factory is shared beyond this room, so each build must point it at its own panels node,
    // or summary panels would be aimed at an earlier room's.
    InterfaceFactory::Shared().panelsParent = panels;

    // Order matters: the engine finds "Players" and the board when it wakes, the
    // set-up reads the level description into it, the end of the level takes its
    // completion hook.
    room->AddComponent<WheelManager>();
    auto* scene = room->AddComponent<GameRoomSceneController>();
    auto* engine = room->AddComponent<GameRoomController>();
    engine->SetBottomPanel(panel);
    engine->SetWallet(room->AddComponent<RoomWallet>());
    auto* setup = room->AddComponent<GameRoomSetup>();
    setup->computerLocalSeat = computerLocalSeat;
    setup->social = &gSocialDirectory;
    auto* levelEnd = room->AddComponent<GameRoomLevelEnd>();
    // Online modes: the local moves go to the server room, the remote seats' come back.
    room->AddComponent<OnlineRoomSync>()->loadScene = [](std::string_view name) {
        GameRoomSceneController::LoadScene(name);
    };
    // Level end and online sync both go through the controller's LoadScene, so both get its
    // fallback to the room when no menu is registered.
    levelEnd->loadScene = [](std::string_view name) { GameRoomSceneController::LoadScene(name); };

    auto* keys = room->AddComponent<RoomKeys>();
    keys->panel = panel;

    // These links are filled in after the components are added. OnEnable uses none of them and
    // should stay that way, since it may run before this point.
    scene->engine = engine;
    scene->keys = keys;
    scene->setup = setup;
    scene->levelEnd = levelEnd;
    scene->bottomPanel = panel;
    scene->board = board;
}

}  // namespace GameRoomScene

// ---------------------------------------------------------------------------------
// Wiring

void GameRoomSceneController::OnEnable() {
    // The subscriptions live in members so that OnDisable can end them; one added here needs its
    // Reset there, or its handler would go on running for a disabled controller.
    continue_ = Events::UI::SummaryPanelContinue.Subscribe(
        Bind(this, &GameRoomSceneController::OnContinue));
    restart_ =
        Events::UI::SummaryPanelRestart.Subscribe(Bind(this, &GameRoomSceneController::OnRestart));
    if (BackManager* back = BackManager::Instance())
        back->RegisterObject(this);
    // A phone may end a program in the background without a word: the record is
    // written when focus goes, and once more when the program ends.
    focus_ = Application::onFocus().Subscribe([](bool focused) {
        if (!focused)
            SaveRecord();
    });
    quit_ = Application::onQuit().Subscribe([] { SaveRecord(); });
}

void GameRoomSceneController::OnDisable() {
    continue_.Reset();
    restart_.Reset();
    if (BackManager* back = BackManager::Existing())
        back->UnregisterObject(this);
    focus_.Reset();
    quit_.Reset();
}

// Static, so the focus and quit handlers can call it without holding this controller. Does nothing
// when there is no player record.
void GameRoomSceneController::SaveRecord() {
    if (UserPreferences* prefs = UserPreferences::Instance())
        prefs->Save();
}

std::shared_ptr<ILevelData> GameRoomSceneController::NextLevelAfterContinue(
    const ILevelData* played) {
    // Story play reads the progress afresh, so a win recorded at the end of the level already
    // counts. If no story level can be made, the played description is copied instead; other modes
    // go straight to that copy.
    if (!played || played->GameType() == GameType::SINGLEPLAYER) {
        if (auto next = CurrentStoryLevel())
            return next;
    }
    return NextLevelAfterRestart(played);
}

std::shared_ptr<ILevelData> GameRoomSceneController::NextLevelAfterRestart(
    const ILevelData* played) {
    if (!played)
        return CurrentStoryLevel();
    // Each kind is copied as its own type, so the next room gets a separate object with the same
    // values. A story level played at transition 2 restarts at 2, even if the record has moved to
    // 3 meanwhile. A new kind of description needs a branch here, or its restart falls through to
    // the current story level.
    if (auto* story = dynamic_cast<const StoryModeLevelData*>(played))
        return std::make_shared<StoryModeLevelData>(*story);
    if (auto* hotSeat = dynamic_cast<const HotSeatLevelData*>(played))
        return std::make_shared<HotSeatLevelData>(*hotSeat);
    if (auto* fast = dynamic_cast<const FastGameLevelData*>(played))
        return std::make_shared<FastGameLevelData>(*fast);
    if (auto* friends = dynamic_cast<const FacebookGameLevelData*>(played))
        return std::make_shared<FacebookGameLevelData>(*friends);
    return CurrentStoryLevel();
}

void GameRoomSceneController::OnContinue() {
    // Changes the description and loads nothing; the scene change comes separately through
    // LoadScene. The new description is complete before the assignment releases the old one, so
    // the raw pointer passed in stays valid throughout the call.
    if (Globals* globals = Globals::Instance())
        globals->levelData = NextLevelAfterContinue(globals->levelData.get());
}

void GameRoomSceneController::OnRestart() {
    if (Globals* globals = Globals::Instance())
        globals->levelData = NextLevelAfterRestart(globals->levelData.get());
}

// One press does one thing, the first that applies: close a keyboard, quit when there is no menu,
// leave a finished level, or ask. The order matters, because a keyboard left open must not cost
// the player the level.
void GameRoomSceneController::OnBackAction() {
    // A keyboard over the room goes first (its cancel, as the player would press it).
    if (RoomKeys* k = keys.Get(); k && k->CloseTopmost())
        return;
    World* world = World::Current();
    if (!world || !world->HasScene(kMainMenuScene)) {
        // Without a menu to go back to, back leaves the game, as the map does.
        SaveRecord();
        Application::Quit();
        return;
    }
    // A finished level has nothing to lose: back goes straight to the menu.
    if (engine && engine->IsLevelOver()) {
        LeaveToMenu();
        return;
    }
    // One question at a time. The reference is weak, so it reads null once the panel is destroyed
    // and a later press can open a new one.
    if (leavePanel_.Get())
        return;
    Node* panels = world->sceneRoot().Find(GameRoomScene::kPanelsNode);
    leavePanel_ = LeaveLevelPanel::Open(panels ? *panels : world->sceneRoot(),
                                        Bind(this, &GameRoomSceneController::LeaveToMenu));
}

void GameRoomSceneController::LeaveToMenu() {
    // Comes before the save, so whatever this changes in the player record is included in what
    // gets written.
    if (levelEnd)
        levelEnd->RemoveGameRoom();
    SaveRecord();
    LoadScene(kMainMenuScene);
}

void GameRoomSceneController::LoadScene(std::string_view name) {
    World* world = World::Current();
    if (!world)
        return;
    // With no menu registered, a request for "MainMenu" loads "GameRoom" instead; other names pass
    // through unchanged.
    if (name == kMainMenuScene && !world->HasScene(kMainMenuScene)) {
        // The continue handler has already put the level that comes next in place.
        LoadingCanvasController::LoadScene(GameRoomScene::kSceneName);
        return;
    }
    LoadingCanvasController::LoadScene(name);
}

}  // namespace velmora
