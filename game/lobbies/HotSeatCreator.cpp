/*
 * Builds and runs the panel on which several players gather on one device. The builders at the top
 * make the node tree, and the components then find their parts in it by name, so the names in both
 * places must agree. A spot that is taken or freed swaps an avatar with the creator's pool, flips
 * its face and raises HotSeatSpotStateChanged; the creator answers by recounting the spots,
 * switching its two start buttons and renumbering the names. Play turns the taken spots into level
 * data and loads the game room.
 */
#include "game/lobbies/HotSeatCreator.h"

#include <algorithm>

#include "engine/core/Random.h"
#include "engine/scene/Bind.h"
#include "engine/scene/Templates.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "game/common/Events.h"
#include "game/game_room/LevelData.h"
#include "game/game_room_scene/GameRoomScene.h"
#include "game/lobbies/LobbyWidgets.h"
#include "game/localization/LanguageController.h"
#include "game/player_state/Globals.h"

namespace velmora {
namespace {

using namespace LobbyWidgets;

constexpr int kSortingOrder = 20;
constexpr Vec2 kSpotSize{260, 260};

// A null node or one without a Button is passed over quietly, so callers can hand in the result of
// a lookup unchecked.
void ListenButton(Component* owner, Node* node, std::function<void()> fn) {
    if (!node)
        return;
    if (auto* button = node->GetComponent<Button>())
        owner->Listen(button->onClick, std::move(fn));
}

// Index 0 becomes "Spot_1": DefineConnections counts from 1 when it looks the spots up. The spot's
// component is added last so that the children its Awake searches for already exist.
Node* BuildSpot(Node& parent, int index, Vec2 pos) {
    Node* spot = parent.AddChild("Spot_" + std::to_string(index + 1));
    spot->rect().SetPlaced({0.5f, 0.5f}, pos, kSpotSize);
    spot->AddComponent<CanvasGroup>();

    Node* add = spot->AddChild("AddPlayer");
    add->rect().SetPlaced({0.5f, 0.5f}, {0, 20}, {180, 180});
    add->AddComponent<Image>()->picture = "Lobbies/add_player";
    add->AddComponent<Button>();

    Node* player = spot->AddChild("Player");
    player->rect().SetStretch();
    AddImage(*player, "Frame", "GameRoom/frame_blue", {0, 40}, {180, 180});
    AddImage(*player, "Avatar", "", {0, 40}, {150, 150});
    AddText(*player, "Name", "", 30, {0, -90}, {250, 50});
    Node* remove = player->AddChild("Remove");
    remove->rect().SetPlaced({0.5f, 0.5f}, {88, 118}, {64, 64});
    remove->AddComponent<Image>()->picture = "Buttons/close";
    remove->AddComponent<Button>();
    spot->AddComponent<UI_HotSeatPlayerSpot>();
    return spot;
}

Node* BuildCreator(Node& parent) {
    const LanguageController& lang = LanguageController::Instance();
    Node* root = AddPanelRoot(parent, HotSeatCreator::kTemplate, kSortingOrder);
    Node* card = root->AddChild("Panel");
    card->rect().SetPlaced({0.5f, 0.5f}, {0, 0}, {640, 900});
    card->AddComponent<Image>()->picture = "Lobbies/card";
    AddText(*card, "Title", lang.GetString("hot_seat_title"), 46, {0, 375}, {480, 70});
    AddText(*card, "Hint", lang.GetStringWithNewLines("hot_seat_hint"), 26, {0, 300}, {560, 80});
    Node* spots = card->AddChild("Spots");
    spots->rect().SetPlaced({0.5f, 0.5f}, {0, -20}, {560, 540});
    // Two columns and two rows. Boxes 260 wide centred at -140 and 140 cover -270 to -10 and 10 to
    // 270, which leaves a gap of 20; the rows centred at 130 and -130 cover 0 to 260 and -260 to
    // 0, so they meet.
    const Vec2 places[HotSeatCreator::kSpots] = {
        {-140, 130}, {140, 130}, {-140, -130}, {140, -130}};
    for (int i = 0; i < HotSeatCreator::kSpots; ++i)
        BuildSpot(*spots, i, places[i]);
    // The gray button has the same place and size as the gold one below, and UpdateState keeps one
    // of the two active. It is not interactable and gets no listener.
    AddButton(*card, "GrayButton", "Lobbies/button_gray", lang.GetString("hot_seat_play"),
              {0, -365}, {320, 112}, 38)
        ->GetComponent<Button>()
        ->interactable = false;
    AddButton(*card, "ConfirmButton", "Lobbies/button_gold", lang.GetString("hot_seat_play"),
              {0, -365}, {320, 112}, 38);
    AddButton(*card, "CloseButton", "Buttons/close", "", {280, 410}, {72, 72});
    root->AddComponent<HotSeatCreator>();
    return root;
}

}  // namespace

// ---------------------------------------------------------------------------------
// UI_HotSeatPlayerSpot

void UI_HotSeatPlayerSpot::Awake() {
    DefineConnections();
}

void UI_HotSeatPlayerSpot::DefineConnections() {
    addPlayerRect = node()->Find("AddPlayer");
    playerRect = node()->Find("Player");
    if (Node* n = node()->Find("Player/Avatar"))
        avatarImage = n->GetComponent<Image>();
    if (Node* n = node()->Find("Player/Name"))
        nameText = n->GetComponent<Text>();
    canvasGroup = node()->GetComponent<CanvasGroup>();
    ListenButton(this, addPlayerRect, [this] { Show(); });
    ListenButton(this, node()->Find("Player/Remove"), [this] { Remove(); });
}

// Puts the spot straight into its state without animation and without raising the event, so the
// caller has to run UpdateState afterwards. Running tweens are stopped first, or they would go on
// changing the scales set here.
void UI_HotSeatPlayerSpot::Initialize(HotSeatCreator* owner, bool taken) {
    controller = owner;
    IsSelected = taken;
    addTween_.Stop();
    playerTween_.Stop();
    if (taken)
        GiveAvatar();
    // The two scales add up to 1: a taken spot has the add face at 0 and the player face at 1, an
    // empty one the reverse.
    const float add = taken ? 0.f : 1.f;
    if (addPlayerRect) {
        addPlayerRect->rect().localScale = {add, add, 1};
        addPlayerRect->SetActive(!taken);
    }
    if (playerRect) {
        playerRect->rect().localScale = {1 - add, 1 - add, 1};
        playerRect->SetActive(taken);
    }
    if (canvasGroup)
        canvasGroup->interactable = true;
}

void UI_HotSeatPlayerSpot::GiveAvatar() {
    if (!controller)
        return;
    // The held avatar goes back before a new one is drawn, so reopening the panel does not drain
    // the pool. The same avatar may come up again.
    if (avatar)
        controller->ReturnAvatar(*avatar);
    avatar = controller->RequestAvatar();
    if (avatarImage)
        avatarImage->picture = avatar->avatar.sprite;
}

// Flips between the two faces. The group takes no input until the growing face is at full size, so
// a second tap cannot start another flip halfway.
void UI_HotSeatPlayerSpot::Animate(bool taken) {
    addTween_.Stop();
    playerTween_.Stop();
    if (canvasGroup)
        canvasGroup->interactable = false;
    // Both faces stay active while they change size; the one that ends at 0 is then
    // put away, so it takes no touches.
    if (addPlayerRect)
        addPlayerRect->SetActive(true);
    if (playerRect)
        playerRect->SetActive(true);
    // With taken true the add face shrinks and the player face grows. addTween_ holds whichever
    // face shrinks and playerTween_ whichever grows, so the handles do not follow the faces their
    // names suggest; both are stopped together.
    Node* shrinking = taken ? addPlayerRect : playerRect;
    Node* growing = taken ? playerRect : addPlayerRect;
    if (shrinking)
        addTween_ = Tweens::Scale(shrinking, 0.f, ANIMATION_DURATION)
                        .BindTo(this)
                        .OnComplete(Bind(this, [shrinking] { shrinking->SetActive(false); }));
    if (growing)
        playerTween_ = Tweens::Scale(growing, 1.f, ANIMATION_DURATION)
                           .BindTo(this)
                           .OnComplete(Bind(this, [this] {
                               if (canvasGroup)
                                   canvasGroup->interactable = true;
                           }));
}

// IsSelected must be set before the event goes out, because UpdateState counts and names the spots
// by that flag.
void UI_HotSeatPlayerSpot::Show() {
    if (IsSelected || !controller)
        return;
    GiveAvatar();
    Animate(true);
    IsSelected = true;
    Events::Base::HotSeatSpotStateChanged.Invoke();
}

// The avatar returns to the pool at once, but avatarImage keeps its picture, so the face does not
// go blank while it shrinks.
void UI_HotSeatPlayerSpot::Remove() {
    if (!IsSelected)
        return;
    ReturnAvatar();
    Animate(false);
    IsSelected = false;
    Events::Base::HotSeatSpotStateChanged.Invoke();
}

void UI_HotSeatPlayerSpot::ReturnAvatar() {
    if (avatar && controller)
        controller->ReturnAvatar(*avatar);
    avatar.reset();
}

// An unchanged name does nothing. A first name is set while transparent and fades in over 0.2 s; a
// later one waits for the old text to fade out, then replaces it and fades in, 0.4 s in all. The
// callback keeps its own copy of the name because the caller's string may be gone by then.
void UI_HotSeatPlayerSpot::SetName(const std::string& name) {
    if (!nameText || nameText->text == name)
        return;
    nameTween_.Stop();
    if (nameText->text.empty()) {
        nameText->text = name;
        ImageExtension::SetAlpha(nameText, 0);
        nameTween_ = Tweens::Fade(nameText, 1.f, NAME_FADE);
        return;
    }
    nameTween_ = Tweens::Fade(nameText, 0.f, NAME_FADE).OnComplete(Bind(this, [this, name] {
        nameText->text = name;
        nameTween_ = Tweens::Fade(nameText, 1.f, NAME_FADE);
    }));
}

// ---------------------------------------------------------------------------------
// HotSeatCreator

void HotSeatCreator::RegisterTemplates() {
    // OpenHotSeatCreator calls this on each opening, so a template already registered is left
    // alone.
    if (!Templates::Has(kTemplate))
        Templates::Register(kTemplate, [](Node& parent) { return BuildCreator(parent); });
}

void HotSeatCreator::Awake() {
    DefineConnections();
}

void HotSeatCreator::DefineConnections() {
    ConnectFade({0.4f, Ease::Linear, TouchGate::Interactable, true});
    spots.clear();
    // The tree decides how many spots there are: the search goes Spot_1, Spot_2 and so on and ends
    // at the first missing number, so a gap would cut off the spots after it.
    for (int i = 1;; ++i) {
        Node* n = node()->FindDeep("Spot_" + std::to_string(i));
        if (!n)
            break;
        if (auto* spot = n->GetComponent<UI_HotSeatPlayerSpot>())
            spots.push_back(spot);
    }
    grayButton = node()->FindDeep("GrayButton");
    if (Node* n = node()->FindDeep("ConfirmButton"))
        confirmButton = n->GetComponent<Button>();
    if (confirmButton)
        Listen(confirmButton->onClick, [this] { Play(); });
    ListenButton(this, node()->FindDeep("CloseButton"), [this] { Close(); });

    // The pool is filled once, here, so an avatarsManager set later has no effect on it. Reset
    // does not refill it; it relies on the spots giving their avatars back.
    const AvatarsManager& catalogue = avatarsManager ? *avatarsManager : ownAvatars_;
    avatars.clear();
    for (const auto& a : catalogue.maleAvatars)
        avatars.push_back({a, GENDER::MALE});
    for (const auto& a : catalogue.femaleAvatars)
        avatars.push_back({a, GENDER::FEMALE});
}

void HotSeatCreator::OnEnable() {
    spotChanged_ =
        Events::Base::HotSeatSpotStateChanged.Subscribe(Bind(this, &HotSeatCreator::UpdateState));
}

void HotSeatCreator::OnDisable() {
    spotChanged_.Reset();
}

// Show may have run before Start. Resetting again would then hide a panel that is already opening,
// hence the flag.
void HotSeatCreator::Start() {
    if (!started_)
        Reset();
}

// With activeAvatars at 2, the spots at index 0 and 1 start taken and the other two empty.
// UpdateState is called directly since Initialize raises no event.
void HotSeatCreator::Reset() {
    started_ = true;
    StartHidden();
    for (size_t i = 0; i < spots.size(); ++i)
        spots[i]->Initialize(this, static_cast<int>(i) < activeAvatars);
    UpdateState();
}

// Each opening starts afresh; the spots chosen last time are not kept.
void HotSeatCreator::Show() {
    Reset();
    FadeShow();
}

void HotSeatCreator::Hide() {
    FadeHide();
}

// Taps before the panel is fully shown or during a fade are ignored, so a double tap does not run
// onClosed twice. Hide alone does not run onClosed, which lets the menu put the panel away without
// bringing its buttons back.
void HotSeatCreator::Close() {
    if (!FadeShown() || IsFading())
        return;
    Hide();
    if (onClosed)
        onClosed();
}

bool HotSeatCreator::CanStart() const {
    int taken = 0;
    for (auto* spot : spots)
        taken += spot->IsSelected ? 1 : 0;
    return taken >= 2;
}

void HotSeatCreator::UpdateState() {
    const bool canStart = CanStart();
    if (confirmButton) {
        confirmButton->interactable = canStart;
        confirmButton->node()->SetActive(canStart);
    }
    if (grayButton)
        grayButton->SetActive(!canStart);
    // Numbers follow the taken spots, not their positions. With spots 1 and 3 taken the names are
    // Player 1 and Player 2; freeing spot 1 turns spot 3 into Player 1.
    int n = 0;
    for (auto* spot : spots)
        if (spot->IsSelected)
            spot->SetName(PlayerName(n++));
}

std::string HotSeatCreator::PlayerName(int index) {
    return LanguageController::Instance().GetString("player_index") + " " +
           std::to_string(index + 1);
}

// The picked entry leaves the pool, so two spots cannot draw the same one. An empty pool gives a
// default HotSeatAvatar.
HotSeatAvatar HotSeatCreator::RequestAvatar() {
    if (avatars.empty())
        return {};
    const int i = Random::Range(0, static_cast<int>(avatars.size()));
    HotSeatAvatar picked = avatars[static_cast<size_t>(i)];
    avatars.erase(avatars.begin() + i);
    return picked;
}

void HotSeatCreator::ReturnAvatar(const HotSeatAvatar& avatar) {
    avatars.push_back(avatar);
}

// Names are worked out again in spot order, as UpdateState does, and not read from the labels,
// which may still be fading to a new text.
void HotSeatCreator::Play() {
    if (!CanStart())
        return;
    std::vector<PlayerInfo> players;
    int n = 0;
    for (auto* spot : spots) {
        if (!spot->IsSelected || !spot->avatar)
            continue;
        PlayerInfo info;
        info.avatar = spot->avatar->avatar;
        info.gender = spot->avatar->gender;
        info.name = PlayerName(n++);
        players.push_back(std::move(info));
    }
    // The level data has to be in place before the scene is loaded below.
    if (auto* globals = Globals::Instance())
        globals->levelData = std::make_shared<HotSeatLevelData>(std::move(players));
    GameRoomSceneController::LoadScene(GameRoomScene::kSceneName);
}

// Returns null when the template gives no node or the node has no HotSeatCreator, so callers must
// check. Setting onClosed after this returns is early enough, as Close is what runs it.
HotSeatCreator* OpenHotSeatCreator(Node& parent) {
    HotSeatCreator::RegisterTemplates();
    Node* panel = Templates::Create(HotSeatCreator::kTemplate, parent);
    auto* creator = panel ? panel->GetComponent<HotSeatCreator>() : nullptr;
    if (creator)
        creator->Show();
    return creator;
}

}  // namespace velmora
