/*
 * Runs the widgets of the friends games' lobby: a count-down with its text, a button with a
 * picture per state, a photo avatar, a friend to choose and a running game's panel. The game panel
 * takes a room's data in Setup, decides from it whether the game still runs, and sets its timer,
 * background and avatars to match; a tap then enters the game or removes the panel. Friend panels
 * talk through events: a press announces the friend, and the changed count of chosen friends
 * disables or frees the unselected ones. Widgets find their parts by child name, so builders and
 * designs must keep those names.
 */
#include "game/lobbies/FriendsPanels.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Time.h"
#include "engine/scene/Bind.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "game/common/Events.h"
#include "game/game_room/LevelData.h"
#include "game/game_room_scene/GameRoomScene.h"
#include "game/lobbies/FriendsGamesMessages.h"
#include "game/lobbies/LobbyWidgets.h"
#include "game/localization/StringFormatter.h"
#include "game/player_state/Globals.h"
#include "game/server_client/HttpNetworkManager.h"
#include "game/social/FacebookController.h"

namespace velmora {
namespace lobby {

void Timer::Start() {
    FindViews();
}

// Walks this node and everything below it with a stack, inactive nodes included, and keeps each
// component that is an ITimerView. The list is cleared first, so a second search does not tell a
// view twice.
void Timer::FindViews() {
    timersView.clear();
    std::vector<Node*> stack{node()};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        for (const auto& c : n->components())
            if (auto* view = dynamic_cast<ITimerView*>(c.get()))
                timersView.push_back(view);
        for (size_t i = 0; i < n->ChildCount(); ++i)
            stack.push_back(n->Child(i));
    }
}

void Timer::Set(float seconds) {
    time = std::max(0.f, seconds);
    // Set can come before Start, when no views have been collected yet; without this search the
    // first time would not be shown.
    if (timersView.empty())
        FindViews();
    Tell();
}

void Timer::Tell() {
    for (auto* view : timersView)
        view->SetView(time);
}

void Timer::Update() {
    if (!isRunning)
        return;
    updateTime += Time::deltaTime();
    // A long frame (the app was in the background) still steps only once.
    if (updateTime >= UPDATE_INTERVAL) {
        time = std::max(0.f, time - 1.f);
        // What is left over carries into the next second but is capped at one interval. After a
        // frame of 5 seconds the time drops by 1 and a carry of 1 remains, so the next frame takes
        // one more step and the rest of the gap is dropped.
        updateTime = std::min(updateTime - UPDATE_INTERVAL, UPDATE_INTERVAL);
        Tell();
    }
}

std::string UI_HoursTimer::Format(float seconds) {
    // The fraction is cut off, not rounded. 5000 seconds give 5000 / 3600 = 1 hour, 83 % 60 = 23
    // minutes and 20 seconds; 90000 give "25:00:00".
    const long long total = seconds > 0 ? static_cast<long long>(seconds) : 0;
    // From a whole hour on: "60:00" does not fit the minutes form (it would wrap to
    // "0:00").
    if (seconds >= 3600) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", total / 3600, total / 60 % 60,
                      total % 60);
        return buf;
    }
    return StringFormatter::FormatTime(seconds, false);
}

void UI_HoursTimer::Awake() {
    text_ = node()->GetComponent<Text>();
}

void UI_HoursTimer::SetView(float seconds) {
    if (text_)
        text_->text = Format(seconds);
}

}  // namespace lobby

// ---------------------------------------------------------------------------------
// UI_StateButton

void UI_StateButton::Awake() {
    // Designs name the pictures after their states.
    if (statesData.empty())
        for (auto [state, name] : {std::pair{ButtonState::Normal, "Normal"},
                                   std::pair{ButtonState::Selected, "Selected"},
                                   std::pair{ButtonState::Disabled, "Disabled"}})
            if (Node* picture = node()->Find(name))
                statesData.push_back({state, picture});
    // Pictures are hidden by zero scale, not by deactivating their nodes, so the tweens can grow
    // them from nothing.
    for (auto& s : statesData)
        if (s.picture)
            s.picture->rect().localScale = {0, 0, 1};
    // activeState already says Normal, so SetState would return early and leave every picture
    // hidden if ready_ were not cleared first.
    ready_ = false;
    SetState(ButtonState::Normal);
}

Node* UI_StateButton::PictureOf(ButtonState state) const {
    for (const auto& s : statesData)
        if (s.state == state)
            return s.picture;
    return nullptr;
}

// Switches without animation. Tweens on both pictures are stopped first, or one still running from
// ChangeState would go on changing the scale set here.
void UI_StateButton::SetState(ButtonState state) {
    if (ready_ && state == activeState)
        return;
    if (Node* old = ready_ ? PictureOf(activeState) : nullptr) {
        Tweens::StopAll(old);
        old->rect().localScale = {0, 0, 1};
    }
    activeState = state;
    ready_ = true;
    if (Node* now = PictureOf(state)) {
        Tweens::StopAll(now);
        now->rect().localScale = {1, 1, 1};
        // An earlier ChangeState may have faded this picture to 0, so full scale alone would not
        // make it visible.
        if (auto* image = now->GetComponent<Image>())
            ImageExtension::SetAlpha(image, 1);
    }
}

// Shrinks and fades out the old picture while the new one grows and fades in. activeState changes
// at once, not at the end, so a further change during the animation starts from the right picture.
void UI_StateButton::ChangeState(ButtonState state) {
    if (state == activeState)
        return;
    if (Node* old = PictureOf(activeState)) {
        Tweens::StopAll(old);
        Tweens::Scale(old, 0.f, animationDuration);
        if (auto* image = old->GetComponent<Image>())
            Tweens::Fade(image, 0.f, animationDuration);
    }
    activeState = state;
    if (Node* now = PictureOf(state)) {
        Tweens::StopAll(now);
        Tweens::Scale(now, 1.f, animationDuration);
        if (auto* image = now->GetComponent<Image>()) {
            ImageExtension::SetAlpha(image, 0);
            Tweens::Fade(image, 1.f, animationDuration);
        }
    }
}

// ---------------------------------------------------------------------------------
// UI_FacebookAvatar

void UI_FacebookAvatar::Awake() {
    if (Node* n = node()->Find("Photo"))
        avatarImage = n->GetComponent<Image>();
    if (Node* n = node()->Find("Frame"))
        frameImage = n->GetComponent<Image>();
    if (Node* n = node()->Find("Default"))
        defaultImage = n->GetComponent<Image>();
}

// May be called again for another user. Shows the photo at once if it has been downloaded;
// otherwise shows the default face and waits for the event that brings this user's photo.
void UI_FacebookAvatar::Setup(const std::string& id, FrameColor color) {
    facebookID = id;
    frameColor = color;
    if (frameImage)
        if (auto picture = framesData.Get(color))
            frameImage->picture = *picture;
    // Ends the wait for the previous id, which is no longer needed and must not outlive a photo
    // found at once.
    waiting_.Reset();
    const FacebookUser* user = nullptr;
    if (auto* controller = FacebookController::Instance())
        user = controller->FindUserWithId(id);
    if (user && user->photoDownloaded) {
        ShowPhoto(user->userPhoto);
        return;
    }
    if (avatarImage)
        avatarImage->node()->SetActive(false);
    if (defaultImage)
        defaultImage->node()->SetActive(true);
    waiting_ = Events::Base::OnFacebookFriendInitialized.Subscribe(
        Bind(this, [this](const FacebookUser& arrived) {
            // The event is shared by all friends, so other ids are passed over. An arrival without
            // its photo also keeps the subscription waiting.
            if (arrived.userId == facebookID && arrived.photoDownloaded) {
                ShowPhoto(arrived.userPhoto);
                waiting_.Reset();
            }
        }));
}

void UI_FacebookAvatar::ShowPhoto(const std::string& picture) {
    if (avatarImage) {
        avatarImage->picture = picture;
        avatarImage->node()->SetActive(true);
    }
    if (defaultImage)
        defaultImage->node()->SetActive(false);
}

bool UI_FacebookAvatar::ShowsPhoto() const {
    return avatarImage && avatarImage->node()->activeSelf() && !avatarImage->picture.empty();
}

// ---------------------------------------------------------------------------------
// UI_FriendPanel

void UI_FriendPanel::Awake() {
    if (Node* n = node()->Find("Avatar"))
        avatar = n->GetComponent<UI_FacebookAvatar>();
    if (Node* n = node()->Find("StateButton"))
        stateButton = n->GetComponent<UI_StateButton>();
    if (Node* n = node()->Find("Name"))
        nameText = n->GetComponent<Text>();
    backgroundImage = node()->GetComponent<Image>();
    if (auto* button = node()->GetComponent<Button>())
        Listen(button->onClick, [this] { OnSelected(); });
}

// Listens only while enabled; a count that changes in the meantime is not caught up until the next
// event.
void UI_FriendPanel::OnEnable() {
    amount_ = Events::Base::OnSelectedFriendsAmountChanged.Subscribe(
        Bind(this, &UI_FriendPanel::OnAmountChanged));
}

void UI_FriendPanel::OnDisable() {
    amount_.Reset();
}

void UI_FriendPanel::Setup(const FacebookUser& friendUser, int position) {
    user = friendUser;
    if (avatar)
        avatar->Setup(user.userId, FrameColor::BLUE);
    if (nameText)
        nameText->text = StringFormatter::FormatUserName(user.userName);
    if (stateButton)
        stateButton->SetState(ButtonState::Normal);
    // The colours repeat down the list: with two, positions 0, 1, 2 take the first, second and
    // first again.
    if (backgroundImage && !colors.empty())
        backgroundImage->color = colors[static_cast<size_t>(position) % colors.size()];
}

void UI_FriendPanel::OnSelected() {
    const double now = Time::time();
    // Ignores a second press within PRESS_DELAY of the last accepted one. Ignored presses do not
    // move the time stamp, so quick tapping cannot block the panel for good.
    if (now - pressed < PRESS_DELAY)
        return;
    pressed = now;
    if (isDisabled)
        return;
    // Flipped before the event goes out, so a count change raised in answer finds this panel
    // already selected and does not disable it.
    isSelected = !isSelected;
    if (stateButton)
        stateButton->ChangeState(isSelected ? ButtonState::Selected : ButtonState::Normal);
    if (isSelected)
        Events::Base::OnFriendSelected.Invoke(user);
    else
        Events::Base::OnFriendDeselected.Invoke(user);
}

// Selected panels are left alone so that they can still be deselected. When the count goes from 2
// to 3 the others become disabled, and back at 2 they return to Normal.
void UI_FriendPanel::OnAmountChanged(int count) {
    if (isSelected)
        return;
    const bool disable = count > 2;
    if (disable == isDisabled)
        return;
    isDisabled = disable;
    if (stateButton)
        stateButton->ChangeState(disable ? ButtonState::Disabled : ButtonState::Normal);
}

// ---------------------------------------------------------------------------------
// UI_FacebookGamePanel

namespace {

using namespace LobbyWidgets;

// The child names are the ones UI_FacebookAvatar::Awake looks up, and the component is added after
// them so that they exist by then.
Node* AddAvatar(Node& parent, const std::string& name, Vec2 pos, float size) {
    Node* n = parent.AddChild(name);
    n->rect().SetPlaced({0.5f, 0.5f}, pos, {size, size});
    AddImage(*n, "Default", "Avatars/none", {0, 0}, {size * 0.8f, size * 0.8f});
    AddImage(*n, "Photo", "", {0, 0}, {size * 0.8f, size * 0.8f});
    AddImage(*n, "Frame", "GameRoom/frame_blue", {0, 0}, {size, size});
    n->AddComponent<UI_FacebookAvatar>();
    return n;
}

Node* BuildGamePanel(Node& parent) {
    Node* root = parent.AddChild(UI_FacebookGamePanel::kTemplate);
    root->rect().SetPlaced({0.5f, 0.5f}, {0, 0}, {600, 140});
    // Fully transparent, but as large as the panel, so the whole row can serve as the button's
    // area.
    auto* hit = root->AddComponent<Image>();
    hit->color = Color{1, 1, 1, 0};
    root->AddComponent<Button>();
    struct Bg {
        const char* name;
        Color color;
    };
    // The player's turn gold, an opponent's violet, a game over grey.
    for (Bg bg : {Bg{"ActiveBackground", Color{1.f, 0.533f, 0.024f, 1}},
                  Bg{"InactiveBackground", Color{0.45f, 0.35f, 0.78f, 1}},
                  Bg{"CompletedBackground", Color{0.45f, 0.44f, 0.5f, 1}}}) {
        Node* n = AddImage(*root, bg.name, "Lobbies/row", {0, 0}, {600, 140});
        n->GetComponent<Image>()->color = bg.color;
    }
    Node* avatars = root->AddChild("Avatars");
    avatars->rect().SetPlaced({0.5f, 0.5f}, {-100, 0}, {400, 120});
    // The text, its view and the count-down share one node; FindViews starts at the timer's own
    // node and so finds the view.
    Node* timer = AddText(*root, "Timer", "", 30, {200, 0}, {180, 60}, TextAnchor::MiddleCenter);
    timer->AddComponent<lobby::UI_HoursTimer>();
    timer->AddComponent<lobby::Timer>();
    root->AddComponent<UI_FacebookGamePanel>();
    return root;
}

}  // namespace

// Can be called repeatedly; the template is registered once.
void UI_FacebookGamePanel::RegisterTemplates() {
    if (!Templates::Has(kTemplate))
        Templates::Register(kTemplate, [](Node& parent) { return BuildGamePanel(parent); });
}

void UI_FacebookGamePanel::Awake() {
    avatarsHolder = node()->Find("Avatars");
    activeBackground = node()->Find("ActiveBackground");
    inactiveBackground = node()->Find("InactiveBackground");
    completedBackground = node()->Find("CompletedBackground");
    if (Node* n = node()->Find("Timer"))
        timer = n->GetComponent<lobby::Timer>();
    if (auto* button = node()->GetComponent<Button>())
        Listen(button->onClick, [this] { OnGameSelected(); });
}

// Tells whether the player still takes part: user_turn must be a valid index into the seats and
// that seat must be connected. With two seats, a user_turn of -1 or 2 counts as over.
bool UI_FacebookGamePanel::Running() const {
    const auto seat = static_cast<size_t>(data.user_turn);
    return data.user_turn >= 0 && seat < data.users.size() && data.users[seat].connected > 0;
}

// Can be called again with newer data. Timer and backgrounds follow each call, with one of the
// three backgrounds on at a time, while avatars are built only once and keep their faces
// afterwards.
void UI_FacebookGamePanel::Setup(const NetworkGameRoomData& room) {
    data = room;
    const bool running = Running();
    if (timer) {
        timer->node()->SetActive(running);
        if (running) {
            timer->Set(static_cast<float>(data.time_left));
            timer->Run();
        } else {
            timer->Pause();
        }
    }
    if (activeBackground)
        activeBackground->SetActive(running && data.user_turn == data.turn);
    if (inactiveBackground)
        inactiveBackground->SetActive(running && data.user_turn != data.turn);
    if (completedBackground)
        completedBackground->SetActive(!running);
    if (avatarsSpawned.empty() && avatarsHolder) {
        // Four faces sit a little closer and smaller, so the row keeps clear of the
        // panel's rounded left edge.
        const size_t seats = std::min<size_t>(data.users.size(), 4);
        const float step = seats == 4 ? 92 : 104;
        const float size = seats == 4 ? 88 : 96;
        // Centres the row on the holder. Four seats start at -92 * 3 / 2 = -138 and go on to -46,
        // 46 and 138; two seats sit at -52 and 52.
        const float first = -step * (static_cast<float>(seats) - 1) / 2;
        for (size_t i = 0; i < seats; ++i) {
            Node* n = AddAvatar(*avatarsHolder, "Avatar_" + std::to_string(i + 1),
                                {first + step * static_cast<float>(i), 0}, size);
            auto* a = n->GetComponent<UI_FacebookAvatar>();
            a->Setup(data.users[i].facebook_id, framesColors[i]);
            avatarsSpawned.push_back(a);
        }
    }
}

// Taps do nothing until the friends list has been downloaded. A running game goes to the lobby's
// handler, or straight to the game room if none is set; a game that is over is unmarked on the
// server and its panel removed.
void UI_FacebookGamePanel::OnGameSelected() {
    auto* controller = FacebookController::Instance();
    if (!controller || !controller->IsFriendsListDownloaded())
        return;
    if (Running()) {
        if (OnLevelSelected) {
            OnLevelSelected(*this);
            return;
        }
        // The room travels to the next scene through the globals, so it has to be stored before
        // the load.
        if (auto* globals = Globals::Instance())
            globals->levelData = std::make_shared<FacebookGameLevelData>(data);
        GameRoomSceneController::LoadScene(GameRoomScene::kSceneName);
        return;
    }
    if (auto* net = HttpNetworkManager::Instance())
        net->HttpRequest(FriendsGameRequests::UnmarkFriendsGame(data.room_id));
    if (OnTimeOver)
        OnTimeOver(*this);
    // Comes last because OnTimeOver receives this panel by reference and needs it intact.
    Destroy(node());
}

}  // namespace velmora
