/*
 * Builds and runs the panel where the player picks one to three friends and asks the server for a
 * game room with them. OpenFacebookGameCreator registers the two templates and creates the panel;
 * Start fills the list now or when the friends arrive. Picks come in through Events::Base, change
 * selectedFriends and decide which of two create buttons shows. CreateFacebookGame sends the
 * request, and OnMessageReceived either loads the room scene or reports the problem and closes.
 * From the request on, waiting_ keeps the panel from closing or sending again.
 */
#include "game/lobbies/FacebookGameCreator.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Bind.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ScrollRect.h"
#include "game/common/Events.h"
#include "game/game_room/LevelData.h"
#include "game/game_room_scene/GameRoomScene.h"
#include "game/lobbies/FriendsGamesMessages.h"
#include "game/lobbies/FriendsPanels.h"
#include "game/lobbies/LobbyWidgets.h"
#include "game/localization/LanguageController.h"
#include "game/player_state/Globals.h"
#include "game/server_client/HttpNetworkManager.h"
#include "game/server_client/NetworkProblemPanels.h"
#include "game/social/FacebookController.h"

namespace velmora {
namespace {

using namespace LobbyWidgets;

constexpr int kSortingOrder = 25;

// A round state button: an empty ring, a gold tick, a grey ring with a bar.
Node* AddStateButton(Node& parent) {
    Node* n = parent.AddChild("StateButton");
    n->rect().SetPlaced({0.5f, 0.5f}, {236, 0}, {72, 72});
    // The three pictures lie on the same spot at the same size, one for each state.
    for (auto [state, picture] : {std::pair{"Normal", "Lobbies/state_normal"},
                                  std::pair{"Selected", "Lobbies/state_selected"},
                                  std::pair{"Disabled", "Lobbies/state_disabled"}})
        AddImage(*n, state, picture, {0, 0}, {72, 72});
    n->AddComponent<UI_StateButton>();
    return n;
}

Node* BuildFriendPanel(Node& parent) {
    Node* root = parent.AddChild(FacebookGameCreator::kFriendPanel);
    root->rect().SetPlaced({0.5f, 1.f}, {0, 0}, {560, 120});
    // Anchor and pivot are both at the top, so a row's y is the offset of its top edge from the
    // content's top; Fill relies on this.
    root->rect().pivot = {0.5f, 1.f};
    root->AddComponent<Image>()->picture = "Lobbies/row";
    root->AddComponent<Button>();
    Node* avatar = root->AddChild("Avatar");
    avatar->rect().SetPlaced({0.5f, 0.5f}, {-215, 0}, {100, 100});
    AddImage(*avatar, "Default", "Avatars/none", {0, 0}, {80, 80});
    AddImage(*avatar, "Photo", "", {0, 0}, {80, 80});
    AddImage(*avatar, "Frame", "GameRoom/frame_blue", {0, 0}, {100, 100});
    avatar->AddComponent<UI_FacebookAvatar>();
    AddText(*root, "Name", "", 34, {0, 0}, {300, 60}, TextAnchor::MiddleLeft,
            Color{0.16f, 0.09f, 0.35f, 1});
    AddStateButton(*root);
    root->AddComponent<UI_FriendPanel>();
    return root;
}

Node* BuildCreator(Node& parent) {
    const LanguageController& lang = LanguageController::Instance();
    Node* root = AddPanelRoot(parent, FacebookGameCreator::kTemplate, kSortingOrder);
    Node* card = root->AddChild("Panel");
    card->rect().SetPlaced({0.5f, 0.5f}, {0, 0}, {640, 900});
    card->AddComponent<Image>()->picture = "Lobbies/card";
    AddText(*card, "Title", lang.GetString("friends_creator_title"), 46, {0, 375}, {480, 70});
    AddText(*card, "Hint", lang.GetString("friends_pick_hint"), 26, {0, 318}, {560, 44});
    Node* list = card->AddChild("List");
    list->rect().SetPlaced({0.5f, 0.5f}, {0, 10}, {580, 560});
    auto* scroll = list->AddComponent<ScrollRect>();
    scroll->horizontal = false;
    Node* contentNode = list->AddChild("Content");
    contentNode->rect().SetPlaced({0.5f, 1.f}, {0, 0}, {580, 560});
    // With the pivot at the top, the height set in Fill grows downwards and the first row stays
    // where it is.
    contentNode->rect().pivot = {0.5f, 1.f};
    scroll->content.Reset(contentNode);
    // The list node is its own viewport, so content taller than its 560 units has to be scrolled.
    scroll->viewport.Reset(list);
    // Both create buttons share one place and size, and UpdateButtons shows one of them at a time.
    // The grey one is there to be seen and takes no clicks.
    AddButton(*card, "GrayCreateButton", "Lobbies/button_gray", lang.GetString("friends_create"),
              {0, -365}, {320, 112}, 38)
        ->GetComponent<Button>()
        ->interactable = false;
    AddButton(*card, "CreateButton", "Lobbies/button_gold", lang.GetString("friends_create"),
              {0, -365}, {320, 112}, 38);
    AddButton(*card, "CloseButton", "Buttons/close", "", {280, 410}, {72, 72});
    // Added once the tree is built, because Awake looks up the content and the buttons by name.
    // Renaming one of those nodes breaks its lookup without an error, as Awake skips what it does
    // not find.
    root->AddComponent<FacebookGameCreator>();
    return root;
}

}  // namespace

void FacebookGameCreator::RegisterTemplates() {
    // Asked first, because this runs each time the panel is opened and a template needs
    // registering only once.
    if (!Templates::Has(kTemplate))
        Templates::Register(kTemplate, [](Node& parent) { return BuildCreator(parent); });
    if (!Templates::Has(kFriendPanel))
        Templates::Register(kFriendPanel, [](Node& parent) { return BuildFriendPanel(parent); });
}

void FacebookGameCreator::Awake() {
    ConnectFade({0.4f, Ease::Linear, TouchGate::Interactable, false});
    content = node()->FindDeep("Content");
    creationButtons[0] = node()->FindDeep("CreateButton");
    creationButtons[1] = node()->FindDeep("GrayCreateButton");
    if (creationButtons[0])
        if (auto* b = creationButtons[0]->GetComponent<Button>())
            Listen(b->onClick, [this] { CreateFacebookGame(); });
    if (Node* close = node()->FindDeep("CloseButton"))
        if (auto* b = close->GetComponent<Button>())
            Listen(b->onClick, [this] { FadeOut(); });
    StartHidden();
    // Nothing is selected yet, so this starts the panel with the grey button.
    UpdateButtons();
}

void FacebookGameCreator::OnEnable() {
    selected_ = Events::Base::OnFriendSelected.Subscribe(
        Bind(this, &FacebookGameCreator::OnFriendSelected));
    deselected_ = Events::Base::OnFriendDeselected.Subscribe(
        Bind(this, &FacebookGameCreator::OnFriendDeselected));
}

void FacebookGameCreator::OnDisable() {
    selected_.Reset();
    deselected_.Reset();
    completed_.Reset();
}

void FacebookGameCreator::Start() {
    auto* controller = FacebookController::Instance();
    // The friends may have been downloaded before the panel opened. If not, the panel still fades
    // in, with an empty list until the event brings them.
    if (controller && controller->IsFriendsListDownloaded()) {
        Fill(controller->GetFriendsList());
    } else {
        completed_ = Events::Base::OnFacebookFriendsDownloadedCompleted.Subscribe(
            Bind(this, [this](const std::vector<FacebookUser>& friends) {
                // One delivery is enough, so the subscription ends with the first.
                completed_.Reset();
                Fill(friends);
            }));
    }
    FadeIn();
}

void FacebookGameCreator::FadeIn() {
    FadeShow();
}

void FacebookGameCreator::FadeOut() {
    // A running fade blocks closing, and so does a pending request, whose answer comes back to
    // this object.
    if (!FadeShown() || IsFading() || waiting_)
        return;
    // The node goes only when the fade has finished, so the panel is seen fading out.
    FadeHide(Bind(this, [this] { Destroy(node()); }));
}

void FacebookGameCreator::Fill(const std::vector<FacebookUser>& friends) {
    // Rows are made once; a second list would otherwise put its rows on top of the first.
    if (filled_ || !content)
        return;
    filled_ = true;
    int position = 0;
    for (const auto& user : friends) {
        Node* panel = Templates::Create(kFriendPanel, *content);
        // position has not moved on yet, so a row that could not be created leaves no gap.
        if (!panel)
            continue;
        panel->SetName("Friend_" + std::to_string(position + 1));
        // The first row starts 4 units below the content's top, and each further one lies
        // kRowHeight lower.
        panel->rect().anchoredPosition = {0, -kRowHeight * static_cast<float>(position) - 4};
        auto* friendPanel = panel->GetComponent<UI_FriendPanel>();
        friendPanel->Setup(user, position);
        friendsPanels.push_back(friendPanel);
        ++position;
    }
    // No less than the list's own 560 units, so a short list still fills the viewport.
    content->rect().sizeDelta.y = std::max(560.f, kRowHeight * static_cast<float>(position));
}

void FacebookGameCreator::OnFriendSelected(const FacebookUser& user) {
    // Friends are matched by userId, so one selected twice is kept once. The amount is announced
    // even when it did not change.
    auto same = [&](const FacebookUser& u) { return u.userId == user.userId; };
    if (std::none_of(selectedFriends.begin(), selectedFriends.end(), same))
        selectedFriends.push_back(user);
    Events::Base::OnSelectedFriendsAmountChanged.Invoke(static_cast<int>(selectedFriends.size()));
    UpdateButtons();
}

void FacebookGameCreator::OnFriendDeselected(const FacebookUser& user) {
    std::erase_if(selectedFriends, [&](const FacebookUser& u) { return u.userId == user.userId; });
    // Sent after the removal, so listeners get the new amount.
    Events::Base::OnSelectedFriendsAmountChanged.Invoke(static_cast<int>(selectedFriends.size()));
    UpdateButtons();
}

void FacebookGameCreator::UpdateButtons() {
    const size_t n = selectedFriends.size();
    // Selecting a fourth friend is not refused; it brings the grey button back until one is
    // deselected.
    const bool can = n >= 1 && n <= 3;
    if (creationButtons[0])
        creationButtons[0]->SetActive(can);
    if (creationButtons[1])
        creationButtons[1]->SetActive(!can);
}

std::vector<std::string> FacebookGameCreator::GameUsers() const {
    std::vector<std::string> ids;
    // The player's own id goes first, then the friends in the order they were picked: three
    // friends make four ids.
    if (auto* controller = FacebookController::Instance())
        ids.push_back(controller->FacebookUserID());
    for (const auto& f : selectedFriends)
        ids.push_back(f.userId);
    return ids;
}

void FacebookGameCreator::CreateFacebookGame() {
    // Repeats the limits of UpdateButtons, so the request cannot go out with a wrong number of
    // friends, and stops a second one while the first is pending.
    if (selectedFriends.empty() || selectedFriends.size() > 3 || waiting_)
        return;
    auto* net = HttpNetworkManager::Instance();
    // Leaves before waiting_ is set, so the panel stays usable when there is no network manager.
    if (!net)
        return;
    // Set before the request goes out, so an answer always finds the panel in its waiting state.
    waiting_ = true;
    canvasGroup->interactable = false;
    net->HttpRequest(FriendsGameRequests::CreateFacebookGame(this, GameUsers()));
}

void FacebookGameCreator::OnMessageReceived(const HttpResponse& response) {
    if (response.requestType != HttpRequestType::CreateFacebookGame)
        return;
    std::optional<NetworkGameRoomData> room;
    // The room is read only from an answer without an error and with a result of 0 or more;
    // otherwise room stays empty and takes the failure path below.
    if (!response.IsError() && response.GetDataError().result >= 0)
        room = ReadFriendsRoom(response.data);
    if (!room || room->room_id <= 0) {
        Log::Warning("Friends game: the server made no room");
        // Shown on the parent, because this panel is destroyed after the callback and would take a
        // child with it.
        NetworkProblemPanels::Show(*node()->parent(), Bind(this, [this] {
            waiting_ = false;
            FadeHide(Bind(this, [this] { Destroy(node()); }));
        }));
        return;
    }
    // Stored before the scene is loaded, because the room takes its level data from Globals.
    // waiting_ stays set, so the panel cannot be used again during the change.
    if (auto* globals = Globals::Instance())
        globals->levelData = std::make_shared<FacebookGameLevelData>(std::move(*room));
    GameRoomSceneController::LoadScene(GameRoomScene::kSceneName);
}

FacebookGameCreator* OpenFacebookGameCreator(Node& parent) {
    FacebookGameCreator::RegisterTemplates();
    Node* panel = Templates::Create(FacebookGameCreator::kTemplate, parent);
    // Null when the template could not be created, so callers must check the result.
    return panel ? panel->GetComponent<FacebookGameCreator>() : nullptr;
}

}  // namespace velmora
