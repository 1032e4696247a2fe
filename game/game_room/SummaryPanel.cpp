#include "game/game_room/SummaryPanel.h"

#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/game_room/Events.h"
#include "game/game_room/GameRoomController.h"
#include "game/game_room/LevelEnd.h"
#include "game/localization/LanguageController.h"
#include "game/localization/StringFormatter.h"
#include "game/ui_animation/CanvasPanelAnimation.h"

namespace velmora::UI::Summary {
namespace {

template <typename T>
T* ChildComponent(const Node& parent, std::string_view path) {
    Node* n = parent.Find(path);
    return n ? n->GetComponent<T>() : nullptr;
}

Node* AddButton(Node& parent, const char* name, Vec2 position, const char* picture) {
    Node* n = parent.AddChild(name);
    n->rect().SetPlaced({0.5f, 0}, position, {120, 120});
    n->AddComponent<Image>()->picture = picture;
    n->AddComponent<Button>();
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
    root->AddComponent<Image>()->color = Color{0.09f, 0.05f, 0.2f, 0.85f};

    Node* content = root->AddChild("Content");
    content->rect().SetPlaced({0.5f, 0.5f}, {0, 0}, {600, 760});
    content->AddComponent<Image>()->picture = won ? "Summary/panel_won" : "Summary/panel_lost";

    Node* avatar = content->AddChild("Avatar");
    avatar->rect().SetPlaced({0.5f, 1}, {0, -170}, {200, 200});
    avatar->AddComponent<Image>()->raycastTarget = false;
    Node* frame = content->AddChild("Frame");
    frame->rect().SetPlaced({0.5f, 1}, {0, -170}, {226, 226});
    frame->AddComponent<Image>()->raycastTarget = false;
    Node* nameNode = content->AddChild("Name");
    nameNode->rect().SetPlaced({0.5f, 1}, {0, -320}, {560, 50});
    auto* nameText = nameNode->AddComponent<Text>();
    nameText->fontSize = 36;
    nameText->bold = true;
    nameText->alignment = TextAnchor::MiddleCenter;
    nameText->raycastTarget = false;
    content->AddComponent<SummaryAvatar>();

    if (withMoney) {
        Node* money = content->AddChild("Money");
        money->rect().SetPlaced({0.5f, 0.5f}, {0, -40}, {560, 90});
        money->AddComponent<Image>()->picture = "Summary/money_bar";
        Node* currency = money->AddChild("Currency");
        currency->rect().SetPlaced({0.5f, 0.5f}, {0, 0}, {560, 90});
        Node* amount = currency->AddChild("Amount");
        amount->rect().SetPlaced({0.5f, 0.5f}, {0, 0}, {560, 90});
        auto* amountText = amount->AddComponent<Text>();
        amountText->fontSize = 48;
        amountText->bold = true;
        amountText->alignment = TextAnchor::MiddleCenter;
        amountText->color = Color{1.f, 0.533f, 0.024f, 1};
        amountText->raycastTarget = false;
        money->AddComponent<SummaryMoney>();
    }

    AddButton(*content, "RestartButton", {-120, 60}, "Summary/restart");
    AddButton(*content, "ContinueButton", {120, 60}, "Summary/continue");

    auto* animation = root->AddComponent<CanvasPanelAnimation>();
    animation->content = content;
    animation->hidedAnchoredPosition = {0, -120};
    animation->fadeInEaseType = Ease::OutBack;
    auto* panel = root->AddComponent<SummaryPanel>();
    root->SetActive(true);
    return panel;
}

void SummaryPanel::Awake() {
    DefineConnections();
}

void SummaryPanel::DefineConnections() {
    if (connected_)
        return;
    connected_ = true;
    if (auto* button = ChildComponent<Button>(*node(), "Content/ContinueButton"))
        Listen(button->onClick, [this] { OnContinue(); });
    if (auto* button = ChildComponent<Button>(*node(), "Content/RestartButton"))
        Listen(button->onClick, [this] { OnRestart(); });
}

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
    if (!avatarImage)
        avatarImage = ChildComponent<Image>(*node(), "Avatar");
    if (!frameImage)
        frameImage = ChildComponent<Image>(*node(), "Frame");
    if (!nameText)
        nameText = ChildComponent<Text>(*node(), "Name");
    if (!framesData)
        framesData = std::make_shared<const FramesData>(FramesData::Default());
}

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
// SummaryMoney

void SummaryMoney::Awake() {
    DefineConnections();
}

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
    sequence.InsertCallback(bounceTime - 0.05f, [this] { UpdateWinAmount(); });
    if (currency)
        sequence.Insert(bounceTime + 0.1f, Tweens::Scale(currency, 1.f, sclaeBackTime));
}

}  // namespace velmora::UI::Summary
