/*
 * Looks up the map's pictures by name and moves the things that decorate the map: the fog, the
 * clouds, the world caption and the opening curtain. The picture tables are filled once, on first
 * use, and the fog asks them for its world's picture. Caption and curtain are both driven by
 * tweens and destroy their own nodes when the tween ends. The curtain has a fixed order: its
 * template is registered, a copy is created, Setup writes the texts, Start measures the cloud
 * banks and starts the tween, and Step then places everything for each tween value.
 */
#include "game/story_mode/MapDecorations.h"

#include <algorithm>

#include "engine/scene/Bind.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "game/localization/LanguageController.h"

namespace velmora {

// The tables are built on the first call and shared from then on. A button key is the kind, an
// underscore and the state, so "boss_locked" leads to "StoryMode/level_boss_locked".
const LevelsSpritesManager& LevelsSpritesManager::Shared() {
    static const LevelsSpritesManager manager = [] {
        LevelsSpritesManager m;
        for (const char* kind : {"normal", "miniboss", "boss"}) {
            for (const char* state : {"locked", "active", "completed"}) {
                std::string name = std::string(kind) + "_" + state;
                m.levelsButtonsSprites.push_back({name, "StoryMode/level_" + name});
            }
            // The glow does not depend on the state, so there is one per kind, under a key such as
            // "miniboss_glow".
            m.levelsButtonsSprites.push_back(
                {std::string(kind) + "_glow", "StoryMode/glow_" + std::string(kind)});
        }
        // Only worlds 1 to 29 get an entry here. A lookup for world 30 finds nothing, and the fog
        // is then hidden.
        for (int world = 1; world <= 29; ++world)
            m.fogSprites.push_back({"world " + std::to_string(world) + " fog",
                                    "WorldMaps/world_" + std::to_string(world) + "_fog"});
        return m;
    }();
    return manager;
}

namespace {
std::optional<std::string> FirstNamed(const std::vector<LevelsSpritesManager::Entry>& list,
                                      const std::string& name) {
    // The match is exact and the first entry wins, so a duplicate added later would never be
    // found.
    for (const auto& [n, picture] : list)
        if (n == name)
            return picture;
    return std::nullopt;
}
}  // namespace

std::optional<std::string> LevelsSpritesManager::GetSprite(const std::string& name) const {
    return FirstNamed(levelsButtonsSprites, name);
}

std::optional<std::string> LevelsSpritesManager::GetFogSprite(const std::string& name) const {
    return FirstNamed(fogSprites, name);
}

// ---------------------------------------------------------------------------------

void StoryModeOverlayFog::SetWorldFog(int worldId) {
    if (!image)
        image = node()->GetComponent<Image>();
    if (!image)
        return;
    // This key must be spelled exactly as Shared builds it, spaces included, or the fog disappears
    // without an error.
    auto picture =
        LevelsSpritesManager::Shared().GetFogSprite("world " + std::to_string(worldId) + " fog");
    image->picture = picture.value_or("");
    // The node is switched both ways, so fog hidden for one world comes back when a later call
    // names a world that has a picture.
    image->node()->SetActive(picture.has_value());
}

// ---------------------------------------------------------------------------------

void Clouds::Start() {
    start_ = node()->rect().anchoredPosition;
    scroll_ = node()->GetComponentInParent<ScrollRect>();
}

void Clouds::LateUpdate() {
    if (!scroll_)
        return;
    Node* content = scroll_->content.Get();
    if (!content)
        return;
    // The place is worked out from the start position each time, not added to the last one, so no
    // error builds up. With a start y of 300, a multiplier of 0.2 and the content at -500, the
    // cloud sits at 200.
    node()->rect().anchoredPosition = {
        start_.x, start_.y + content->rect().anchoredPosition.y * offsetMultiplier};
}

// ---------------------------------------------------------------------------------

void WorldInfoPanel::ShowThenFadeOut() {
    // A fade still running from an earlier call would pull the alpha down again, so it is stopped
    // before the group is set to full view.
    fade_.Stop();
    if (group)
        group->alpha = 1;
    fade_ = Tweens::Fade(group, 0, fadeTime).SetDelay(fadeOutDelay).OnComplete(Bind(this, [this] {
        Destroy(node());
    }));
}

// ---------------------------------------------------------------------------------

namespace {

Text* AddCentredText(Node& parent, const char* name, Vec2 position, Vec2 size, float fontSize) {
    Node* n = parent.AddChild(name);
    n->rect().SetPlaced({0.5f, 0.5f}, position, size);
    auto* text = n->AddComponent<Text>();
    text->fontSize = fontSize;
    text->bold = true;
    text->alignment = TextAnchor::MiddleCenter;
    text->color = Color::FromHex("#4a1a9a");
    text->raycastTarget = false;
    return text;
}

Node* BuildTransition(Node& parent) {
    Node* panel = parent.AddChild(UINewWorldTransition::kTemplate);
    panel->rect().SetStretch();
    auto* transition = panel->AddComponent<UINewWorldTransition>();

    Node* colour = panel->AddChild("Colour");
    colour->rect().SetStretch();
    transition->colourImage = colour->AddComponent<Image>();
    transition->colourImage->color = Color::FromHex("#f4eeff");

    // The cloud banks cover the screen and meet in the middle.
    Node* upper = panel->AddChild("UpperClouds");
    // Anchors and pivot lie on the top edge and the width follows the parent. Each bank is 700
    // high, so on a panel 1280 high the two overlap by 120.
    upper->rect().anchorMin = {0, 1};
    upper->rect().anchorMax = {1, 1};
    upper->rect().pivot = {0.5f, 1};
    upper->rect().sizeDelta = {0, 700};
    upper->AddComponent<Image>()->picture = "StoryMode/transition_upper";
    transition->upperClouds = upper;
    Node* lower = panel->AddChild("LowerClouds");
    lower->rect().anchorMin = {0, 0};
    lower->rect().anchorMax = {1, 0};
    lower->rect().pivot = {0.5f, 0};
    lower->rect().sizeDelta = {0, 700};
    lower->AddComponent<Image>()->picture = "StoryMode/transition_lower";
    transition->lowerClouds = lower;

    transition->worldNumberText = AddCentredText(*panel, "WorldNumberText", {0, 60}, {640, 70}, 52);
    transition->worldNameText = AddCentredText(*panel, "WorldNameText", {0, -30}, {640, 110}, 44);
    return panel;
}

}  // namespace

void UINewWorldTransition::RegisterTemplate() {
    if (!Templates::Has(kTemplate))
        Templates::Register(kTemplate, BuildTransition);
}

void UINewWorldTransition::Setup(int currentWorld) {
    // Only Polish gets the two captions. In another language, or with no language controller, both
    // texts are empty and the curtain opens without words.
    const LanguageController* language = LanguageController::Current();
    const bool polish = language && language->Language() == "pl";
    if (worldNumberText)
        worldNumberText->text =
            polish ? language->GetString("world_text") + " " + std::to_string(currentWorld) : "";
    if (worldNameText)
        worldNameText->text = polish ? language->GetWorldName(currentWorld) : "";
}

void UINewWorldTransition::Start() {
    // The end points need the panel's real height, so they are worked out here and not in the
    // template. With a height of 1280 and an upper start of -100, the upper bank ends at 1230.
    const float h = node()->WorldRect().height;
    if (upperClouds) {
        upperStart = upperClouds->rect().anchoredPosition.y;
        upperEnd = h + upperStart * 0.5f;
    }
    if (lowerClouds) {
        lowerStart = lowerClouds->rect().anchoredPosition.y;
        lowerEnd = lowerStart * 0.5f - h;
    }
    Tweens::Value(node(), 0.f, 1.f, duration, Bind(this, &UINewWorldTransition::Step))
        .SetDelay(delay)
        .SetEase(Ease::Linear)
        .OnComplete(Bind(this, [this] { Destroy(node()); }));
}

void UINewWorldTransition::Step(float p) {
    // The colour and texts fade twice as fast as the clouds move: at p = 0.25 they are half
    // visible, and from p = 0.5 they are gone while the banks travel on.
    const float alpha = std::clamp(1 - 2 * p, 0.f, 1.f);
    // The list type is spelled out because the pointers are of different classes and the compiler
    // could not deduce one common type.
    for (Graphic* g : std::initializer_list<Graphic*>{colourImage, worldNumberText, worldNameText})
        ImageExtension::SetAlpha(g, alpha);
    const float t = std::clamp(p, 0.f, 1.f);
    if (upperClouds)
        upperClouds->rect().anchoredPosition.y = upperStart + t * (upperEnd - upperStart);
    if (lowerClouds)
        lowerClouds->rect().anchoredPosition.y = lowerStart + t * (lowerEnd - lowerStart);
}

}  // namespace velmora
