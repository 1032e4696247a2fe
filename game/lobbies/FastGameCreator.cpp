/*
 * Puts the player into a quick game: asks the server for a room, shows who is in it and loads the
 * game room once the game has started. Show sends the search while the panel is still invisible;
 * the first good answer fills `data` and roomID, sets up the spots and fades the panel in.
 * CheckGameState then sets a timer, either for the next room request or, once `start` is above
 * zero, for the scene load. The spot methods and CheckGameState read `data` unchecked, so an
 * answer must be stored before they run.
 */
#include "game/lobbies/FastGameCreator.h"

#include "engine/core/Log.h"
#include "engine/scene/Bind.h"
#include "engine/scene/World.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/game_room/InterfaceFactory.h"
#include "game/game_room/LevelData.h"
#include "game/localization/LanguageController.h"
#include "game/player_state/AvatarsManager.h"
#include "game/player_state/Globals.h"
#include "game/player_state/UserPreferences.h"
#include "game/server_client/HttpNetworkManager.h"
#include "game/server_client/NetworkProblemPanels.h"
#include "game/ui_animation/ImageLotteryAnimation.h"

namespace velmora {
namespace {

// The network-problems panel over the scene's panels (the no-internet one when the
// device has no network).
void ShowProblemsPanel(Node& from, std::function<void()> continuation) {
    Node* parent = InterfaceFactory::Shared().panelsParent.Get();
    // Without a shared panels parent, the topmost ancestor of `from` takes the panel, so it does
    // not hang inside the creator.
    if (!parent) {
        parent = &from;
        while (parent->parent())
            parent = parent->parent();
    }
    NetworkProblemPanels::Show(*parent, std::move(continuation));
}

constexpr float kSpotSize = 150;
constexpr float kSpotGap = 20;
constexpr int kSortingOrder = 40;

// Any number other than FEMALE's counts as MALE, so an unexpected value from the server still
// gives a usable gender.
GENDER GenderOf(std::int32_t v) {
    return v == static_cast<std::int32_t>(GENDER::FEMALE) ? GENDER::FEMALE : GENDER::MALE;
}

std::string PictureOf(const NetworkUser& user) {
    static const AvatarsManager avatars;
    return avatars.GetAvatar(GenderOf(user.gender), user.avatar).sprite;
}

bool Failed(const HttpResponse& r) {
    return r.IsError() || r.GetDataError().result < 0;
}

void Queue(HttpRequestType type, std::string body, INetworkReciver* receiver) {
    if (HttpNetworkManager* manager = HttpNetworkManager::Instance())
        manager->HttpRequest(velmora::HttpRequest(type, std::move(body), receiver));
}

}  // namespace

// ---------------------------------------------------------------------------------
// A spot

UI_FastGamePlayerSpot* UI_FastGamePlayerSpot::Build(Node& parent, std::string name) {
    Node* spot = parent.AddChild(std::move(name));
    spot->rect().sizeDelta = {kSpotSize, kSpotSize + 50};
    auto* view = spot->AddComponent<UI_FastGamePlayerSpot>();

    Node* frame = spot->AddChild("Frame");
    frame->rect().SetPlaced({0.5f, 1}, {0, -kSpotSize / 2}, {kSpotSize, kSpotSize});
    frame->AddComponent<Image>()->picture = "Panel/wait_background";
    Node* reel = frame->AddChild("Lottery");
    reel->rect().SetPlaced({0.5f, 0.5f}, {0, 0}, {kSpotSize - 20, kSpotSize - 20});
    reel->AddComponent<RectMask>();
    auto* lottery = reel->AddComponent<ImageLotteryAnimation>();
    lottery->size = {kSpotSize - 20, kSpotSize - 20};
    lottery->speed = 600;
    // Brakes to a tenth of its speed, not to nothing: the last stretch takes a moment,
    // not ages.
    lottery->slowingMultiplier = 0.9f;
    view->avatarsLottery = reel->AddComponent<AvatarsLottery>();

    Node* plate = spot->AddChild("NamePlate");
    plate->rect().SetPlaced({0.5f, 0}, {0, 20}, {kSpotSize + 10, 40});
    view->namedFrameCanvasGroup = plate->AddComponent<CanvasGroup>();
    view->namedFrameCanvasGroup->alpha = 0;
    Node* label = plate->AddChild("Name");
    label->rect().SetStretch();
    view->nameText = label->AddComponent<Text>();
    view->nameText->fontSize = 22;
    view->nameText->bold = true;
    view->nameText->alignment = TextAnchor::MiddleCenter;
    view->nameText->raycastTarget = false;
    return view;
}

// For a user already in the room at the first answer: picture and name appear at once, and IsSet
// keeps UpdateSpots from touching the spot later.
void UI_FastGamePlayerSpot::Initialize(const std::string& picture, const std::string& name) {
    if (IsInitialized)
        return;
    if (nameText)
        nameText->text = name;
    if (namedFrameCanvasGroup)
        namedFrameCanvasGroup->alpha = 1;
    if (avatarsLottery)
        avatarsLottery->Set(picture);
    IsInitialized = IsSet = true;
}

// For a seat still free: the reel spins and IsSet stays false, which is how UpdateSpots knows that
// a user may still be put here.
void UI_FastGamePlayerSpot::Initialize() {
    if (IsInitialized)
        return;
    if (avatarsLottery)
        avatarsLottery->Play();
    IsInitialized = true;
}

// Ends the spin on the picture of a user who has just come. IsSet changes at once and not when the
// reel stops, so the next poll does not start the ending again.
void UI_FastGamePlayerSpot::SetAvatar(const std::string& picture, const std::string& name) {
    if (nameText)
        nameText->text = name;
    if (namedFrameCanvasGroup)
        Tweens::Fade(namedFrameCanvasGroup, 1, FastGameCreator::kFadeSeconds);
    if (avatarsLottery)
        avatarsLottery->Finish(picture);
    IsSet = true;
}

// Needed before a spot can serve another game, as both Initialize methods return early while
// IsInitialized is true.
void UI_FastGamePlayerSpot::Reset() {
    IsInitialized = IsSet = false;
    if (nameText)
        nameText->text.clear();
    if (namedFrameCanvasGroup)
        namedFrameCanvasGroup->alpha = 0;
    if (avatarsLottery)
        avatarsLottery->Reset();
}

// ---------------------------------------------------------------------------------
// The panel

FastGameCreator* FastGameCreator::Build(Node& parent) {
    Node* root = parent.AddChild(kNodeName);
    root->rect().SetStretch();
    auto* creator = root->AddComponent<FastGameCreator>();
    creator->canvas = root->AddComponent<Canvas>();
    creator->canvas->sortingOrder = kSortingOrder;
    root->AddComponent<GraphicRaycaster>();
    creator->canvasGroup = root->AddComponent<CanvasGroup>();
    creator->canvasGroup->alpha = 0;
    creator->canvasGroup->interactable = false;
    creator->canvasGroup->blocksRaycasts = false;

    Node* shade = root->AddChild("Background");
    shade->rect().SetStretch();
    shade->AddComponent<Image>()->picture = "Panel/background";

    Node* spots = root->AddChild("Spots");
    const float width = USERS_AMOUNT * kSpotSize + (USERS_AMOUNT - 1) * kSpotGap;
    spots->rect().SetPlaced({0.5f, 0.5f}, {0, 80}, {width, kSpotSize + 50});
    for (int i = 0; i < USERS_AMOUNT; ++i) {
        auto* spot = UI_FastGamePlayerSpot::Build(*spots, "Spot_" + std::to_string(i));
        // Centres lie at 75 + i * 170. With three spots, for example, they are 75, 245 and 415,
        // and the last spot ends at 490, which is the width from above: 3 * 150 + 2 * 20.
        spot->node()->rect().SetPlaced({0, 0.5f}, {kSpotSize / 2 + i * (kSpotSize + kSpotGap), 0},
                                       {kSpotSize, kSpotSize + 50});
        creator->playersSpots[static_cast<size_t>(i)] = spot;
    }

    Node* close = root->AddChild("CloseButton");
    close->rect().SetPlaced({0.5f, 0.5f}, {0, -170}, {96, 96});
    close->AddComponent<Image>()->picture = "Buttons/close";
    creator->closeClick_ =
        close->AddComponent<Button>()->onClick.Subscribe(Bind(creator, &FastGameCreator::Close));
    return creator;
}

// Only starts the search: the panel stays transparent until OnFirstAnswer fades it in. A second
// call before Hide is ignored, so one opening sends one search.
void FastGameCreator::Show() {
    if (IsVisible)
        return;
    IsVisible = true;
    if (canvas)
        canvas->SetEnabled(true);
    if (canvasGroup) {
        canvasGroup->interactable = false;
        canvasGroup->alpha = 0;
    }
    NetworkFindFastGame body;
    // Assigns just the NetworkJson part of the body; the fields of the search itself are filled
    // separately below.
    static_cast<NetworkJson&>(body) = CurrentEnvelope();
    if (UserPreferences* prefs = UserPreferences::Instance()) {
        body.name = prefs->playerData.playerName;
        body.gender = static_cast<std::int32_t>(prefs->playerData.playerGender);
        body.avatar = prefs->playerData.playerAvatar;
    }
    body.language = LanguageController::Instance().Language();
    Queue(HttpRequestType::FindGame, ToGeneralJson(body), this);
}

void FastGameCreator::Hide() {
    if (!IsVisible)
        return;
    IsVisible = false;
    CancelInvoke(kPollInvoke);
    if (!canvasGroup)
        return;
    canvasGroup->interactable = false;
    canvasGroup->blocksRaycasts = false;
    Tweens::StopAll(node());
    // The spots keep their pictures until the panel has faded out, so they are not seen going
    // empty.
    Tweens::Fade(canvasGroup, 0, kFadeSeconds).OnComplete(Bind(this, [this] {
        for (auto* spot : playersSpots)
            if (spot)
                spot->Reset();
    }));
}

// Serves the close button and the problems panel alike. Hide returns early on a hidden panel, but
// onClosed runs all the same.
void FastGameCreator::Close() {
    Hide();
    if (onClosed)
        onClosed();
}

void FastGameCreator::OnMessageReceived(const HttpResponse& response) {
    if (!IsVisible)
        return;  // closed while the answer was on its way
    if (response.requestType == HttpRequestType::FindGame)
        OnFirstAnswer(response);
    else if (response.requestType == HttpRequestType::GetRoomState)
        OnRoomAnswer(response);
}

void FastGameCreator::OnFirstAnswer(const HttpResponse& response) {
    std::optional<NetworkGameRoomData> room;
    if (!Failed(response))
        room = ReadRoomData(response.data);
    // A room id of zero or less counts as no room, even in an answer that reads well.
    if (!room || room->room_id <= 0) {
        ShowProblems();
        return;
    }
    data = std::move(room);
    roomID = data->room_id;
    SetupSpots();
    if (canvasGroup) {
        Tweens::StopAll(node());
        // Touches are caught as soon as the fade begins, while the close button reacts only when
        // it has ended.
        canvasGroup->blocksRaycasts = true;
        Tweens::Fade(canvasGroup, 1, kFadeSeconds).OnComplete(Bind(this, [this] {
            if (canvasGroup)
                canvasGroup->interactable = true;
        }));
    }
    CheckGameState();
}

void FastGameCreator::OnRoomAnswer(const HttpResponse& response) {
    std::optional<NetworkGameRoomData> room;
    if (!Failed(response))
        room = ReadRoomData(response.data);
    // The answer has to be about the room first given; another id is treated like a failure.
    if (!room || room->room_id != roomID) {
        ShowProblems();
        return;
    }
    data = std::move(room);
    CheckGameState();
}

// Spots go by position: user i of the list sits in spot i, and users beyond USERS_AMOUNT are not
// shown.
void FastGameCreator::SetupSpots() {
    for (int i = 0; i < USERS_AMOUNT; ++i) {
        UI_FastGamePlayerSpot* spot = playersSpots[static_cast<size_t>(i)];
        if (!spot)
            continue;
        if (i < static_cast<int>(data->users.size())) {
            const NetworkUser& user = data->users[static_cast<size_t>(i)];
            spot->Initialize(PictureOf(user), user.name);
        } else {
            spot->Initialize();
        }
    }
}

// Fills newly taken spots and leaves set ones alone. If the first answer had one user and the next
// has two, spot 0 is skipped and spot 1 gets SetAvatar. A set spot keeps its picture even if the
// list gets shorter.
void FastGameCreator::UpdateSpots() {
    for (size_t i = 0; i < data->users.size() && i < playersSpots.size(); ++i) {
        UI_FastGamePlayerSpot* spot = playersSpots[i];
        if (spot && !spot->IsSet)
            spot->SetAvatar(PictureOf(data->users[i]), data->users[i].name);
    }
}

void FastGameCreator::CheckGameState() {
    UpdateSpots();
    if (data->start > 0) {
        if (Globals* globals = Globals::Instance())
            globals->levelData = std::make_shared<FastGameLevelData>(*data);
        // No further poll is set on this path, so polling ends here. The wait of one interval
        // gives reels that were just told to finish some time to slow down.
        Invoke(kLoadInvoke, UPDATE_INTERVAL, Bind(this, &FastGameCreator::MoveToGameRoom));
        return;
    }
    Invoke(kPollInvoke, UPDATE_INTERVAL, Bind(this, &FastGameCreator::RequestRoom));
}

void FastGameCreator::RequestRoom() {
    NetworkGetRoomData body;
    static_cast<NetworkJson&>(body) = CurrentEnvelope();
    body.room_id = roomID;
    Queue(HttpRequestType::GetRoomState, ToGeneralJson(body), this);
}

void FastGameCreator::MoveToGameRoom() {
    // Lets the scene be loaded once only, whether through loadScene or through World.
    if (isLoadingLevel)
        return;
    isLoadingLevel = true;
    if (loadScene) {
        loadScene(kGameRoomScene);
        return;
    }
    if (World* world = World::Current())
        world->LoadScene(kGameRoomScene);
}

// Sets no new poll, so nothing more is asked of the server while the problems panel is up.
void FastGameCreator::ShowProblems() {
    Log::Warning("Fast game: the server did not answer or gave no room");
    ShowProblemsPanel(*node(), Bind(this, &FastGameCreator::Close));
}

}  // namespace velmora
