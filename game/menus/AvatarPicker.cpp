/*
 * Runs the panel where the player picks a gender and a picture. OpenAvatarPicker registers the
 * templates and creates the panel, whose Awake finds its parts by path and whose Start fills one
 * strip per gender and begins the opening routine. In a strip, distance from the centre sets each
 * picture's scale, and the largest picture is the selection. OK stores that picture and the gender
 * in the player's preferences; OK, the close button and a back press all end in BeginClose.
 */
#include "game/menus/AvatarPicker.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "game/menus/AudioController.h"
#include "game/menus/MenuWidgets.h"
#include "game/menus/ProfileView.h"
#include "game/player_state/Globals.h"
#include "game/player_state/UserPreferences.h"
#include "game/server_client/ProgressSync.h"

namespace velmora {
namespace {

// The strip width is used both to build the strip and to pad its content in SetAvatars; the two
// must agree for the end pictures to reach the centre.
constexpr float kStripWidth = 720;
constexpr float kStripHeight = 280;
constexpr float kPictureSize = 200;

// Null when either the path or the component is missing, so callers test the result.
template <typename T>
T* ChildComponent(const Node& parent, std::string_view path) {
    Node* n = parent.Find(path);
    return n ? n->GetComponent<T>() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------
// UIAvatar

void UIAvatar::Awake() {
    // References that are already set are kept; only empty ones are looked up, by the child names
    // the template uses.
    if (!avatarImage)
        avatarImage = ChildComponent<Image>(*node(), "Picture");
    if (!goldFrame)
        goldFrame = ChildComponent<Image>(*node(), "GoldFrame");
    if (!canvasGroup) {
        canvasGroup = node()->GetComponent<CanvasGroup>();
        if (!canvasGroup)
            canvasGroup = node()->AddComponent<CanvasGroup>();
    }
}

void UIAvatar::SetAvatar(const PlayerAvatar& shown) {
    avatar = shown;
    if (Image* image = avatarImage.Get())
        image->picture = shown.sprite;
}

void UIAvatar::ApplyDistance(float distance) {
    // Falls off linearly: t is 0 at the centre and 1 at maxFromCenterDistance or beyond, which
    // must be above zero as it is the divisor. With a minScale of 0.5, a picture halfway out gets
    // 1 + 0.5 * (0.5 - 1) = 0.75.
    const float t = std::clamp(std::abs(distance) / maxFromCenterDistance, 0.f, 1.f);
    if (CanvasGroup* group = canvasGroup.Get())
        group->alpha = 1 + t * (minAlpha - 1);
    const float s = 1 + t * (minScale - 1);
    node()->rect().localScale = {s, s, 1};
}

float UIAvatar::Scale() const {
    return node()->rect().localScale.x;
}

// A click only brings the picture to the centre; nothing is stored until OK is pressed.
void UIAvatar::OnPointerClick(PointerEventData&) {
    if (UIAvatarsList* strip = node()->GetComponentInParent<UIAvatarsList>())
        strip->GlideTo(*this);
}

// ---------------------------------------------------------------------------------
// UIAvatarsList

void UIAvatarsList::Awake() {
    // Found before the content, which is taken from it when not set.
    if (!scrollRect)
        scrollRect = node()->GetComponent<ScrollRect>();
    if (!contentTransform)
        if (ScrollRect* scroll = scrollRect.Get())
            contentTransform = scroll->content.Get();
    if (!canvasGroup) {
        canvasGroup = node()->GetComponent<CanvasGroup>();
        if (!canvasGroup)
            canvasGroup = node()->AddComponent<CanvasGroup>();
    }
}

// Adds to the pictures already there and does not clear them, so it is called once per strip, from
// the panel's Start.
void UIAvatarsList::SetAvatars(const std::vector<PlayerAvatar>& avatars) {
    Node* content = contentTransform.Get();
    if (!content)
        return;
    // The first and last pictures lie n - 1 spacings apart, and the width of one view is added to
    // that. The max keeps an empty strip at exactly one view instead of letting it go narrower.
    const int n = static_cast<int>(avatars.size());
    // Room for half a view on either side, so that the first and the last picture
    // can sit at the centre.
    content->rect().sizeDelta = {std::max(0, n - 1) * UIAvatar::kSpacing + kStripWidth,
                                 kStripHeight};
    for (int i = 0; i < n; ++i) {
        Node* picture = Templates::Create(avatarPrefab, *content);
        if (!picture)
            break;
        // Spread evenly about the content's middle: five pictures sit at -2, -1, 0, 1 and 2
        // spacings, four at -1.5, -0.5, 0.5 and 1.5. The 2.f keeps the halves that integer
        // division would lose.
        picture->rect().anchoredPosition = {(i - (n - 1) / 2.f) * UIAvatar::kSpacing, 0};
        auto* view = picture->GetComponent<UIAvatar>();
        if (!view)
            continue;
        view->SetAvatar(avatars[i]);
        uiAvatars.emplace_back(view);
    }
    // Gives the strip a centred picture from the start, which stays if a later CenterOn asks for
    // an id it does not have.
    if (!avatars.empty())
        CenterOn(avatars.front().id);
}

// An id that is not in the strip leaves it where it is.
void UIAvatarsList::CenterOn(int avatarId) {
    Node* content = contentTransform.Get();
    if (!content)
        return;
    for (const auto& ref : uiAvatars) {
        UIAvatar* view = ref.Get();
        if (!view || view->avatar.id != avatarId)
            continue;
        // The picture's position in the view is the content's plus its own.
        const Vec2 contentPos = content->rect().anchoredPosition;
        const Vec2 inView = contentPos + view->node()->rect().anchoredPosition;
        // With the content at 100 and the picture at -300 in it, the picture shows at -200; moving
        // the content to 300 brings it to 0.
        content->rect().anchoredPosition = {contentPos.x - inView.x, contentPos.y};
        // Speed left over from a drag would carry the picture off the centre again.
        if (ScrollRect* scroll = scrollRect.Get())
            scroll->StopMovement();
        // Scales are refreshed here too, so they match the new position without waiting for the
        // next Update.
        UpdateAppearance();
        return;
    }
}

float UIAvatarsList::CenterX() const {
    return node()->WorldCenter().x;
}

float UIAvatarsList::DistanceOf(const UIAvatar& avatar) const {
    // Signed: positive when the picture lies to the right of the strip's centre. Update relies on
    // the sign for its direction.
    return avatar.node()->WorldCenter().x - CenterX();
}

void UIAvatarsList::UpdateAppearance() {
    for (const auto& ref : uiAvatars)
        if (UIAvatar* view = ref.Get())
            view->ApplyDistance(DistanceOf(*view));
}

float UIAvatarsList::NearestDistance() const {
    float best = 0;
    // Needed because best starts at 0, which no real distance could beat. On a tie the earlier
    // picture stays, and a strip without pictures gives 0.
    bool any = false;
    for (const auto& ref : uiAvatars)
        if (const UIAvatar* view = ref.Get()) {
            const float d = DistanceOf(*view);
            if (!any || std::abs(d) < std::abs(best)) {
                best = d;
                any = true;
            }
        }
    return best;
}

void UIAvatarsList::GlideTo(UIAvatar& avatar) {
    if (isActive)
        glideTarget_ = &avatar;
}

void UIAvatarsList::Update() {
    // A hidden strip forgets its target, so an unfinished glide does not resume when it is shown
    // again.
    if (!isActive) {
        glideTarget_ = nullptr;
        return;
    }
    EventSystem* events = EventSystem::Current();
    isPressed = events && events->pointer().pressed;
    // Done before the returns below, so the pictures grow and shrink during a drag and while
    // coasting as well.
    UpdateAppearance();

    ScrollRect* scroll = scrollRect.Get();
    Node* content = contentTransform.Get();
    if (isPressed)
        glideTarget_ = nullptr;  // a new press or drag takes over
    if (isPressed || !content || uiAvatars.empty())
        return;
    UIAvatar* target = glideTarget_.Get();
    // Without a clicked target the strip coasts until it is slow enough to snap; a click does not
    // wait for that.
    if (!target && scroll && std::abs(scroll->velocity.x) > kSnapSpeedLimit)
        return;
    const float distance = target ? DistanceOf(*target) : NearestDistance();
    // Less than one unit away counts as arrived, which ends the glide instead of closing in on the
    // centre by ever smaller steps.
    if (std::abs(distance) < 1) {
        glideTarget_ = nullptr;
        return;
    }
    // The glide from the release hands over to the snap here, so the two never
    // pull against each other.
    if (scroll)
        scroll->StopMovement();
    // Covers a share of what is left, so the movement slows as it nears. At 60 frames a second the
    // share is about 1/6: from 60 units away it moves 10 and leaves 50. The clamp makes a frame
    // longer than 0.1 s land on the centre instead of passing it.
    const float fraction = std::clamp(10 * Time::deltaTime(), 0.f, 1.f);
    content->rect().anchoredPosition.x -= fraction * distance;
}

void UIAvatarsList::Show() {
    isActive = true;
    CanvasGroup* group = canvasGroup.Get();
    if (!group)
        return;
    group->blocksRaycasts = true;
    // A running fade is ended first, or the fade from a quick Hide would go on pulling alpha the
    // other way.
    fade_.Stop();
    // Scrolling and interaction come back only when the fade has ended, while raycasts are blocked
    // from the start.
    if (ScrollRect* scroll = scrollRect.Get())
        scroll->SetEnabled(false);
    fade_ = Tweens::Fade(group, 1, kFadeTime).SetEase(Ease::Linear).BindTo(this);
    // Both references are looked up again, since either object may be gone by the time the fade
    // ends.
    fade_.OnComplete(Bind(this, [this] {
        if (ScrollRect* scroll = scrollRect.Get())
            scroll->SetEnabled(true);
        if (CanvasGroup* g = canvasGroup.Get())
            g->interactable = true;
    }));
}

void UIAvatarsList::Hide(bool fastHide) {
    isActive = false;
    CanvasGroup* group = canvasGroup.Get();
    if (!group)
        return;
    // Cut off at once, even when the fade still runs: both strips lie in the same place, and the
    // one going out must not take touches meant for the other.
    group->interactable = false;
    group->blocksRaycasts = false;
    fade_.Stop();
    if (ScrollRect* scroll = scrollRect.Get())
        scroll->SetEnabled(false);
    if (fastHide)
        group->alpha = 0;
    else
        fade_ = Tweens::Fade(group, 0, kFadeTime).SetEase(Ease::Linear).BindTo(this);
}

const PlayerAvatar* UIAvatarsList::SelectedAvatar() {
    // The choice is read from the scales, so they are brought up to date with the present
    // positions first.
    UpdateAppearance();
    const UIAvatar* best = nullptr;
    for (const auto& ref : uiAvatars)
        if (const UIAvatar* view = ref.Get())
            if (!best || view->Scale() > best->Scale())
                best = view;
    // Points into the picture's own component, so it has to be read before the panel is destroyed.
    return best ? &best->avatar : nullptr;
}

// ---------------------------------------------------------------------------------
// UIPickGenderButton

void UIPickGenderButton::Awake() {
    if (!selectedImage)
        selectedImage = ChildComponent<Image>(*node(), "Selected");
    if (!deselectedImage)
        deselectedImage = ChildComponent<Image>(*node(), "Deselected");
    // Draws the state that progress already holds, so the two pictures never start out both fully
    // visible.
    Apply(progress);
}

void UIPickGenderButton::Apply(float value) {
    progress = value;
    // The two pictures cross-fade: at 0.25 the selected one has alpha 0.25 and the other 0.75.
    ImageExtension::SetAlpha(selectedImage.Get(), value);
    ImageExtension::SetAlpha(deselectedImage.Get(), 1 - value);
}

void UIPickGenderButton::Select() {
    // Set before the fade rather than after it, so an OK pressed meanwhile already sees the new
    // choice.
    isSelected = true;
    tween_.Stop();
    // Starts from the present progress, so selecting a button that is already selected does not
    // make it flicker.
    tween_ =
        Tweens::Value(this, progress, 1.f, kSelectTime, Bind(this, [this](float v) { Apply(v); }))
            .SetEase(Ease::Linear);
}

void UIPickGenderButton::Deselect() {
    isSelected = false;
    // Stopped before the reset, or the next step of a running fade would bring the highlight back.
    tween_.Stop();
    Apply(0);
}

// ---------------------------------------------------------------------------------
// UIPickAvatarPanel

void UIPickAvatarPanel::Awake() {
    ConnectFade({0.3f, Ease::Linear, TouchGate::Interactable, false});
    // Starts invisible and closed to input until Open fades it in.
    canvasGroup->interactable = false;
    canvasGroup->alpha = 0;
    if (!maleAvatarsList)
        maleAvatarsList = ChildComponent<UIAvatarsList>(*node(), "Card/MaleAvatars");
    if (!femaleAvatarsList)
        femaleAvatarsList = ChildComponent<UIAvatarsList>(*node(), "Card/FemaleAvatars");
    if (!maleGenderButton)
        maleGenderButton = ChildComponent<UIPickGenderButton>(*node(), "Card/MaleButton");
    if (!femaleGenderButton)
        femaleGenderButton = ChildComponent<UIPickGenderButton>(*node(), "Card/FemaleButton");
    // A missing button is passed over. The paths must match the names given in RegisterTemplates.
    auto listen = [this](const char* path, void (UIPickAvatarPanel::*handler)()) {
        if (auto* button = ChildComponent<Button>(*node(), path))
            Listen(button->onClick, [this, handler] { (this->*handler)(); });
    };
    listen("Card/MaleButton", &UIPickAvatarPanel::OnMaleSelectedButtonPressed);
    listen("Card/FemaleButton", &UIPickAvatarPanel::OnFemaleSelectedButtonPressed);
    listen("Card/OkButton", &UIPickAvatarPanel::OnOkButtonPressed);
    listen("Card/CloseButton", &UIPickAvatarPanel::OnBackAction);
}

// In the back stack while on screen, so a back press reaches the topmost panel.
void UIPickAvatarPanel::OnEnable() {
    if (BackManager* back = BackManager::Instance())
        back->RegisterObject(this);
}

void UIPickAvatarPanel::OnDisable() {
    if (BackManager* back = BackManager::Existing())
        back->UnregisterObject(this);
}

// The strips are filled before Open starts, so that CenterOn has pictures to search.
void UIPickAvatarPanel::Start() {
    if (UIAvatarsList* list = maleAvatarsList.Get())
        list->SetAvatars(avatarsManager.maleAvatars);
    if (UIAvatarsList* list = femaleAvatarsList.Get())
        list->SetAvatars(avatarsManager.femaleAvatars);
    StartRoutine(Open());
}

Routine UIPickAvatarPanel::Open() {
    // The strips must be laid out before one is centred.
    co_await WaitEndOfFrame{};
    const PlayerData* player =
        UserPreferences::Instance() ? &UserPreferences::Instance()->playerData : nullptr;
    // Without preferences the panel opens on the male strip and asks for picture 0.
    const bool female = player && player->playerGender == GENDER::FEMALE;
    SelectGender(!female);
    if (UIAvatarsList* shown = female ? femaleAvatarsList.Get() : maleAvatarsList.Get())
        shown->CenterOn(player ? player->playerAvatar : 0);
    // The other strip gone at once, not faded, on opening.
    if (UIAvatarsList* other = female ? maleAvatarsList.Get() : femaleAvatarsList.Get())
        other->Hide(true);
    co_await WaitSeconds{0.1};
    // The player may have backed out during the wait; a panel that is closing must not fade in
    // again.
    if (!closing_)
        FadeShow([this] { ready_ = true; });
}

// Keeps the buttons and strips in step: one gender is highlighted and shown, the other reset and
// faded out. Pressing the gender already chosen leaves the same result.
void UIPickAvatarPanel::SelectGender(bool male) {
    UIPickGenderButton* on = male ? maleGenderButton.Get() : femaleGenderButton.Get();
    UIPickGenderButton* off = male ? femaleGenderButton.Get() : maleGenderButton.Get();
    if (on)
        on->Select();
    if (off)
        off->Deselect();
    if (UIAvatarsList* shown = male ? maleAvatarsList.Get() : femaleAvatarsList.Get())
        shown->Show();
    if (UIAvatarsList* hidden = male ? femaleAvatarsList.Get() : maleAvatarsList.Get())
        hidden->Hide(false);
}

void UIPickAvatarPanel::OnMaleSelectedButtonPressed() {
    SelectGender(true);
}

void UIPickAvatarPanel::OnFemaleSelectedButtonPressed() {
    SelectGender(false);
}

void UIPickAvatarPanel::OnOkButtonPressed() {
    if (closing_)
        return;
    // The button's flag decides the gender; without a male button the choice counts as female.
    const bool male = maleGenderButton && maleGenderButton->isSelected;
    UIAvatarsList* list = male ? maleAvatarsList.Get() : femaleAvatarsList.Get();
    const PlayerAvatar* chosen = list ? list->SelectedAvatar() : nullptr;
    UserPreferences* prefs = UserPreferences::Instance();
    // With no picture or no preferences nothing is stored, but the panel still closes.
    if (chosen && prefs) {
        const GENDER gender = male ? GENDER::MALE : GENDER::FEMALE;
        // Gender and picture are written before the save and the event, so listeners to
        // OnProfileChanged read the new values.
        prefs->playerData.playerGender = gender;
        prefs->playerData.playerAvatar = chosen->id;
        Log::Info(std::string("Avatar chosen: ") + (male ? "male " : "female ") +
                  std::to_string(chosen->id));
        if (Globals* globals = Globals::Instance(); globals && globals->serverLoggedIn)
            ProgressSync::SendAvatar(gender, chosen->id);
        prefs->Save();
        ProfileEvents::OnProfileChanged.Invoke();
    }
    BeginClose();
}

void UIPickAvatarPanel::OnBackAction() {
    BeginClose();
}

void UIPickAvatarPanel::BeginClose() {
    // Lets only the first request through, so an OK followed by a back press starts one Close and
    // the node is destroyed once.
    if (closing_)
        return;
    closing_ = true;
    canvasGroup->interactable = false;
    StartRoutine(Close());
}

// If FadeHide returns false, FadeTo takes the alpha to 0 instead; the node is destroyed at the end
// of whichever fade runs.
Routine UIPickAvatarPanel::Close() {
    co_await WaitSeconds{0.1};
    // Removed when the fade has ended rather than in the middle of it.
    if (!FadeHide([this] { Destroy(node()); }))
        FadeTo(0, 0.3f, [this] { Destroy(node()); });
}

// ---------------------------------------------------------------------------------
// The designs

namespace AvatarPicker {
namespace {

Node* BuildStrip(Node& parent, const char* name) {
    Node* strip = parent.AddChild(name);
    // Both strips get this same position, as only one is meant to be seen at a time.
    strip->rect().SetPlaced({0.5f, 0.5f}, {0, 40}, {kStripWidth, kStripHeight});
    // A transparent graphic, so drags between the pictures reach the scroll view.
    strip->AddComponent<Image>()->color = Color{0, 0, 0, 0};
    strip->AddComponent<CanvasGroup>();
    auto* scroll = strip->AddComponent<ScrollRect>();
    scroll->horizontal = true;
    scroll->vertical = false;
    // Dragging stops at the content's edges, which is where the first or last picture is centred.
    scroll->movementType = ScrollRect::MovementType::Clamped;
    Node* content = strip->AddChild("Content");
    content->rect().SetPlaced({0.5f, 0.5f}, {0, 0}, {kStripWidth, kStripHeight});
    // The content is set before UIAvatarsList is added, because that component's Awake takes its
    // content from the scroll view.
    scroll->content = content;
    strip->AddComponent<UIAvatarsList>();
    return strip;
}

Node* BuildGenderButton(Node& parent, const char* name, std::string label, Vec2 position) {
    using namespace MenuWidgets;
    Node* n = parent.AddChild(name);
    n->rect().SetPlaced({0.5f, 0.5f}, position, {260, 96});
    n->AddComponent<Image>()->color = Color{0, 0, 0, 0};
    n->AddComponent<Button>();
    n->AddComponent<PlayButtonSound>();
    // "Selected" and "Deselected" are the names UIPickGenderButton looks up. They have the same
    // size and place, so fading one into the other reads as a single button changing.
    Image* selected = Picture(*n, "Selected", "Buttons/button", {0, 0}, {260, 96});
    selected->preserveAspect = false;
    Image* deselected = Picture(*n, "Deselected", "", {0, 0}, {260, 96});
    deselected->color = kCardDark;
    Label(*n, "Text", std::move(label), 32, {0, 0}, {240, 80}, true);
    n->AddComponent<UIPickGenderButton>();
    return n;
}

}  // namespace

void RegisterTemplates() {
    // Each template is checked by itself, so this can run at every opening and registers only what
    // is not there yet.
    if (!Templates::Has(UIAvatar::kTemplate))
        Templates::Register(UIAvatar::kTemplate, [](Node& parent) {
            Node* n = parent.AddChild(UIAvatar::kTemplate);
            n->rect().SetPlaced({0.5f, 0.5f}, {0, 0}, {kPictureSize, kPictureSize});
            // Pressed where it is drawn; a drag from it still reaches the strip.
            MenuWidgets::Picture(*n, "Picture", "", {0, 0}, {kPictureSize, kPictureSize})
                ->raycastTarget = true;
            MenuWidgets::Picture(*n, "GoldFrame", "GameRoom/frame_yellow", {0, 0},
                                 {kPictureSize + 20, kPictureSize + 20});
            n->AddComponent<UIAvatar>();
            return n;
        });
    if (Templates::Has(UIPickAvatarPanel::kTemplate))
        return;
    Templates::Register(UIPickAvatarPanel::kTemplate, [](Node& parent) {
        using namespace MenuWidgets;
        Node* root = PanelRoot(parent, UIPickAvatarPanel::kTemplate, 95);
        // Kept inactive while the tree is being built and switched on when it is complete.
        root->SetActive(false);
        Node* card = Card(*root, "Card", {0, 0}, {720, 760});
        // The texts are fetched when the builder runs, not at registration, so they follow the
        // language in use at that time.
        Label(*card, "Title", Tr("avatar_title"), 42, {0, 320}, {480, 80}, true);
        IconButton(*card, "CloseButton", "Buttons/close", {300, 330}, {72, 72});
        BuildGenderButton(*card, "MaleButton", Tr("avatar_male"), {-150, 220});
        BuildGenderButton(*card, "FemaleButton", Tr("avatar_female"), {150, 220});
        BuildStrip(*card, "MaleAvatars");
        BuildStrip(*card, "FemaleAvatars");
        TextButton(*card, "OkButton", Tr("ok_button"), {0, -270}, {300, 104});
        // Added after the children, since its Awake looks them up by path.
        root->AddComponent<UIPickAvatarPanel>();
        root->SetActive(true);
        return root;
    });
}

// Returns null when the panel could not be created. The panel destroys its own node after closing,
// so callers should not keep the pointer beyond that.
UIPickAvatarPanel* OpenAvatarPicker(Node& parent) {
    RegisterTemplates();
    Node* panel = Templates::Create(UIPickAvatarPanel::kTemplate, parent);
    return panel ? panel->GetComponent<UIPickAvatarPanel>() : nullptr;
}

}  // namespace AvatarPicker
}  // namespace velmora
