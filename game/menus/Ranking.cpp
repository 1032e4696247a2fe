/*
 * Shows a fading panel with players ranked by money. Opening it queues two requests: the list
 * answer only fills rankingList, and the position answer then marks or appends the player's own
 * row and builds the row nodes. Each row comes from a registered template and is filled by Setup,
 * and LateUpdate switches rows on and off as the list scrolls. ClosePanel is the one way out,
 * fading the panel before destroying it.
 */
#include "game/menus/Ranking.h"

#include <algorithm>

#include "engine/scene/Templates.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "game/localization/LanguageController.h"
#include "game/localization/StringFormatter.h"
#include "game/menus/MenuWidgets.h"
#include "game/menus/ProfileView.h"
#include "game/player_state/AvatarsManager.h"
#include "game/player_state/UserPreferences.h"
#include "game/server_client/HttpNetworkManager.h"
#include "game/server_client/NetworkProblemPanels.h"
#include "game/server_client/ProgressSync.h"

namespace velmora {
namespace {

constexpr float kRowWidth = 620;
constexpr float kListHeight = 860;

// Null when the path leads nowhere or the node there lacks the component, so callers test the
// result.
template <typename T>
T* ChildComponent(const Node& parent, std::string_view path) {
    Node* n = parent.Find(path);
    return n ? n->GetComponent<T>() : nullptr;
}

const AvatarsManager& Avatars() {
    static const AvatarsManager avatars;
    return avatars;
}

// Lays the row out from its left edge at -310: place at -260, avatar at -160, name at 0, money at
// 217. DefineConnections looks the children up by these names, so the two change together, and the
// component goes on last, when the children exist.
Node* BuildRow(Node& parent) {
    using namespace MenuWidgets;
    Node* row = parent.AddChild(UI_RankingPlayer::kTemplate);
    row->rect().anchorMin = {0.5f, 1};
    row->rect().anchorMax = {0.5f, 1};
    row->rect().pivot = {0.5f, 1};
    row->rect().sizeDelta = {kRowWidth, UI_RankingPlayer::kHeight};
    auto* background = row->AddComponent<Image>();
    background->raycastTarget = false;

    const float left = -kRowWidth / 2;
    for (int i = 0; i < 3; ++i) {
        Image* medal = Picture(*row, "Place_" + std::to_string(i + 1),
                               "Ranking/medal_" + std::to_string(i + 1), {left + 50, 0}, {64, 64});
        medal->node()->SetActive(false);
    }
    Text* place = Label(*row, "Place", "", 30, {left + 50, 0}, {88, 60}, true);
    place->color = Color{1, 1, 1, 0.85f};
    place->node()->SetActive(false);  // until a place is known
    Picture(*row, "Avatar", "", {left + 150, 0}, {76, 76});
    Picture(*row, "DefaultFrame", "GameRoom/frame_violet", {left + 150, 0}, {86, 86});
    Picture(*row, "LocalFrame", "GameRoom/frame_yellow", {left + 150, 0}, {86, 86})
        ->node()
        ->SetActive(false);
    Text* name = Label(*row, "Name", "", 30, {left + 310, 0}, {220, 60}, true);
    name->alignment = TextAnchor::MiddleLeft;
    Text* money = Label(*row, "Money", "", 28, {left + 527, 0}, {170, 60}, true);
    money->alignment = TextAnchor::MiddleRight;
    money->color = kGold;
    row->AddComponent<UI_RankingPlayer>();
    return row;
}

}  // namespace

// ---------------------------------------------------------------------------------
// RankingRows

namespace RankingRows {

// Places come from the order of the reply, index 0 becoming place 1, and entries past kMaxRows are
// dropped.
std::vector<RankingUserData> FromList(std::string_view reply) {
    std::vector<RankingUserData> rows;
    auto list = FromPlainJson<NetworkRankingList>(reply);
    if (!list)
        return rows;
    const int count = std::min<int>(static_cast<int>(list->scores.size()), kMaxRows);
    for (int i = 0; i < count; ++i)
        rows.push_back({i + 1, list->scores[i], false});
    return rows;
}

void MarkPlayer(std::vector<RankingUserData>& rows, std::optional<int> pos,
                const PlayerData& player) {
    // With 100 rows, pos 4 marks the row of place 5, while pos 250 lies outside the list and
    // appends a 101st row with place 251.
    if (pos && *pos >= 0 && *pos < static_cast<int>(rows.size())) {
        rows[*pos].isLocal = true;
        return;
    }
    RankingUserData own;
    // The upper bound keeps the + 1 from overflowing; an unknown, negative or INT32_MAX position
    // gives 0, which Setup takes as no place.
    own.place = pos && *pos >= 0 && *pos < INT32_MAX ? *pos + 1 : 0;
    own.user.name = player.playerName;
    own.user.score = player.money;
    own.user.gender = static_cast<std::int32_t>(player.playerGender);
    own.user.avatar = player.playerAvatar;
    own.isLocal = true;
    rows.push_back(own);
}

}  // namespace RankingRows

// ---------------------------------------------------------------------------------
// UI_RankingPlayer

void UI_RankingPlayer::Awake() {
    DefineConnections();
    currency = LanguageController::Instance().GetStringWithNewLinesAndSpaces(currencySection);
}

// Called from both Awake and Setup, so the references are ready whichever runs first. The flag
// makes the lookups happen once, which means the children must exist by the first call.
void UI_RankingPlayer::DefineConnections() {
    if (connected_)
        return;
    connected_ = true;
    background = node()->GetComponent<Image>();
    avatarImage = ChildComponent<Image>(*node(), "Avatar");
    for (int i = 0; i < 3; ++i)
        placesImages[i] = ChildComponent<Image>(*node(), "Place_" + std::to_string(i + 1));
    placeText = ChildComponent<Text>(*node(), "Place");
    nameText = ChildComponent<Text>(*node(), "Name");
    moneyAmountText = ChildComponent<Text>(*node(), "Money");
    defaultAvatarFrame = ChildComponent<Image>(*node(), "DefaultFrame");
    localAvatarFrame = ChildComponent<Image>(*node(), "LocalFrame");
}

std::string UI_RankingPlayer::FormatMoney(std::int32_t score, std::string_view currency) {
    return StringFormatter::FormatWithThousandSpace(std::max(score, 0), "", currency);
}

void UI_RankingPlayer::Setup(int place, const NetworkRankingUser& user, bool isLocal) {
    DefineConnections();
    const GENDER gender =
        user.gender == static_cast<int>(GENDER::FEMALE) ? GENDER::FEMALE : GENDER::MALE;
    if (Image* image = avatarImage.Get())
        image->picture = Avatars().GetAvatar(gender, user.avatar).sprite;
    if (Image* frame = localAvatarFrame.Get())
        frame->node()->SetActive(isLocal);
    if (Image* frame = defaultAvatarFrame.Get())
        frame->node()->SetActive(!isLocal);

    // Places 1 to 3 show their medal and hide the number; from 4 on the medals are off and the
    // number shows. Place 0 skips the block, so both stay hidden as BuildRow left them.
    if (place >= 1) {
        for (int i = 0; i < 3; ++i)
            if (Image* medal = placesImages[i].Get())
                medal->node()->SetActive(place == i + 1);
        if (Text* text = placeText.Get()) {
            text->node()->SetActive(place > 3);
            text->text = std::to_string(place);
            MenuWidgets::FitText(*text, 30);
        }
    }

    if (Text* text = nameText.Get()) {
        // A row without a name still reads as somebody.
        text->text =
            user.name && !user.name->empty() ? *user.name : MenuWidgets::Tr("nick_default");
        MenuWidgets::FitText(*text, 30);
    }
    if (Text* text = moneyAmountText.Get()) {
        text->text = FormatMoney(user.score, currency);
        // Gold reads on the violet rows, not on the player's own orange one.
        text->color = isLocal ? Color::White() : MenuWidgets::kGold;
        MenuWidgets::FitText(*text, 28);
    }
    if (Image* image = background.Get()) {
        if (isLocal) {
            image->picture = localBackgroundSprite;
            image->color = Color::White();
        } else {
            image->picture.clear();
            // Stripes follow the place: 1 and 3 take oddColour, 2 and 4 evenColour.
            image->color = place % 2 == 1 ? oddColour : evenColour;
        }
    }
}

// ---------------------------------------------------------------------------------
// UI_Ranking

void UI_Ranking::Awake() {
    ConnectFade({kFadeTime, Ease::OutQuad, TouchGate::Interactable, false});
    canvasGroup->alpha = 0;
    canvasGroup->interactable = false;
    // References already set are kept; empty ones are looked up by the names used in
    // RegisterTemplates.
    if (!holder)
        holder = node()->Find("Card/List/Content");
    if (!spinneObject)
        spinneObject = node()->Find("Card/Spinner");
    if (!scrollRect)
        scrollRect = ChildComponent<ScrollRect>(*node(), "Card/List");
    if (auto* close = ChildComponent<Button>(*node(), "Card/CloseButton"))
        Listen(close->onClick, [this] { ClosePanel(); });
    if (Node* spinner = spinneObject.Get())
        Tweens::Rotate(spinner, -360, 1.2f).SetEase(Ease::Linear).SetLoops(-1);
    // In this order: the queue serves one at a time, so the list comes first.
    if (HttpNetworkManager* queue = HttpNetworkManager::Instance()) {
        queue->HttpRequest(UserServiceRequests::GetRanking(this));
        queue->HttpRequest(UserServiceRequests::GetRankingPosition(this));
    }
}

void UI_Ranking::Start() {
    FadeShow();
}

void UI_Ranking::OnMessageReceived(const HttpResponse& response) {
    // An answer that arrives during the fade-out is dropped, or it could build rows or open a
    // problem panel for a ranking about to be destroyed.
    if (isHiding)
        return;
    if (response.requestType == HttpRequestType::GetRanking)
        OnList(response);
    else if (response.requestType == HttpRequestType::GetRankingPosition)
        OnPosition(response);
}

// Only stores the rows; nothing is drawn until the position answer arrives. The assignment
// replaces the whole list, so it has to happen before MarkPlayer, or the player's mark would be
// lost.
void UI_Ranking::OnList(const HttpResponse& response) {
    if (response.IsError()) {
        listFailed_ = true;
        NetworkProblemPanels::Show(*node()->parent(), Bind(this, &UI_Ranking::ClosePanel));
        return;
    }
    rankingList = RankingRows::FromList(response.data);
}

void UI_Ranking::OnPosition(const HttpResponse& response) {
    if (listFailed_)
        return;  // the problems panel is up already, and closes the ranking
    if (response.IsError()) {
        NetworkProblemPanels::Show(*node()->parent(), Bind(this, &UI_Ranking::ClosePanel));
        return;
    }
    // Without preferences there is no player data to mark, and the list is shown as it came.
    if (UserPreferences* prefs = UserPreferences::Instance())
        RankingRows::MarkPlayer(rankingList, ReadRankingPosition(response.data), prefs->playerData);
    ShowRows();
}

// Places rows downward in steps of 102, the height of 96 plus a gap of 6: 0, -102, -204. A hundred
// rows make the content 10200 high.
void UI_Ranking::ShowRows() {
    Node* content = holder.Get();
    if (!content)
        return;
    float y = 0;
    for (const RankingUserData& row : rankingList) {
        Node* n = Templates::Create(UI_RankingPlayer::kTemplate, *content);
        if (!n)
            break;
        n->rect().anchoredPosition = {0, -y};
        if (auto* view = n->GetComponent<UI_RankingPlayer>())
            view->Setup(row.place, row.user, row.isLocal);
        y += UI_RankingPlayer::kHeight + 6;
    }
    // The content gets its full height before the scroll position is set below; the floor of 1
    // keeps an empty list from giving a zero height.
    content->rect().sizeDelta = {0, std::max(y, 1.f)};
    if (Node* spinner = spinneObject.Get())
        spinner->SetActive(false);
    if (ScrollRect* scroll = scrollRect.Get())
        scroll->SetVerticalNormalizedPosition(1);
    rowsShown_ = true;
}

void UI_Ranking::LateUpdate() {
    Node* content = holder.Get();
    ScrollRect* scroll = scrollRect.Get();
    if (!rowsShown_ || !content || !scroll)
        return;
    // A row is near when it touches the view grown by one row height at both ends, so it is
    // switched on shortly before it scrolls in. With a view from 0 to 860, a row at y 950 is on
    // and one at 960 is off.
    const Rect view = scroll->node()->WorldRect();
    const float margin = UI_RankingPlayer::kHeight;
    for (const auto& child : content->children()) {
        const Rect r = child->WorldRect();
        const bool near = r.y + r.height >= view.y - margin && r.y <= view.y + view.height + margin;
        if (child->activeSelf() != near)
            child->SetActive(near);
    }
}

// In the back stack while on screen, so a back press reaches the topmost panel.
void UI_Ranking::OnEnable() {
    if (BackManager* back = BackManager::Instance())
        back->RegisterObject(this);
}

void UI_Ranking::OnDisable() {
    if (BackManager* back = BackManager::Existing())
        back->UnregisterObject(this);
}

void UI_Ranking::OnBackAction() {
    ClosePanel();
}

// The close button, a back press and the problem panel can all end here; isHiding lets only the
// first call start the fade. The node is destroyed when the fade ends, since the fade needs its
// canvas group.
void UI_Ranking::ClosePanel() {
    if (isHiding)
        return;
    isHiding = true;
    canvasGroup->interactable = false;
    FadeTo(0, kFadeTime, [this] { Destroy(node()); });
}

// ---------------------------------------------------------------------------------
// The designs

namespace RankingPanel {

// May be called again: each template is registered only when its name is missing. The row's check
// comes first because the panel's returns early.
void RegisterTemplates() {
    if (!Templates::Has(UI_RankingPlayer::kTemplate))
        Templates::Register(UI_RankingPlayer::kTemplate,
                            [](Node& parent) { return BuildRow(parent); });
    if (Templates::Has(UI_Ranking::kTemplate))
        return;
    Templates::Register(UI_Ranking::kTemplate, [](Node& parent) {
        using namespace MenuWidgets;
        Node* root = PanelRoot(parent, UI_Ranking::kTemplate, 80);
        // Kept inactive while it is built and switched on as the last step, after the component is
        // added, because Awake finds the list content, spinner and close button by path.
        root->SetActive(false);
        Node* card = Card(*root, "Card", {0, 0}, {680, 1100});
        Label(*card, "Title", Tr("ranking_title"), 44, {0, 490}, {440, 80}, true);
        IconButton(*card, "CloseButton", "Buttons/close", {290, 500}, {72, 72});

        Node* list = card->AddChild("List");
        list->rect().SetPlaced({0.5f, 0.5f}, {0, -40}, {kRowWidth + 20, kListHeight});
        list->AddComponent<Image>()->color = Color{0, 0, 0, 0.15f};
        auto* scroll = list->AddComponent<ScrollRect>();
        scroll->horizontal = false;
        scroll->vertical = true;
        Node* content = list->AddChild("Content");
        // Anchored across the top edge with the pivot at the top, so the content grows downward
        // when ShowRows sets its height, matching the rows' negative offsets.
        content->rect().anchorMin = {0, 1};
        content->rect().anchorMax = {1, 1};
        content->rect().pivot = {0.5f, 1};
        content->rect().anchoredPosition = {0, 0};
        content->rect().sizeDelta = {0, 1};
        scroll->content = content;

        Image* spinner = Picture(*card, "Spinner", "Ranking/spinner", {0, -40}, {120, 120});
        spinner->raycastTarget = false;
        root->AddComponent<UI_Ranking>();
        root->SetActive(true);
        return root;
    });
}

UI_Ranking* OpenRanking(Node& parent) {
    RegisterTemplates();
    Node* panel = Templates::Create(UI_Ranking::kTemplate, parent);
    return panel ? panel->GetComponent<UI_Ranking>() : nullptr;
}

}  // namespace RankingPanel
}  // namespace velmora
