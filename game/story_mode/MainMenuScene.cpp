/*
 * Puts the main menu scene together in code and switches between its two pages. Build makes a menu
 * canvas with the story map, the multiplayer page and an overlay of buttons, plus a separate
 * canvas for panels. The overlay's controller finds its buttons by node name, so the names in
 * Build and Awake have to match. From then on the page toggles and the multiplayer page's back
 * action drive ShowStoryPage and ShowMultiplayerPage, which keep toggles and pages in step.
 * Register ties Build to the scene's name.
 */
#include "game/story_mode/MainMenuScene.h"

#include "engine/scene/Bind.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "game/game_room/InterfaceFactory.h"
#include "game/game_room_scene/GameRoomScene.h"
#include "game/house_ads/HouseAdsViews.h"
#include "game/lobbies/UI_MainMenuMultiplayerPanel.h"
#include "game/localization/LanguageController.h"
#include "game/menus/AudioController.h"
#include "game/menus/Menus.h"
#include "game/menus/ToggleButton.h"
#include "game/server_client/ServerCommunication.h"
#include "game/startup/SceneNames.h"
#include "game/story_mode/MapDecorations.h"
#include "game/story_mode/StoryModeController.h"
#include "game/story_progress/WorldMap.h"

namespace velmora {
namespace {

constexpr int kPanelsSortingOrder = 30;
constexpr float kCloudScale = 0.7f;
// The banner hangs below the top strip and the world's caption (down to 238 from the
// top), clear of the page toggle and of the first levels at the bottom of a new map.
constexpr Vec2 kBannerAnchor{0.5f, 1};
constexpr Vec2 kBannerPosition{0, -350};

// Falls back to the key itself, so a label still shows some text without a language controller.
std::string String(const char* key) {
    const LanguageController* language = LanguageController::Current();
    return language ? language->GetString(key) : std::string(key);
}

Node* Stretched(Node& parent, const char* name) {
    Node* n = parent.AddChild(name);
    n->rect().SetStretch();
    return n;
}

Button* IconButton(Node& parent, const char* name, const char* picture, Vec2 anchor,
                   Vec2 position) {
    Node* n = parent.AddChild(name);
    n->rect().SetPlaced(anchor, position, {104, 104});
    auto* image = n->AddComponent<Image>();
    image->picture = picture;
    auto* button = n->AddComponent<Button>();
    n->AddComponent<PlayButtonSound>();
    return button;
}

// x is the button's offset from the middle of the toggle strip. Build passes -156 and 156, so two
// buttons 300 wide have centres 312 apart and a gap of 12.
ToggleButton* PageToggle(Node& parent, const char* name, const char* key, float x) {
    Node* n = parent.AddChild(name);
    n->rect().SetPlaced({0.5f, 0.5f}, {x, 0}, {300, 84});
    n->AddComponent<Image>();
    Node* label = n->AddChild("Label");
    label->rect().SetPlaced({0.5f, 0.5f}, {0, 4}, {270, 56});
    auto* text = label->AddComponent<Text>();
    text->text = String(key);
    text->fontSize = 28;
    text->bold = true;
    text->alignment = TextAnchor::MiddleCenter;
    text->raycastTarget = false;
    n->AddComponent<Button>();
    n->AddComponent<PlayButtonSound>();
    auto* toggle = n->AddComponent<ToggleButton>();
    toggle->setNativeSize = false;  // the pictures are drawn at the button's size
    return toggle;
}

// Lays out the frame of the map: the scroll view, clouds, fog and caption are made here and handed
// to the StoryModeController or the view, while the content node gets no level buttons in this
// function.
void BuildStoryPage(Node& page, Node& panels) {
    auto* map = page.AddComponent<StoryModeController>();
    map->panelsParent = &panels;

    Node* view = Stretched(page, "MapScrollView");
    // This image covers the view and stays a touch target, unlike the clouds and the fog, so a
    // drag that begins on bare background can reach the scroll.
    auto* viewImage = view->AddComponent<Image>();
    viewImage->color = Color::FromHex("#2a1466");
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->horizontal = false;
    scroll->movementType = ScrollRect::MovementType::Clamped;
    Node* content = view->AddChild("Content");
    // Anchors and pivot lie on the bottom edge, so the content grows upwards when its height
    // changes. A width of 0 means the view's full width, as sizeDelta is added to the anchored
    // span.
    content->rect().anchorMin = {0, 0};
    content->rect().anchorMax = {1, 0};
    content->rect().pivot = {0.5f, 0};
    content->rect().sizeDelta = {0, 1280};
    scroll->content = content;
    scroll->viewport = view;
    map->mapContent = content;
    map->scroll = scroll;

    // The clouds of the displayed world drift between the map and the overlay.
    const WorldMap& world = WorldMap::Load(StoryModeController::DisplayedWorld());
    int index = 0;
    for (const WorldMap::Cloud& c : world.clouds) {
        Node* cloud = view->AddChild("Cloud_" + std::to_string(index++));
        auto* image = cloud->AddComponent<Image>();
        image->picture = c.picture;
        image->raycastTarget = false;
        image->SetNativeSize();
        cloud->rect().anchorMin = cloud->rect().anchorMax = {0, 0};
        cloud->rect().anchoredPosition = c.position;
        // A cloud 100 wide after SetNativeSize is given 260 by 115 instead. The scale below
        // applies to it too, so it shows at 182 by 80.5.
        if (cloud->rect().sizeDelta.x == 100)
            cloud->rect().sizeDelta = {260, 115};
        cloud->rect().localScale = {kCloudScale, kCloudScale, 1};
        cloud->AddComponent<Clouds>()->offsetMultiplier = c.offsetMultiplier;
    }

    Node* fogNode = page.AddChild("Fog");
    // Spans the full width and hangs 260 down from the top edge. It takes no touches, so the map
    // beneath can still be dragged.
    fogNode->rect().anchorMin = {0, 1};
    fogNode->rect().anchorMax = {1, 1};
    fogNode->rect().pivot = {0.5f, 1};
    fogNode->rect().sizeDelta = {0, 260};
    auto* fogImage = fogNode->AddComponent<Image>();
    fogImage->raycastTarget = false;
    map->fog = fogNode->AddComponent<StoryModeOverlayFog>();
    map->fog->image = fogImage;

    Node* caption = page.AddChild("WorldInfoPanel");
    caption->rect().SetPlaced({0.5f, 1}, {0, -190}, {420, 96});
    auto* panel = caption->AddComponent<WorldInfoPanel>();
    panel->group = caption->AddComponent<CanvasGroup>();
    // The caption lies over the map, so touches have to pass through it to the levels and the
    // scroll.
    panel->group->blocksRaycasts = false;
    panel->worldInfoPanelImage = caption->AddComponent<Image>();
    panel->worldInfoPanelImage->picture = "StoryMode/caption";
    Node* captionText = caption->AddChild("WorldInfoPanelText");
    captionText->rect().SetPlaced({0.5f, 0.5f}, {0, 4}, {380, 64});
    panel->worldInfoText = captionText->AddComponent<Text>();
    panel->worldInfoText->fontSize = 40;
    panel->worldInfoText->bold = true;
    panel->worldInfoText->alignment = TextAnchor::MiddleCenter;
    panel->worldInfoText->color = Color::FromHex("#fff3a8");
    panel->worldInfoText->raycastTarget = false;
    map->worldInfoPanel = panel;
}

}  // namespace

void UIStoryModeOverlayController::Awake() {
    communication = node()->GetComponent<ServerCommunication>();
    if (!communication)
        communication = node()->AddComponent<ServerCommunication>();
    if (AudioController* audio = AudioController::Instance())
        audio->ResumeGameMusic();
    if (auto* b = node()->Find("OptionsButton"))
        if (auto* button = b->GetComponent<Button>())
            options_ = button->onClick.Subscribe(
                Bind(this, &UIStoryModeOverlayController::OnOptionsButton));
    if (auto* b = node()->Find("RankingButton"))
        if (auto* button = b->GetComponent<Button>())
            ranking_ = button->onClick.Subscribe(
                Bind(this, &UIStoryModeOverlayController::OnRankingButton));
    if (auto* b = node()->Find("PageToggle/StoryButton"))
        storyToggle = b->GetComponent<ToggleButton>();
    if (auto* b = node()->Find("PageToggle/MultiplayerButton"))
        multiplayerToggle = b->GetComponent<ToggleButton>();
    // The listeners act on switching on and ignore switching off, because each Show method
    // switches the other toggle off itself and that must not change the page again.
    if (storyToggle)
        Listen(storyToggle->OnToggle, [this](bool on) {
            if (on)
                ShowStoryPage();
        });
    if (multiplayerToggle)
        Listen(multiplayerToggle->OnToggle, [this](bool on) {
            if (on)
                ShowMultiplayerPage();
        });
    if (storyToggle)
        storyToggle->Toggle(true);
    if (multiplayerToggle)
        multiplayerToggle->Toggle(false);
}

void UIStoryModeOverlayController::OnDestroy() {
    // The game room has sounds of its own; the map's music waits for the next map.
    if (AudioController* audio = AudioController::Current())
        audio->PauseGameMusic();
}

void UIStoryModeOverlayController::OnOptionsButton() {
    Menus::OpenOptions(*node());
}

void UIStoryModeOverlayController::OnRankingButton() {
    Menus::OpenRanking(*node());
}

// Reached from the story toggle and from the multiplayer page's back action. The second way does
// not go through a toggle, so both are set here. The null checks cover the time before Build has
// set the pages.
void UIStoryModeOverlayController::ShowStoryPage() {
    if (storyToggle)
        storyToggle->Toggle(true);
    if (multiplayerToggle)
        multiplayerToggle->Toggle(false);
    // The map is back under the page before the page slides away.
    if (storyPage)
        storyPage->SetActive(true);
    if (multiplayerPage)
        multiplayerPage->SlideOut();
}

// The story page is left active during the slide, so the map stays behind the incoming page; the
// onShown handler set in Build turns it off afterwards.
void UIStoryModeOverlayController::ShowMultiplayerPage() {
    if (multiplayerToggle)
        multiplayerToggle->Toggle(true);
    if (storyToggle)
        storyToggle->Toggle(false);
    if (multiplayerPage)
        multiplayerPage->SlideIn();
}

namespace MainMenuScene {

void Build(Node& root) {
    GameRoomScene::EnsureServices();
    Node* menu = Stretched(root, "MainMenu");
    menu->AddComponent<Canvas>();
    menu->AddComponent<GraphicRaycaster>();

    // Panels have a canvas of their own at order 30, above the overlay's 2 and the signs' 1, so an
    // opened panel lies over the menu.
    Node* panels = Stretched(root, "Panels");
    panels->AddComponent<Canvas>()->sortingOrder = kPanelsSortingOrder;
    panels->AddComponent<GraphicRaycaster>();
    // InterfaceFactory is shared, so a new build of the menu has to point it at its own panels
    // node.
    InterfaceFactory::Shared().panelsParent = panels;

    Node* story = Stretched(*menu, "StoryModePage");
    BuildStoryPage(*story, *panels);

    UI_MainMenuMultiplayerPanel* multiplayer = UI_MainMenuMultiplayerPanel::Build(*menu);

    Node* overlay = Stretched(*menu, "Overlay");
    // Over the map's signs, which lift themselves over the buttons.
    auto* overlayLayer = overlay->AddComponent<Canvas>();
    overlayLayer->overrideSorting = true;
    overlayLayer->sortingOrder = 2;
    // Both icons are 104 wide with their centres 76 from two screen edges, which leaves a margin
    // of 76 - 52 = 24 units.
    IconButton(*overlay, "OptionsButton", "StoryMode/button_options", {0, 1}, {76, -76});
    IconButton(*overlay, "RankingButton", "StoryMode/button_ranking", {1, 1}, {-76, -76});
    Menus::AddProfileView(*overlay);
    Node* toggle = overlay->AddChild("PageToggle");
    toggle->rect().SetPlaced({0.5f, 0}, {0, 62}, {620, 84});
    PageToggle(*toggle, "StoryButton", "menu_story_mode", -156);
    ToggleButton* rivalry = PageToggle(*toggle, "MultiplayerButton", "menu_multiplayer", 156);
    // In the overlay's layer, so the map's signs never cover it.
    QuilloryAdsManager::HouseAdsViews::CreateBanner(
        *overlay, QuilloryAdsManager::Placement::MAIN_MENU_BANNER, kBannerAnchor, kBannerPosition);
    // Comes after the buttons, since Awake looks up OptionsButton, RankingButton and the two under
    // PageToggle once and skips what it does not find.
    auto* controller = overlay->AddComponent<UIStoryModeOverlayController>();
    controller->storyPage = story;
    controller->multiplayerPage = multiplayer;
    multiplayer->rivalryButton = rivalry;
    // The map rests under the page while the page is in.
    multiplayer->onShown = [story] { story->SetActive(false); };
    multiplayer->onBack = Bind(controller, &UIStoryModeOverlayController::ShowStoryPage);
    // The first visit of a run; it removes itself when there is nothing to show.
    QuilloryAdsManager::HouseAdsViews::CreateStartInterstitial(*panels);
}

// Has to run before the scene is asked for by name; Build then gets the root node to fill.
void Register(World& world) {
    world.RegisterScene(std::string(SceneNames::kMainMenu), Build);
}

}  // namespace MainMenuScene

}  // namespace velmora
