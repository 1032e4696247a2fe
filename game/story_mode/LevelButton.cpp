/*
 * Works out how a story level's button looks and puts up the sign beside a mini-boss button. On
 * waking, a button reads its progress and counts from ProgressManager, picks its picture, glow and
 * touchability, and then puts up its sign, which prints those counts. A press is handed to the
 * StoryModeController found among the button's parents. Signs come from three templates that share
 * one builder.
 */
#include "game/story_mode/LevelButton.h"

#include "engine/scene/Bind.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/localization/LanguageController.h"
#include "game/story_mode/StoryModeController.h"

namespace velmora {
namespace {

// Names with fewer letters than this fit the short sign.
constexpr std::size_t kShortNameLetters = 9;

// The centre is measured from the sign's lower left corner, because both anchors are {0, 0}.
Text* AddSignText(Node& sign, const char* name, Vec2 centre, Vec2 size, float fontSize) {
    Node* n = sign.AddChild(name);
    n->rect().anchorMin = n->rect().anchorMax = {0, 0};
    n->rect().anchoredPosition = centre;
    n->rect().sizeDelta = size;
    auto* text = n->AddComponent<Text>();
    text->fontSize = fontSize;
    text->bold = true;
    text->alignment = TextAnchor::MiddleCenter;
    text->color = Color::FromHex("#fff6e0");
    text->raycastTarget = false;
    return text;
}

// Signs are drawn with the post on the right and the board pointing at the button;
// the pivot is the right edge, so the sign stands beside the button on either side.
Node* BuildSign(Node& parent, const char* name, const char* picture, Vec2 size, bool withName) {
    // The node is named without the templates' folder, so paths to it stay paths.
    std::string_view nodeName(name);
    // Takes "Prefabs/SignWithShortName" down to "SignWithShortName". Without a slash rfind gives
    // npos, and npos + 1 wraps to 0, so the name stays whole.
    nodeName.remove_prefix(nodeName.rfind('/') + 1);
    Node* sign = parent.AddChild(std::string(nodeName));
    sign->rect().anchorMin = sign->rect().anchorMax = {1, 0.5f};
    sign->rect().pivot = {1, 0.5f};
    sign->rect().sizeDelta = size;
    // Over the buttons that come after it on the path (below the overlay).
    auto* layer = sign->AddComponent<Canvas>();
    layer->overrideSorting = true;
    layer->sortingOrder = 1;
    auto* image = sign->AddComponent<Image>();
    image->picture = picture;
    image->raycastTarget = false;
    auto* controller = sign->AddComponent<SignController>();
    // The board is the upper part of the picture, left of the post.
    const float boardWidth = size.x - 40;
    // On the 200 by 130 sign the board is 160 wide, so both texts centre on x = 8 + 80 = 88 and
    // are 148 wide, the name at y = 96 and the value at y = 62. Without a name, nameText stays
    // null.
    if (withName) {
        controller->nameText = AddSignText(*sign, "NameText", {8 + boardWidth / 2, size.y - 34},
                                           {boardWidth - 12, 34}, 22);
        controller->valueText = AddSignText(*sign, "ValueText", {8 + boardWidth / 2, size.y - 68},
                                            {boardWidth - 12, 30}, 22);
    } else {
        controller->valueText = AddSignText(*sign, "ValueText", {8 + boardWidth / 2, size.y - 50},
                                            {boardWidth - 12, 40}, 26);
    }
    return sign;
}

ProgressManager* Progress() {
    return ProgressManager::Current();
}

}  // namespace

// PutUpSign calls this for each sign, so the Has checks keep a template from being registered
// twice.
void SignController::RegisterTemplates() {
    if (!Templates::Has(kShortName))
        Templates::Register(kShortName, [](Node& parent) {
            return BuildSign(parent, kShortName, "StoryMode/sign_short", {200, 130}, true);
        });
    if (!Templates::Has(kLongName))
        Templates::Register(kLongName, [](Node& parent) {
            return BuildSign(parent, kLongName, "StoryMode/sign_long", {270, 130}, true);
        });
    if (!Templates::Has(kWithoutName))
        Templates::Register(kWithoutName, [](Node& parent) {
            return BuildSign(parent, kWithoutName, "StoryMode/sign_value", {130, 130}, false);
        });
}

// The sign is anchored to the middle of the button's right edge and pivots on its own right edge.
// For a button 100 wide, the default offset gives x = 0 - 100 on the left, which puts the post at
// the button's left edge. On the right x is 0 and the scale of -1 flips the sign about that pivot,
// so it spreads away from the button.
void SignController::SetSideOfSignAndPosition(bool signOnLeftSide, Node& button) {
    RectTransform& r = node()->rect();
    const float buttonWidth = button.rect().sizeDelta.x;
    if (signOnLeftSide) {
        r.anchoredPosition = {offset.x - buttonWidth, offset.y};
        r.localScale.x = 1;
        return;
    }
    r.anchoredPosition = {offset.x, offset.y};
    r.localScale.x = -1;
    for (Text* text : {nameText, valueText})
        if (text)
            text->node()->rect().localScale.x = -1;
}

// ---------------------------------------------------------------------------------

void LevelButton::Awake() {
    if (!canvasGroup)
        canvasGroup = node()->GetComponent<CanvasGroup>();
    if (!click_.Active())
        if (auto* button = node()->GetComponent<Button>())
            click_ = button->onClick.Subscribe(Bind(this, &LevelButton::OnPressed));
    // Refresh has to come first, since PutUpSign prints the counts it reads.
    Refresh();
    PutUpSign();
}

// Without a ProgressManager the fields keep their present values, so a fresh button shows as
// locked. A completed level changes its picture but takes no touches.
void LevelButton::Refresh() {
    ProgressManager* manager = Progress();
    const LevelType type = GetLevelType();
    if (manager) {
        maxTransitions = manager->GetMaxLevelTransition(type);
        progress = manager->GetLevelProgress(levelId);
        levelTransitions = manager->GetLevelTransition(type, levelId);
    }
    if (glowImage)
        glowImage->node()->SetActive(false);
    std::string picture = lockedSprite;
    bool touchable = false;
    if (progress == LevelProgress::Active) {
        picture = activeSprite;
        touchable = true;
        if (glowImage)
            glowImage->node()->SetActive(true);
    } else if (progress == LevelProgress::Completed) {
        picture = completedSprite;
    }
    if (buttonImage)
        buttonImage->picture = picture;
    if (canvasGroup) {
        canvasGroup->interactable = touchable;
        canvasGroup->blocksRaycasts = touchable;
    }
}

void LevelButton::OnPressed() {
    if (auto* map = node()->GetComponentInParent<StoryModeController>())
        map->OnLevelButtonPressed(this);
}

void LevelButtonMiniBoss::PutUpSign() {
    SignController::RegisterTemplates();
    if (SignController* old = sign_.Get())
        Destroy(old->node());
    const LanguageController* language = LanguageController::Current();
    const bool polish = language && language->Language() == "pl";
    std::string name;
    const char* templateName = SignController::kWithoutName;
    if (polish) {
        auto* map = node()->GetComponentInParent<StoryModeController>();
        const int world = map ? map->currentWorldIndex : 1;
        // Integer division turns every fifth level into a city index from 0: levelId 4 gives 5 / 5
        // - 1 = 0 and levelId 9 gives 1.
        name = language->GetCityName(world, (levelId + 1) / 5 - 1);
        // Letters are counted, not bytes, as Polish letters such as ł take two bytes in UTF-8.
        // Eight letters still fit the short sign, nine take the long one.
        templateName = Utf8Length(name) < kShortNameLetters ? SignController::kShortName
                                                            : SignController::kLongName;
    }
    Node* made = Templates::Create(templateName, *node());
    auto* sign = made ? made->GetComponent<SignController>() : nullptr;
    if (!sign)
        return;
    sign_ = sign;
    if (sign->nameText)
        sign->nameText->text = name;
    if (sign->valueText)
        sign->valueText->text =
            std::to_string(levelTransitions) + "/" + std::to_string(maxTransitions);
    sign->SetSideOfSignAndPosition(signOnLeftSide, *node());
}

}  // namespace velmora
