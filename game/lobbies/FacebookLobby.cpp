/*
 * Builds the friends lobby from code and keeps its list of games in step with the server while it
 * is open. Show starts the cycle by sending the social id; a good answer to that asks for the
 * games, and each list that reads updates the panels and sets a timer for the next request.
 * Answers come in through a Listing object that lives for one opening, and a failed or unreadable
 * one ends the cycle with the problems panel. Changes to the set of panels end in LayOut, which
 * places everything from spawnedPanels, isVisible and listed_.
 */
#include "game/lobbies/FacebookLobby.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Bind.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ScrollRect.h"
#include "game/lobbies/FacebookGameCreator.h"
#include "game/lobbies/FriendsGamesMessages.h"
#include "game/lobbies/FriendsPanels.h"
#include "game/lobbies/LobbyWidgets.h"
#include "game/lobbies/UI_AddFriendRow.h"
#include "game/lobbies/UI_PopupWindow.h"
#include "game/localization/LanguageController.h"
#include "game/server_client/HttpNetworkManager.h"
#include "game/server_client/NetworkProblemPanels.h"
#include "game/server_client/ProgressSync.h"
#include "game/social/FacebookController.h"

namespace velmora {
namespace {

using namespace LobbyWidgets;

constexpr int kSortingOrder = 20;
constexpr Vec2 kListSize{620, 500};
constexpr float kListY = -190;
constexpr float kRowHeight = 460;  // what the add-friend row takes above the list
// Lists 4, 8, 12 and so on also refresh the friend requests. With at least 1.5 s between lists,
// that is 6 s or more from one refresh to the next.
constexpr int kRequestsEveryLists = 4;

// A request can fail in two ways: in the transfer itself, or by a negative result in an answer
// that did arrive.
bool Failed(const HttpResponse& response) {
    return response.IsError() || response.GetDataError().result < 0;
}

// Awake finds the children by the names given here, so the two must change together. The lobby
// component is added last, when those children exist.
Node* BuildLobby(Node& parent) {
    const LanguageController& lang = LanguageController::Instance();
    Node* root = AddPanelRoot(parent, FacebookLobby::kTemplate, kSortingOrder);
    Node* card = root->AddChild("Panel");
    card->rect().SetPlaced({0.5f, 0.5f}, {0, 0}, {680, 1240});
    card->AddComponent<Image>()->picture = "Lobbies/card";
    AddText(*card, "Title", lang.GetString("friends_lobby_title"), 46, {0, 560}, {520, 70});
    AddButton(*card, "CloseButton", "Buttons/close", "", {300, 580}, {72, 72});

    UI_AddFriendRow::RegisterTemplates();
    if (Node* row = Templates::Create(UI_AddFriendRow::kTemplate, *card)) {
        row->SetName("AddFriend");
        row->rect().anchoredPosition = {0, 300};
    }

    Node* list = card->AddChild("Games");
    list->rect().SetPlaced({0.5f, 0.5f}, {0, kListY}, kListSize);
    auto* scroll = list->AddComponent<ScrollRect>();
    scroll->horizontal = false;
    Node* content = list->AddChild("Content");
    content->rect().SetPlaced({0.5f, 1.f}, {0, 0}, kListSize);
    content->rect().pivot = {0.5f, 1.f};
    scroll->content.Reset(content);
    scroll->viewport.Reset(list);
    AddText(*card, "Empty", lang.GetStringWithNewLines("friends_no_games"), 30, {0, kListY},
            {560, 120});

    AddButton(*card, "CreateButton", "Lobbies/button_gold", lang.GetString("friends_new_game"),
              {0, -535}, {360, 112}, 36);
    root->AddComponent<FacebookLobby>();
    return root;
}

}  // namespace

// Forwards the answers of one opening of the lobby; see listing_.
class FacebookLobby::Listing : public INetworkReciver {
  public:
    explicit Listing(FacebookLobby& lobby) : lobby_(lobby) {}
    void OnMessageReceived(const HttpResponse& response) override { lobby_.OnAnswer(response); }

  private:
    FacebookLobby& lobby_;
};

void FacebookLobby::RegisterTemplates() {
    if (!Templates::Has(kTemplate))
        Templates::Register(kTemplate, [](Node& parent) { return BuildLobby(parent); });
    UI_FacebookGamePanel::RegisterTemplates();
    UI_PopupWindow::RegisterTemplates();
}

void FacebookLobby::Awake() {
    ConnectFade({0.4f, Ease::Linear, TouchGate::Interactable, true});
    panelsHolder = node()->FindDeep("Content");
    emptyText_ = node()->FindDeep("Empty");
    if (Node* row = node()->FindDeep("AddFriend"))
        addFriendRow = row->GetComponent<UI_AddFriendRow>();
    if (Node* close = node()->FindDeep("CloseButton"))
        if (auto* b = close->GetComponent<Button>())
            Listen(b->onClick, [this] { ClosePanel(); });
    if (Node* create = node()->FindDeep("CreateButton"))
        if (auto* b = create->GetComponent<Button>())
            Listen(b->onClick, [this] { CreateFacebookGame(); });
    StartHidden();
    LayOut();
}

void FacebookLobby::OnDestroy() {
    listing_.reset();
}

void FacebookLobby::Show() {
    isVisible = true;
    listed_ = false;
    lists_ = 0;
    FadeShow();
    // A new opening: whatever the last one still waits for goes nowhere.
    listing_ = std::make_unique<Listing>(*this);
    auto* net = HttpNetworkManager::Instance();
    if (!net)
        return;
    std::string id;
    if (auto* controller = FacebookController::Instance())
        id = controller->FacebookUserID();
    // The games are not asked for here: OnAnswer does that once the server has accepted the id,
    // which is sent even when it is empty.
    net->HttpRequest(UserServiceRequests::SetFacebookId(listing_.get(), id));
    if (addFriendRow && addFriendRow->node()->activeSelf())
        addFriendRow->RefreshRequests();
}

void FacebookLobby::Hide() {
    HideThen({});
}

// Hides the lobby and sees that `hidden` runs: FadeHide takes it when a fade starts, and otherwise
// it is run here at the end.
void FacebookLobby::HideThen(std::function<void()> hidden) {
    // Cleared first, since OnAnswer, RequestGames, ClosePanel and CreateFacebookGame do nothing
    // while it is false.
    isVisible = false;
    const bool fading = FadeHide(hidden);
    for (auto* panel : spawnedPanels)
        Destroy(panel->node());
    spawnedPanels.clear();
    CancelInvoke(kRefreshInvoke);
    listing_.reset();
    LayOut();
    if (!fading && hidden)
        hidden();
}

// The check keeps a second tap during the fade from running onClosed again. onClosed does not wait
// for the fade; only the removal of the node does.
void FacebookLobby::ClosePanel() {
    if (!isVisible)
        return;
    // Closed for good: the menu opens a fresh lobby next time.
    HideThen(Bind(this, [this] { Destroy(node()); }));
    if (onClosed)
        onClosed();
}

void FacebookLobby::CreateFacebookGame() {
    if (!isVisible)
        return;
    OpenFacebookGameCreator(*node()->parent());
}

// Takes only the panel away and tells the server nothing, so a later list that still holds the
// room brings a new panel.
void FacebookLobby::RemoveRoom(UI_FacebookGamePanel& panel) {
    std::erase(spawnedPanels, &panel);
    Destroy(panel.node());
    LayOut();
}

void FacebookLobby::OnAnswer(const HttpResponse& response) {
    if (!isVisible)
        return;
    switch (response.requestType) {
        case HttpRequestType::SetFacebookId:
            if (Failed(response))
                return ShowProblems();
            RequestGames();
            return;
        case HttpRequestType::GetWithFriendsGames: {
            if (Failed(response))
                return ShowProblems();
            auto rooms = ReadFriendsGamesList(response.data);
            // An unreadable list counts as a failure; an empty one is a good answer and leads to
            // the empty text.
            if (!rooms) {
                Log::Warning("Friends lobby: the games list does not read");
                return ShowProblems();
            }
            // Set before UpdateView, whose LayOut reads it to decide on the empty text.
            listed_ = true;
            UpdateView(*rooms);
            // Friend requests that came while the lobby is open show up too, though
            // less often than the games.
            if (addFriendRow && addFriendRow->node()->activeInHierarchy() &&
                ++lists_ % kRequestsEveryLists == 0)
                addFriendRow->RefreshRequests();
            // Set only after an answer has been handled, so a slow server delays the next request
            // instead of letting several pile up.
            Invoke(kRefreshInvoke, UPDATE_LIST_DELAY, Bind(this, &FacebookLobby::RequestGames));
            return;
        }
        default:
            return;
    }
}

void FacebookLobby::RequestGames() {
    auto* net = HttpNetworkManager::Instance();
    if (!isVisible || !listing_ || !net)
        return;
    net->HttpRequest(FriendsGameRequests::GetWithFriendsGames(listing_.get()));
}

void FacebookLobby::ShowProblems() {
    // Hosted by the parent where there is one, so that closing the lobby does not take the
    // problems panel with it.
    Node* host = node()->parent() ? node()->parent() : node();
    NetworkProblemPanels::Show(*host, Bind(this, &FacebookLobby::ClosePanel));
}

void FacebookLobby::UpdateView(const std::vector<NetworkGameRoomData>& rooms) {
    auto roomOf = [&](int id) -> const NetworkGameRoomData* {
        for (const auto& room : rooms)
            if (room.room_id == id)
                return &room;
        return nullptr;
    };
    // Goes backwards so that erasing moves only entries already seen. With panels 7, 8, 9 and a
    // list of 7 and 9, index 2 is updated, index 1 erased and index 0 updated.
    for (size_t i = spawnedPanels.size(); i-- > 0;) {
        UI_FacebookGamePanel* panel = spawnedPanels[i];
        if (const NetworkGameRoomData* room = roomOf(panel->data.room_id)) {
            panel->Setup(*room);
        } else {
            spawnedPanels.erase(spawnedPanels.begin() + static_cast<std::ptrdiff_t>(i));
            Destroy(panel->node());
        }
    }
    for (const auto& room : rooms) {
        const bool shown = std::any_of(spawnedPanels.begin(), spawnedPanels.end(),
                                       [&](auto* p) { return p->data.room_id == room.room_id; });
        if (shown || !panelsHolder)
            continue;
        Node* made = Templates::Create(UI_FacebookGamePanel::kTemplate, *panelsHolder);
        auto* panel = made ? made->GetComponent<UI_FacebookGamePanel>() : nullptr;
        // A room whose panel could not be made stays out of spawnedPanels, so the next list tries
        // it again.
        if (!panel)
            continue;
        made->SetName("Game_" + std::to_string(room.room_id));
        panel->OnTimeOver = Bind(this, &FacebookLobby::OnTimeOver);
        panel->Setup(room);
        spawnedPanels.push_back(panel);
    }
    LayOut();
}

void FacebookLobby::OnTimeOver(UI_FacebookGamePanel& panel) {
    OpenTimeOutPopup(*node());
    RemoveRoom(panel);
}

void FacebookLobby::LayOut() {
    // Without the add-friend row (the social network keeps the friends) the list
    // takes its place too.
    const bool row = addFriendRow && addFriendRow->node()->activeSelf();
    // With the row, the list is 500 high at -190 and spans 60 to -440; without it, it is 960 high
    // at 40 and spans 520 to -440. The bottom edge stays put and only the top moves.
    const float listHeight = row ? kListSize.y : kListSize.y + kRowHeight;
    const float listY = row ? kListY : kListY + kRowHeight / 2;
    if (Node* list = panelsHolder ? panelsHolder->parent() : nullptr) {
        list->rect().anchoredPosition.y = listY;
        list->rect().sizeDelta.y = listHeight;
    }
    if (emptyText_)
        emptyText_->rect().anchoredPosition.y = listY;
    float y = -8;
    for (auto* panel : spawnedPanels) {
        RectTransform& r = panel->node()->rect();
        r.anchorMin = r.anchorMax = {0.5f, 1.f};
        r.pivot = {0.5f, 1.f};
        r.anchoredPosition = {0, y};
        y -= kPanelHeight;
    }
    // The content is never shorter than the list. In a list 500 high, two panels end at 348 and
    // leave it at 500, while three end at 518 and make it scroll.
    if (panelsHolder)
        panelsHolder->rect().sizeDelta.y = std::max(listHeight, -y);
    if (emptyText_)
        emptyText_->SetActive(isVisible && listed_ && spawnedPanels.empty());
}

FacebookLobby* OpenFacebookLobby(Node& parent) {
    FacebookLobby::RegisterTemplates();
    // A lobby closed before stays under the menu, hidden: it opens again.
    Node* panel = parent.Find(FacebookLobby::kTemplate);
    // A node already marked for destruction must not be shown again, so a new lobby is made in its
    // place.
    if (panel && (panel->destroyPending() || !panel->GetComponent<FacebookLobby>()))
        panel = nullptr;
    if (!panel)
        panel = Templates::Create(FacebookLobby::kTemplate, parent);
    auto* lobby = panel ? panel->GetComponent<FacebookLobby>() : nullptr;
    if (lobby)
        lobby->Show();
    return lobby;
}

}  // namespace velmora
