/*
 * Builds the map of the player's current world and leads from a pressed level button into the game
 * room. Start loads the world, restores the scroll position, and then puts up the curtain and
 * caption when they are due. Update reveals the map picture strip by strip over the following
 * frames. The player's record is shared state: it holds the progress, the scroll position and the
 * last world whose caption was shown, and it is saved before the map is left through a level or
 * the back action.
 */
#include "game/story_mode/StoryModeController.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/scene/Templates.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "game/game_room/LevelData.h"
#include "game/game_room/LevelEnd.h"
#include "game/localization/LanguageController.h"
#include "game/player_state/Globals.h"
#include "game/player_state/UserPreferences.h"
#include "game/startup/LoadingCanvasController.h"
#include "game/startup/SceneNames.h"
#include "game/story_mode/LevelButton.h"
#include "game/story_mode/MapDecorations.h"
#include "game/story_progress/WorldMap.h"

namespace velmora {
namespace {

std::string_view TypeName(LevelType type) {
    switch (type) {
        case LevelType::MiniBoss:
            return "MiniBoss";
        case LevelType::Boss:
            return "Boss";
        default:
            return "Normal";
    }
}

// These words are the first half of the sprite keys in LevelsSpritesManager, so they must stay in
// step with the kinds listed there.
std::string KindName(LevelType type) {
    switch (type) {
        case LevelType::MiniBoss:
            return "miniboss";
        case LevelType::Boss:
            return "boss";
        default:
            return "normal";
    }
}

PlayerData* Record() {
    UserPreferences* prefs = UserPreferences::Instance();
    // The pointer leads into the preferences object itself, so a change made through it is part of
    // what the next Save works on.
    return prefs ? &prefs->playerData : nullptr;
}

// Makes one level button with its glow, face and number, and returns it with its node still
// inactive. The caller switches the node on once the fields are filled.
LevelButton* AddLevelButton(Node& world, const WorldMap::Button& b) {
    const float d = WorldMap::ButtonDiameter(b.type);
    Node* n = world.AddChild("Level_" + std::to_string(b.levelId));
    // Both anchors are the world's lower left corner, so the map's button positions are measured
    // from there.
    n->rect().anchorMin = n->rect().anchorMax = {0, 0};
    n->rect().anchoredPosition = b.position;
    n->rect().sizeDelta = {d, d};
    n->AddComponent<CanvasGroup>();

    const LevelsSpritesManager& sprites = LevelsSpritesManager::Shared();
    const std::string kind = KindName(b.type);
    Node* glow = n->AddChild("Glow");
    glow->rect().SetPlaced({0.5f, 0.5f}, {0, 0}, {d + 80, d + 80});
    auto* glowImage = glow->AddComponent<Image>();
    // A missing sprite gives an empty picture name here and in the state sprites below.
    glowImage->picture = sprites.GetSprite(kind + "_glow").value_or("");
    glowImage->raycastTarget = false;
    // A slow breath, so the eye finds the level to play.
    Tweens::Scale(glow, 1.12f, 0.8f).SetLoops(-1, LoopType::PingPong).SetEase(Ease::InOutSine);

    Node* face = n->AddChild("ButtonImage");
    face->rect().SetPlaced({0.5f, 0.5f}, {0, 0}, {d + 24, d + 24});
    auto* image = face->AddComponent<Image>();

    Node* number = n->AddChild("Number");
    number->rect().SetPlaced({0.5f, 0.5f}, {0, b.type == LevelType::Boss ? -10.f : 4.f},
                             {d, d * 0.5f});
    auto* text = number->AddComponent<Text>();
    // Level ids count from 0 but players see them from 1, so level 0 carries the number 1.
    text->text = std::to_string(b.levelId + 1);
    text->fontSize = b.type == LevelType::Normal ? 36 : 42;
    text->bold = true;
    text->alignment = TextAnchor::MiddleCenter;
    text->color = Color::FromHex("#4a1a6a");
    text->raycastTarget = false;

    auto* button = n->AddComponent<Button>();
    button->targetGraphic = image;
    // Locked and completed buttons show their own pictures, not a faded look.
    button->colors.disabled = Color::White();

    LevelButton* level = nullptr;
    switch (b.type) {
        case LevelType::MiniBoss: {
            // The side is authored: set before the button wakes and puts up its sign.
            n->SetActive(false);
            auto* mini = n->AddComponent<LevelButtonMiniBoss>();
            mini->signOnLeftSide = b.signOnLeftSide;
            level = mini;
            break;
        }
        case LevelType::Boss:
            n->SetActive(false);
            level = n->AddComponent<LevelButtonBoss>();
            break;
        default:
            // As with the other kinds, the node is off before the component is added, so the
            // button does not wake before its id, sprites and images below are set.
            n->SetActive(false);
            level = n->AddComponent<LevelButtonNormal>();
            break;
    }
    level->levelId = b.levelId;
    level->lockedSprite = sprites.GetSprite(kind + "_locked").value_or("");
    level->activeSprite = sprites.GetSprite(kind + "_active").value_or("");
    level->completedSprite = sprites.GetSprite(kind + "_completed").value_or("");
    level->buttonImage = image;
    level->glowImage = glowImage;
    level->canvasGroup = n->GetComponent<CanvasGroup>();
    return level;
}

}  // namespace

int StoryModeController::DisplayedWorld() {
    ProgressManager* progress = ProgressManager::Current();
    if (!progress)
        return 1;
    // The repair can change the record, even move the player to the next world, so it has to come
    // before the number is read.
    progress->FixProgress();
    return progress->DisplayedWorld();
}

void StoryModeController::Awake() {
    if (BackManager* back = BackManager::Instance())
        back->RegisterObject(this);
}

void StoryModeController::OnDestroy() {
    // Undoes the registration from Awake, so the back manager is not left with a pointer to a
    // destroyed controller.
    if (BackManager* back = BackManager::Existing())
        back->UnregisterObject(this);
}

void StoryModeController::Start() {
    // This comes first because the code below compares against currentWorldIndex, and a scroll
    // position only makes sense once the content has the new map's height.
    LoadWorldOnMap();
    PlayerData* player = Record();
    if (!player)
        return;
    if (scroll) {
        // A world higher than the last one visited opens at position 0, since the saved position
        // belongs to another map. Coming from world 3 to world 4 resets the scroll; returning to
        // world 4 later restores it.
        if (player->lastVisitedWorldId < currentWorldIndex) {
            scroll->SetVerticalNormalizedPosition(0);
            player->lastVisitedWorldId = currentWorldIndex;
        } else {
            scroll->SetVerticalNormalizedPosition(player->storyModeMapNormalizedPosition);
        }
    }
    // The curtain depends on the level alone, so it appears each time the map starts while the
    // player is still on the world's first level.
    if (player->currentLevel == 0 && panelsParent) {
        UINewWorldTransition::RegisterTemplate();
        if (Node* panel = Templates::Create(UINewWorldTransition::kTemplate, *panelsParent))
            if (auto* transition = panel->GetComponent<UINewWorldTransition>())
                transition->Setup(player->currentWorld);
    }
    // The text is set before the fade because the next call may destroy the panel.
    SetWorldInfoPanelText();
    FadeOutWorldInfoPanel();
}

void StoryModeController::LoadWorldOnMap() {
    currentWorldIndex = DisplayedWorld();
    if (!mapContent)
        return;
    // The old world goes at once, so the new node is not added beside another of the same name.
    if (Node* old = mapContent->Find(kWorldNode))
        DestroyImmediate(old);
    // The last pressed button belonged to the world just removed.
    itsLevelButton = nullptr;
    BuildWorld(WorldMap::Load(currentWorldIndex));
    if (fog)
        fog->SetWorldFog(currentWorldIndex);
}

void StoryModeController::BuildWorld(const WorldMap& map) {
    // Only the height follows the map; the content keeps its own width.
    mapContent->rect().sizeDelta = {mapContent->rect().sizeDelta.x, map.size.y};
    Node* world = mapContent->AddChild(kWorldNode);
    world->rect().anchorMin = {0.5f, 0};
    world->rect().anchorMax = {0.5f, 0};
    world->rect().pivot = {0.5f, 0};
    world->rect().sizeDelta = map.size;
    world->rect().localScale = {1, 1, 1};
    // Transparent, for the drags that move the map.
    world->AddComponent<Image>()->color = Color::Clear();
    // The picture's strips wait, inactive, to be shown one a frame (Update).
    tiles_.clear();
    // Strips are stacked upwards from the bottom edge. A map 2400 high in 4 strips gives 600 each,
    // and strip 2 starts at y = 1200.
    const float tileHeight = map.size.y / static_cast<float>(map.tiles);
    for (int k = 0; k < map.tiles; ++k) {
        Node* tile = world->AddChild("Tile_" + std::to_string(k));
        tile->rect().anchorMin = tile->rect().anchorMax = {0, 0};
        tile->rect().pivot = {0, 0};
        tile->rect().anchoredPosition = {0, k * tileHeight};
        tile->rect().sizeDelta = {map.size.x, tileHeight};
        auto* image = tile->AddComponent<Image>();
        image->picture = map.TilePicture(k);
        // Strips ignore touches so that drags reach the transparent image on the world node.
        image->raycastTarget = false;
        tile->SetActive(false);
        tiles_.push_back(tile);
    }
    // Inactive while the buttons are made: they wake together, once the world is whole.
    world->SetActive(false);
    // Each button is marked active here, but it stays asleep while its parent is off.
    for (const WorldMap::Button& b : map.buttons)
        AddLevelButton(*world, b)->node()->SetActive(true);
    world->SetActive(true);
}

void StoryModeController::Update() {
    // One strip of the picture a frame, the one nearest the middle of the view first:
    // rasterising the whole map at once would hold one frame up for a tenth of a second.
    Node* next = nullptr;
    float best = 0;
    const float middle = 640;
    for (const WeakRef<Node>& ref : tiles_) {
        Node* tile = ref.Get();
        // A strip's own active flag records that it has been shown, so no separate counter is
        // needed. Once all are on, the loop finds nothing to do. Strips whose node has been
        // destroyed are skipped.
        if (!tile || tile->activeSelf())
            continue;
        // With strip centres at 100, 700 and 1500 the distances are 540, 60 and 860, so the second
        // strip is shown first, then the first, then the third.
        const float distance = std::abs(tile->WorldCenter().y - middle);
        if (!next || distance < best) {
            next = tile;
            best = distance;
        }
    }
    if (next)
        next->SetActive(true);
}

void StoryModeController::OnLevelButtonPressed(LevelButton* button) {
    if (!button)
        return;
    itsLevelButton = button;
    const LevelType type = button->GetLevelType();
    Log::Info("Kliknieto w przycisk poziomu: " + std::to_string(button->GetLevelId()) + "   " +
              std::string(TypeName(type)));
    // The game room gets its level through Globals, so this must be set before the scene is
    // loaded. The world passed on is the displayed one, not the ever-growing progress number.
    if (Globals* globals = Globals::Instance())
        globals->levelData = std::make_shared<StoryModeLevelData>(
            currentWorldIndex, button->GetLevelId(), type, button->GetLevelTransitions());
    if (UserPreferences* prefs = UserPreferences::Instance()) {
        if (scroll)
            prefs->playerData.storyModeMapNormalizedPosition = scroll->verticalNormalizedPosition();
        prefs->Save();
    }
    LoadingCanvasController::LoadScene(SceneNames::kGameRoom);
}

bool StoryModeController::IsLevelUnlocked() const {
    // Judges the button pressed last, so the answer is false before a first press and after the
    // world has been rebuilt.
    return itsLevelButton && (itsLevelButton->GetLevelProgress() == LevelProgress::Active ||
                              itsLevelButton->GetLevelProgress() == LevelProgress::Completed);
}

void StoryModeController::SetWorldInfoPanelText() {
    const int world = DisplayedWorld();
    if (!worldInfoPanel || !worldInfoPanel->worldInfoText)
        return;
    const LanguageController* language = LanguageController::Current();
    // Without a language controller the caption falls back to English, as in "World 3".
    worldInfoPanel->worldInfoText->text =
        (language ? language->GetString("StoryModeWorldInfoPanelCaption") : std::string("World")) +
        " " + std::to_string(world);
}

void StoryModeController::FadeOutWorldInfoPanel() {
    if (!worldInfoPanel)
        return;
    PlayerData* player = Record();
    // The caption is for worlds above the last one announced: with 4 stored, world 5 shows it and
    // world 4 does not. Without a record it is not shown either.
    if (!player || player->worldIdOfLastShownBadge >= currentWorldIndex) {
        Destroy(worldInfoPanel->node());
        // Cleared so that later calls see there is no panel and return early.
        worldInfoPanel = nullptr;
        return;
    }
    worldInfoPanel->ShowThenFadeOut();
    // Stored and saved as the fade begins, so leaving the game during the fade does not bring the
    // caption back next time.
    player->worldIdOfLastShownBadge = currentWorldIndex;
    if (UserPreferences* prefs = UserPreferences::Instance())
        prefs->Save();
}

void StoryModeController::OnBackAction() {
    if (UserPreferences* prefs = UserPreferences::Instance()) {
        // The position is taken before the save, so the map can reopen where the player left it.
        if (scroll)
            prefs->playerData.storyModeMapNormalizedPosition = scroll->verticalNormalizedPosition();
        prefs->Save();
    }
    Log::Info("Back on the map: leaving the game");
    Application::Quit();
}

}  // namespace velmora
