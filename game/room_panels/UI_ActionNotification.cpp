/*
 * Shows short cards that tell what a player did, and builds the templates they are made from.
 * ShowNotification picks a template by the record's type, creates the card and hands it the
 * record. The card lets each stage fill itself from that record, then runs a routine that reveals
 * the stages one after another, waits, fades the card out and destroys it. Stages test the record
 * for the interface they need, so one stage type can serve several kinds of card. Filling has to
 * come before the reveal, because the stages' fades depend on what Setup found.
 */
#include "game/room_panels/UI_ActionNotification.h"

#include "game/game_room/RoomTexts.h"

#include <algorithm>

#include "engine/scene/Templates.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/board/KeyboardKey.h"
#include "game/wheel/UIWheelPiece.h"

namespace velmora {

using namespace ActionNotifications;

namespace {

// Null when the node, the path or the component is missing, so callers test the result before
// using it.
template <typename T>
T* ChildComponent(Node* n, std::string_view path) {
    Node* c = n ? n->Find(path) : nullptr;
    return c ? c->GetComponent<T>() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------
// Stages

void INotificationStage::Awake() {
    // A group already on the node is reused, and one is added otherwise, so the fades have
    // something to work on.
    canvasGroup = node()->GetComponent<CanvasGroup>();
    if (!canvasGroup)
        canvasGroup = node()->AddComponent<CanvasGroup>();
}

void INotificationStage::FadeIn() {
    if (!canvasGroup || !node()->activeInHierarchy())
        return;
    // Ends a fade still under way, so that two tweens do not write the same opacity.
    fade_.Stop();
    fade_ = Tweens::Fade(canvasGroup, 1, kFadeSeconds).SetEase(Ease::Linear);
}

void UI_AvatarNotification::Setup(const IActionData& data) {
    if (!avatarImage)
        avatarImage = ChildComponent<Image>(node(), "Avatar");
    // A record without an avatar leaves the picture as it was.
    if (auto* avatar = dynamic_cast<const IAvatarAction*>(&data); avatar && avatarImage)
        avatarImage->picture = avatar->Avatar();
}

void UI_LetterNotification::Setup(const IActionData& data) {
    Node* n = node();
    letterText = ChildComponent<Text>(n, "LetterText");
    lettersAmountText = ChildComponent<Text>(n, "Amount/AmountText");
    incorrectLetterImage = ChildComponent<Image>(n, "Incorrect");
    lettersAmountGroup = ChildComponent<CanvasGroup>(n, "Amount");

    auto* letter = dynamic_cast<const ILetterAction*>(&data);
    // Switching the node off also makes FadeIn return early. The card still spends this stage's
    // delay on it.
    if (!letter || letter->Letter().empty()) {
        n->SetActive(false);  // a losing field alone has no letter to tell
        return;
    }
    if (letterText)
        letterText->text = letter->Letter();
    if (canvasGroup)
        canvasGroup->alpha = 0;
    // An amount of 0 is a miss and leads to the cross; an amount of 2 puts "2" in the badge.
    miss_ = letter->Amount() <= 0;
    ImageExtension::SetAlpha(incorrectLetterImage, 0);
    if (lettersAmountGroup)
        lettersAmountGroup->alpha = 0;
    if (!miss_) {
        if (lettersAmountText)
            lettersAmountText->text = std::to_string(letter->Amount());
        // Put back at its low start, from which FadeIn lifts it to kAmountRise.
        if (lettersAmountGroup)
            lettersAmountGroup->node()->rect().anchoredPosition.y = kAmountStart;
    }
}

void UI_LetterNotification::FadeIn() {
    Node* n = node();
    if (!n->activeInHierarchy() || fadeInSequence.IsActive())
        return;
    fadeInSequence = Tweens::NewSequence(n);
    if (canvasGroup)
        fadeInSequence.Insert(0, Tweens::Fade(canvasGroup, 1, 0.4f).SetEase(Ease::Linear));
    if (miss_) {
        if (incorrectLetterImage)
            fadeInSequence.Insert(
                0.3f, Tweens::Fade(incorrectLetterImage, 1, 0.3f).SetEase(Ease::Linear));
        if (playAudio) {
            // Copied into the callback, which then needs nothing from this stage when it fires.
            AudioClip clip = wrongLetterAudio;
            fadeInSequence.InsertCallback(0.3f, [clip] { KeyboardKey::PlaySound(clip); });
        }
    } else if (lettersAmountGroup) {
        Node* amount = lettersAmountGroup->node();
        // Fade and rise share start and length, so the badge reaches full opacity just as it stops
        // moving.
        fadeInSequence.Insert(0.2f,
                              Tweens::Fade(lettersAmountGroup, 1, 0.45f).SetEase(Ease::Linear));
        fadeInSequence.Insert(
            0.2f, Tweens::Move(amount, {amount->rect().anchoredPosition.x, kAmountRise}, 0.45f));
    }
}

void UI_WheelPieceNotification::Setup(const IActionData& data) {
    // The template sets holder directly; the lookup by name serves a stage that was built without
    // it.
    if (!holder)
        holder = node()->Find("Holder");
    auto* piece = dynamic_cast<const IWheelPieceAction*>(&data);
    if (!piece || !holder)
        return;
    if (Node* field = holder->Find("FieldText"))
        if (auto* text = field->GetComponent<Text>())
            text->text = RoomTexts::FieldText(piece->Piece());
}

void UI_SolveNotification::Setup(const IActionData& data) {
    incorrectIcon = ChildComponent<Image>(node(), "IncorrectIcon");
    // For any other kind of record correct_ keeps its earlier value.
    if (auto* solve = dynamic_cast<const SolveData*>(&data))
        correct_ = solve->Correct();
    ImageExtension::SetAlpha(incorrectIcon, 0);
}

void UI_SolveNotification::FadeIn() {
    if (!node()->activeInHierarchy() || sequence.IsActive())
        return;
    sequence = Tweens::NewSequence(this);
    if (canvasGroup)
        sequence.Insert(0, Tweens::Fade(canvasGroup, 1, 0.45f).SetEase(Ease::Linear));
    // Only a wrong solution gets the cross. It starts at 0.4 seconds, just before the stage's own
    // fade ends at 0.45.
    if (!correct_ && incorrectIcon)
        sequence.Insert(0.4f, Tweens::Fade(incorrectIcon, 1, 0.3f).SetEase(Ease::Linear));
}

// ---------------------------------------------------------------------------------
// The card

void UI_ActionNotification::Awake() {
    canvasGroup = node()->GetComponent<CanvasGroup>();
    if (!canvasGroup)
        canvasGroup = node()->AddComponent<CanvasGroup>();
    canvasGroup->alpha = 1;
    // The order of this list is the order in which PlaySequence reveals the stages.
    stages = node()->GetComponentsInChildren<INotificationStage>(true);
    // The card itself is opaque from the start while its stages begin unseen, so the background
    // shows before the first stage fades in.
    for (INotificationStage* stage : stages)
        if (stage->canvasGroup)
            stage->canvasGroup->alpha = 0;
}

// The card keeps a share of the record for as long as it holds actionData. With a null record the
// stages stay unfilled, but the sequence is still started.
void UI_ActionNotification::SetupNotification(std::shared_ptr<const IActionData> data) {
    actionData = std::move(data);
    if (actionData)
        for (INotificationStage* stage : stages)
            stage->Setup(*actionData);
    Begin();
}

// Starts the sequence at most once. On a disabled card started_ stays false, so a later call can
// still start it.
void UI_ActionNotification::Begin() {
    if (started_ || !isActiveAndEnabled())
        return;
    started_ = true;
    StartRoutine(PlaySequence());
}

Routine UI_ActionNotification::PlaySequence() {
    for (INotificationStage* stage : stages) {
        stage->FadeIn();
        co_await WaitSeconds{delayBetween};
    }
    // The delays count towards visibleTime. With a visibleTime of 3, a delay of 0.5 and three
    // stages, 1.5 seconds are already gone and 1.5 remain; if the delays used up all of it, the
    // fade-out follows at once.
    const double rest = visibleTime - delayBetween * static_cast<double>(stages.size());
    if (rest > 0)
        co_await WaitSeconds{rest};
    // The routine does not wait for the fade, so the callback holds the node itself and destroys
    // the whole card when the tween completes.
    Node* card = node();
    Tweens::Fade(canvasGroup, 0, kFadeOutSeconds).SetEase(Ease::Linear).OnComplete([card] {
        Destroy(card);
    });
}

// ---------------------------------------------------------------------------------
// Card templates

namespace {

constexpr float kStageSize = 84;
constexpr float kStagePitch = 92;

Node* AddStage(Node& card, const char* name, int index) {
    Node* n = card.AddChild(name);
    // Stages are placed from the card's left edge: centres at 50, 142 and 234 for index 0, 1 and
    // 2, which leaves 8 between neighbours.
    n->rect().SetPlaced({0, 0.5f}, {kStageSize * 0.5f + 8 + index * kStagePitch, 0},
                        {kStageSize, kStageSize});
    n->AddComponent<CanvasGroup>();
    auto* back = n->AddComponent<Image>();
    back->picture = "Notifications/stage";
    back->raycastTarget = false;
    return n;
}

Image* AddPicture(Node& parent, const char* name, const char* picture, float inset = 6) {
    Node* n = parent.AddChild(name);
    n->rect().SetStretch();
    // The inset is taken off on both sides: 6 on a stage of 84 gives a picture of 72, and 10 gives
    // 64.
    n->rect().sizeDelta = {-2 * inset, -2 * inset};
    auto* image = n->AddComponent<Image>();
    image->picture = picture;
    image->raycastTarget = false;
    return image;
}

Text* AddText(Node& parent, const char* name, float size, Color color) {
    Node* n = parent.AddChild(name);
    n->rect().SetStretch();
    auto* text = n->AddComponent<Text>();
    text->bestFit = true;
    text->fontSize = size;
    text->bold = true;
    text->alignment = TextAnchor::MiddleCenter;
    text->color = color;
    text->raycastTarget = false;
    return text;
}

void AddAvatarStage(Node& card, int index) {
    Node* n = AddStage(card, "AvatarStage", index);
    AddPicture(*n, "Avatar", "");
    n->AddComponent<UI_AvatarNotification>();
}

// The child names are the paths that UI_LetterNotification::Setup looks up, "Amount/AmountText"
// among them. Renaming one here alone would leave that part unfilled.
void AddLetterStage(Node& card, int index) {
    Node* n = AddStage(card, "LetterStage", index);
    AddText(*n, "LetterText", 44, Color::FromHex("#3a2357"));
    AddPicture(*n, "Incorrect", "Notifications/cross", 10);
    Node* amount = n->AddChild("Amount");
    amount->rect().SetPlaced({1, 0}, {-8, UI_LetterNotification::kAmountStart}, {36, 36});
    amount->AddComponent<CanvasGroup>();
    auto* badge = amount->AddComponent<Image>();
    badge->picture = "Notifications/amount_badge";
    badge->raycastTarget = false;
    AddText(*amount, "AmountText", 22, Color::White());
    n->AddComponent<UI_LetterNotification>();
}

void AddWheelPieceStage(Node& card, int index) {
    Node* n = AddStage(card, "WheelPieceStage", index);
    Node* holder = n->AddChild("Holder");
    holder->rect().SetStretch();
    // The field in words and figures ("1 000 $", "BANKRUPT"): a whole sector picture
    // does not fit a card, and shrunk to one its digits cannot be read.
    Text* field = AddText(*holder, "FieldText", 26, Color::FromHex("#3a2357"));
    field->node()->rect().sizeDelta = {-8, -8};
    field->minFontSize = 12;
    n->AddComponent<UI_WheelPieceNotification>()->holder = holder;
}

void AddPassStage(Node& card, int index) {
    Node* n = AddStage(card, "PassStage", index);
    AddPicture(*n, "PassIcon", "Notifications/pass");
    n->AddComponent<UI_PassNotification>();
}

void AddSolveStage(Node& card, int index) {
    Node* n = AddStage(card, "SolveStage", index);
    AddPicture(*n, "SolveIcon", "Notifications/solve");
    AddPicture(*n, "IncorrectIcon", "Notifications/cross", 10);
    n->AddComponent<UI_SolveNotification>();
}

enum class Stage { Avatar, Letter, Piece, Pass, Solve };

// A name that is already registered is left alone, so repeated calls do no harm and an earlier
// template of the same name stays in use.
void RegisterCard(const std::string& name, std::vector<Stage> parts) {
    if (Templates::Has(name))
        return;
    // Name and parts are captured by value, because the builder runs after this call has returned.
    Templates::Register(name, [name, parts](Node& parent) {
        Node* card = parent.AddChild(name);
        // Three parts give a width of 292. The height of 100 leaves 8 above and below the stages.
        const float width = 16 + parts.size() * kStagePitch;
        card->rect().SetPlaced({0.5f, 0.5f}, {0, 0}, {width, kStageSize + 16});
        card->AddComponent<CanvasGroup>();
        auto* back = card->AddComponent<Image>();
        back->picture = "Notifications/card";
        back->raycastTarget = false;
        int i = 0;
        for (Stage s : parts) {
            switch (s) {
                case Stage::Avatar:
                    AddAvatarStage(*card, i);
                    break;
                case Stage::Letter:
                    AddLetterStage(*card, i);
                    break;
                case Stage::Piece:
                    AddWheelPieceStage(*card, i);
                    break;
                case Stage::Pass:
                    AddPassStage(*card, i);
                    break;
                case Stage::Solve:
                    AddSolveStage(*card, i);
                    break;
            }
            ++i;
        }
        // Added once the stages are in place, since its Awake collects them from the children.
        card->AddComponent<UI_ActionNotification>();
        return card;
    });
}

// The one table from kind of action to template name. RegisterTemplates reads it with at(), which
// throws for a missing kind, so a new card needs an entry here as well as a registration there.
const std::map<ActionType, std::string>& DefaultCards() {
    static const std::map<ActionType, std::string> cards{
        {ActionType::LetterSelected, "UI_LetterSelectedNotification"},
        {ActionType::PlayerLetterSelected, "UI_PlayerLetterSelectedNotification"},
        {ActionType::WheelPieceSeleted, "UI_WheelPieceSelectedNotification"},
        {ActionType::Pass, "UI_PassNotification"},
        {ActionType::Solve, "UI_SolveNotification"},
    };
    return cards;
}

}  // namespace

void UI_ActionNotificationsController::RegisterTemplates() {
    // Every stage of a card can be filled from the record of its kind: the local
    // player's own letter has no avatar.
    const auto& cards = DefaultCards();
    RegisterCard(cards.at(ActionType::LetterSelected), {Stage::Letter});
    RegisterCard(cards.at(ActionType::PlayerLetterSelected), {Stage::Avatar, Stage::Letter});
    RegisterCard(cards.at(ActionType::WheelPieceSeleted),
                 {Stage::Avatar, Stage::Piece, Stage::Letter});
    RegisterCard(cards.at(ActionType::Pass), {Stage::Avatar, Stage::Pass});
    RegisterCard(cards.at(ActionType::Solve), {Stage::Avatar, Stage::Solve});
}

UI_ActionNotificationsController::UI_ActionNotificationsController()
    : _interfaceFactory(DefaultCards()) {}

UI_ActionNotificationsController* UI_ActionNotificationsController::Build(Node& parent) {
    RegisterTemplates();
    Node* n = parent.AddChild(std::string(kNodeName));
    // Spans the parent's top edge with the pivot at its own bottom, so the strip of 110 sits 10
    // above the parent and has room for a card 100 high.
    n->rect().anchorMin = {0, 1};
    n->rect().anchorMax = {1, 1};
    n->rect().pivot = {0.5f, 0};
    n->rect().sizeDelta = {0, 110};
    n->rect().anchoredPosition = {0, 10};
    return n->AddComponent<UI_ActionNotificationsController>();
}

// Gives null for a missing record, a kind without a template name, or a card that could not be
// made. The card destroys itself after its fade-out, so a caller must not keep the returned
// pointer beyond that.
UI_ActionNotification* UI_ActionNotificationsController::ShowNotification(
    std::shared_ptr<const IActionData> data) {
    if (!data || !node())
        return nullptr;
    auto it = _interfaceFactory.find(data->Type());
    if (it == _interfaceFactory.end())
        return nullptr;
    if (!Templates::Has(it->second))
        RegisterTemplates();
    Node* card = Templates::Create(it->second, *node());
    auto* notification = card ? card->GetComponent<UI_ActionNotification>() : nullptr;
    if (!notification)
        return nullptr;
    // The record is moved away here, so its type has to be read before this point.
    notification->SetupNotification(std::move(data));
    return notification;
}

}  // namespace velmora
