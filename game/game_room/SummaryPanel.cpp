/*
 * Builds and runs the panel shown at the end of a level. Build creates the node tree in code, and
 * the components then find their parts by node name, so names and lookup paths must change
 * together. Setup hands one set of data to each element below the panel. Start fades the panel in,
 * and once it is fully shown the money part bounces and swaps the winnings for the total. The
 * buttons just raise events; closing the panel or starting a level is left to the listeners.
 */
#include "game/game_room/SummaryPanel.h"

#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/common/Events.h"
#include "game/game_room/GameRoomController.h"
#include "game/game_room/LevelEnd.h"
#include "game/localization/LanguageController.h"
#include "game/localization/StringFormatter.h"
#include "game/ui_animation/CanvasPanelAnimation.h"

namespace velmora::UI::Summary {
namespace {

// Null when either the node or the component is missing, which lets callers treat each part as
// optional.
template <typename T>
T* ChildComponent(const Node& parent, std::string_view path) {
    Node* n = parent.Find(path);
    return n ? n->GetComponent<T>() : nullptr;
}

// Positions count from the parent's top centre, so a negative y moves the text down. The text
// takes no raycasts and so does not block clicks.
Text* AddText(Node& parent, const char* name, Vec2 position, Vec2 size, float fontSize) {
    Node* n = parent.AddChild(name);
    n->rect().SetPlaced({0.5f, 1}, position, size);
    auto* text = n->AddComponent<Text>();
    text->fontSize = fontSize;
    text->bold = true;
    text->alignment = TextAnchor::MiddleCenter;
    text->raycastTarget = false;
    text->bestFit = true;
    return text;
}

// A wide button: its icon on the left, what it does written beside it.
Node* AddButton(Node& parent, const char* name, Vec2 position, const char* background,
                const char* icon, const char* labelKey) {
    Node* n = parent.AddChild(name);
    n->rect().SetPlaced({0.5f, 0}, position, {270, 100});
    n->AddComponent<Image>()->picture = background;
    n->AddComponent<Button>();
    Node* iconNode = n->AddChild("Icon");
    iconNode->rect().SetPlaced({0, 0.5f}, {48, 2}, {76, 76});
    auto* iconImage = iconNode->AddComponent<Image>();
    iconImage->picture = icon;
    // Icon and label ignore raycasts, so a press on them still reaches the button's own image.
    iconImage->raycastTarget = false;
    Node* labelNode = n->AddChild("Label");
    labelNode->rect().SetPlaced({0, 0.5f}, {180, 4}, {148, 80});
    auto* label = labelNode->AddComponent<Text>();
    label->text = LanguageController::Instance().GetStringWithNewLinesAndSpaces(labelKey);
    label->fontSize = 30;
    label->minFontSize = 18;
    label->bold = true;
    label->alignment = TextAnchor::MiddleCenter;
    label->raycastTarget = false;
    label->bestFit = true;
    return n;
}

}  // namespace

// ---------------------------------------------------------------------------------
// SummaryPanel

SummaryPanel* SummaryPanel::Build(Node& parent, std::string name, bool won, bool withMoney) {
    Node* root = parent.AddChild(std::move(name));
    root->SetActive(false);  // the animation takes its fields before it wakes
    root->rect().SetPlaced({0.5f, 0.5f}, {0, 0}, {720, 1280});
    root->AddComponent<Canvas>()->sortingOrder = 20;
    root->AddComponent<GraphicRaycaster>();
    root->AddComponent<CanvasGroup>();
    // A light shade: the room behind, the board above all, stays in sight.
    root->AddComponent<Image>()->color = Color{0.09f, 0.05f, 0.2f, 0.35f};

    // Below the board, so the solved sentence stays readable behind the panel.
    Node* content = root->AddChild("Content");
    content->rect().SetPlaced({0.5f, 0}, {0, 310}, {600, 580});
    // The won flag picks this picture and nothing else; the title's wording comes later from the
    // data passed to Setup.
    content->AddComponent<Image>()->picture = won ? "Summary/panel_won" : "Summary/panel_lost";

    Node* titleNode = AddText(*content, "Title", {0, -46}, {560, 60}, 40)->node();
    titleNode->AddComponent<SummaryTitle>();

    // "Avatar", "Frame" and "Name" are the names SummaryAvatar looks up below its own node, so
    // they must be direct children of the content. Avatar and frame share one position, and the
    // frame is 18 units larger to surround the picture.
    Node* avatar = content->AddChild("Avatar");
    avatar->rect().SetPlaced({0.5f, 1}, {0, -150}, {132, 132});
    avatar->AddComponent<Image>()->raycastTarget = false;
    Node* frame = content->AddChild("Frame");
    frame->rect().SetPlaced({0.5f, 1}, {0, -150}, {150, 150});
    frame->AddComponent<Image>()->raycastTarget = false;
    AddText(*content, "Name", {0, -245}, {480, 44}, 30);
    content->AddComponent<SummaryAvatar>();

    // Without this block there is no SummaryMoney below the panel, and the loop in OnPanelApear
    // finds nothing to run.
    if (withMoney) {
        Node* money = content->AddChild("Money");
        money->rect().SetPlaced({0.5f, 1}, {0, -340}, {560, 90});
        money->AddComponent<Image>()->picture = "Summary/money_bar";
        // The bounce scales this inner node, not "Money", so the bar's picture keeps its size
        // while the amount grows.
        Node* currency = money->AddChild("Currency");
        currency->rect().SetPlaced({0.5f, 0.5f}, {0, 0}, {560, 90});
        Node* amount = currency->AddChild("Amount");
        amount->rect().SetPlaced({0.5f, 0.5f}, {0, 0}, {440, 80});
        auto* amountText = amount->AddComponent<Text>();
        amountText->fontSize = 48;
        amountText->bold = true;
        amountText->bestFit = true;
        amountText->alignment = TextAnchor::MiddleCenter;
        amountText->color = Color{1.f, 0.533f, 0.024f, 1};
        amountText->raycastTarget = false;
        money->AddComponent<SummaryMoney>();
    }

    // The two centres are 290 apart and each button is 270 wide, which leaves a gap of 20.
    // DefineConnections finds both by these names under "Content".
    AddButton(*content, "RestartButton", {-145, 75}, "Panel/button_pass", "Summary/restart",
              "summary_play_again");
    AddButton(*content, "ContinueButton", {145, 75}, "Panel/button_solve", "Summary/continue",
              "summary_next_level");

    auto* animation = root->AddComponent<CanvasPanelAnimation>();
    animation->content = content;
    // The resting place is read from the content's own position, so moving the content above moves
    // the animation too. Hidden, it sits 120 lower: (0, 190) against (0, 310).
    animation->visibleAnchoredPosition = content->rect().anchoredPosition;
    animation->hidedAnchoredPosition = content->rect().anchoredPosition - Vec2{0, 120};
    animation->fadeInEaseType = Ease::OutBack;
    auto* panel = root->AddComponent<SummaryPanel>();
    // Waking comes last, when all children and fields are in place for the lookups in Awake.
    root->SetActive(true);
    return panel;
}

void SummaryPanel::Awake() {
    DefineConnections();
}

void SummaryPanel::DefineConnections() {
    // A second run would add a second listener to each button, and one press would then raise its
    // event twice.
    if (connected_)
        return;
    connected_ = true;
    if (auto* button = ChildComponent<Button>(*node(), "Content/ContinueButton"))
        Listen(button->onClick, [this] { OnContinue(); });
    if (auto* button = ChildComponent<Button>(*node(), "Content/RestartButton"))
        Listen(button->onClick, [this] { OnRestart(); });
}

// Without an animation nothing would report that the panel is shown, so the appearance is run
// directly. Otherwise the callback is set before FadeIn, so that its report cannot be missed.
void SummaryPanel::Start() {
    auto* animation = node()->GetComponent<CanvasPanelAnimation>();
    if (!animation) {
        OnPanelApear();
        return;
    }
    animation->OnPanelShow = Bind(this, &SummaryPanel::OnPanelApear);
    animation->FadeIn();
}

void SummaryPanel::OnPanelApear() {
    // The animation reports every time it reaches 1; the bounce plays once.
    if (appeared_)
        return;
    appeared_ = true;
    for (SummaryMoney* money : node()->GetComponentsInChildren<SummaryMoney>(true))
        money->OnPanelApear();
}

// Elements are found by interface, so a new part of the panel gets the data without a change here.
// The panel keeps its own copy for Data().
void SummaryPanel::Setup(const SummaryData& data) {
    data_ = data;
    for (ISummaryElement* element : node()->GetComponentsInChildren<ISummaryElement>(true))
        element->Setup(data_);
}

void SummaryPanel::OnContinue() {
    // The room's end of level listens, and releases a finished friends game too.
    Events::UI::SummaryPanelContinue.Invoke();
}

void SummaryPanel::OnRestart() {
    Events::UI::SummaryPanelRestart.Invoke();
}

// ---------------------------------------------------------------------------------
// SummaryAvatar

void SummaryAvatar::Awake() {
    // References set beforehand are kept; the lookup just fills the empty ones.
    if (!avatarImage)
        avatarImage = ChildComponent<Image>(*node(), "Avatar");
    if (!frameImage)
        frameImage = ChildComponent<Image>(*node(), "Frame");
    if (!nameText)
        nameText = ChildComponent<Text>(*node(), "Name");
    if (!framesData)
        framesData = std::make_shared<const FramesData>(FramesData::Default());
}

// Relies on the references filled in Awake. A missing part is skipped, and a colour without a
// sprite leaves the frame's picture as it was.
void SummaryAvatar::Setup(const SummaryData& data) {
    if (Image* image = avatarImage.Get())
        image->picture = data.avatar;
    if (Image* image = frameImage.Get())
        if (auto sprite = framesData ? framesData->Get(data.frameColor) : std::nullopt)
            image->picture = *sprite;
    if (Text* text = nameText.Get())
        text->text = data.name;
}

// ---------------------------------------------------------------------------------
// SummaryTitle

void SummaryTitle::Awake() {
    if (!titleText)
        titleText = node()->GetComponent<Text>();
}

void SummaryTitle::Setup(const SummaryData& data) {
    Text* text = titleText.Get();
    if (!text)
        return;
    const LanguageController& language = LanguageController::Instance();
    // An empty name also selects the "you" text, since the other one needs a name to fill in. With
    // solvedByYou false and the name "Ana", the second text is used.
    text->text =
        data.solvedByYou || data.name.empty()
            ? language.GetStringWithNewLinesAndSpaces("summary_you_solved")
            : StringFormatter::Fill(
                  language.GetStringWithNewLinesAndSpaces("summary_player_solved"), data.name);
}

// ---------------------------------------------------------------------------------
// SummaryMoney

void SummaryMoney::Awake() {
    DefineConnections();
}

// Called from both Awake and Setup, so the amount can be set whichever runs first. The text is
// looked up inside "Currency" first, then directly below this node.
void SummaryMoney::DefineConnections() {
    if (!currencyRect)
        currencyRect = node()->Find("Currency");
    if (!amountText) {
        amountText = ChildComponent<Text>(*node(), "Currency/Amount");
        if (!amountText)
            amountText = ChildComponent<Text>(*node(), "Amount");
    }
}

void SummaryMoney::Start() {
    if (Node* currency = currencyRect.Get())
        currency->rect().localScale = {1, 1, 1};
}

// Shows winAmount and keeps totalWin for the bounce. It has to run before the bounce swaps the
// amounts: a later call puts winAmount back, and the panel does not play the bounce again.
void SummaryMoney::Setup(const SummaryData& data) {
    DefineConnections();
    summaryData = data;
    SetMoney(summaryData.winAmount);
}

void SummaryMoney::SetMoney(int amount) {
    Text* text = amountText.Get();
    if (!text)
        return;
    // The table's suffix as it stands, without the seats' Croatian exception.
    const std::string suffix =
        LanguageController::Instance().GetStringWithNewLinesAndSpaces("currency_suffix");
    text->text = StringFormatter::FormatWithThousandSpace(amount, "+ ", suffix);
}

void SummaryMoney::UpdateWinAmount() {
    SetMoney(summaryData.totalWin);
}

void SummaryMoney::OnPanelApear() {
    Node* currency = currencyRect.Get();
    if (currency)
        currency->rect().localScale = {1, 1, 1};
    Log::Info("Animating!");
    Sequence sequence = Tweens::NewSequence(this);
    if (currency)
        sequence.Insert(0.05f, Tweens::Scale(currency, 1.25f, bounceTime).SetEase(Ease::OutBounce));
    // Not tied to the currency node: without one there is no bounce, but the total still replaces
    // the winnings.
    sequence.InsertCallback(bounceTime - 0.05f, [this] { UpdateWinAmount(); });
    // The shrink starts 0.05 s after the growth ends, so the two tweens do not work on the same
    // scale at once. Both starts derive from bounceTime and must be changed together.
    if (currency)
        sequence.Insert(bounceTime + 0.1f, Tweens::Scale(currency, 1.f, sclaeBackTime));
}

}  // namespace velmora::UI::Summary
