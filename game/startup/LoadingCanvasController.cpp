#include "game/startup/LoadingCanvasController.h"

#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/scene/Bind.h"
#include "engine/scene/Templates.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/startup/SceneNames.h"

namespace velmora {
namespace {

WeakRef<LoadingCanvasController> g_instance;

// How fast the wheel on the loading screen turns, degrees a second.
constexpr float kSpinnerSpeed = -240;
// After the new scene is up, before the overlay fades out (real time).
constexpr double kFadeOutDelay = 0.25;
// While the overlay hides the new scene, its pictures are rasterised a few a frame.
constexpr double kPictureBudgetMs = 4;

Node* BuildOverlay(Node& parent) {
    Node* root = parent.AddChild(LoadingCanvasController::kTemplate);
    root->SetName("LoadingCanvas");
    root->rect().SetStretch();
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = LoadingCanvasController::kSortingOrder;
    root->AddComponent<GraphicRaycaster>();
    root->AddComponent<CanvasGroup>();

    // The whole screen, so nothing below takes a touch while a scene changes.
    Node* background = root->AddChild("Background");
    background->rect().SetStretch();
    auto* image = background->AddComponent<Image>();
    image->picture = "Loading/background";

    Node* logo = root->AddChild("Logo");
    logo->rect().SetPlaced({0.5f, 0.5f}, {0, 250}, {520, 260});
    auto* logoImage = logo->AddComponent<Image>();
    logoImage->picture = "Loading/logo";
    logoImage->raycastTarget = false;

    Node* spinner = root->AddChild("Spinner");
    spinner->rect().SetPlaced({0.5f, 0.5f}, {0, -170}, {180, 180});
    auto* wheel = spinner->AddComponent<Image>();
    wheel->picture = "Loading/spinner";
    wheel->raycastTarget = false;

    root->AddComponent<LoadingCanvasController>();
    return root;
}

}  // namespace

LoadingCanvasController* LoadingCanvasController::Instance() {
    return g_instance.Get();
}

void LoadingCanvasController::RegisterTemplate() {
    if (!Templates::Has(kTemplate))
        Templates::Register(kTemplate, BuildOverlay);
}

void LoadingCanvasController::LoadScene(std::string_view name) {
    World* world = World::Current();
    if (!world)
        return;
    LoadingCanvasController* overlay = Instance();
    if (!overlay || overlay->node()->world() != world) {
        RegisterTemplate();
        Node* made =
            world->quitting() ? nullptr : Templates::Create(kTemplate, world->persistentRoot());
        overlay = made ? made->GetComponent<LoadingCanvasController>() : nullptr;
        if (overlay && overlay->duplicate_)
            overlay = Instance();
    }
    if (!overlay) {
        Log::Warning("Loading screen: cannot be created; loading " + std::string(name) +
                     " directly");
        world->LoadScene(name);
        return;
    }
    overlay->ChangeScene(name);
}

bool LoadingCanvasController::Busy() const {
    return canvas && canvas->enabled();
}

void LoadingCanvasController::Awake() {
    if (LoadingCanvasController* existing = Instance(); existing && existing != this) {
        // One overlay per run: a second one goes at once.
        duplicate_ = true;
        Destroy(node());
        return;
    }
    g_instance = this;
    canvas = node()->GetComponent<Canvas>();
    canvasGroup = node()->GetComponent<CanvasGroup>();
    spinner_ = node()->Find("Spinner");
    if (World* world = node()->world()) {
        world->DontDestroyOnLoad(node());
        sceneChanged_ = world->activeSceneChanged.Subscribe(
            Bind(this, &LoadingCanvasController::OnActiveSceneChanged));
    }
    if (canvas)
        canvas->SetEnabled(false);
}

void LoadingCanvasController::OnDestroy() {
    sceneChanged_.Reset();
    PictureLoading::SetFrameBudgetMs(0);
}

void LoadingCanvasController::Update() {
    if (spinner_ && Busy())
        spinner_->rect().rotationZ += kSpinnerSpeed * Time::unscaledDeltaTime();
}

void LoadingCanvasController::ChangeScene(std::string_view name) {
    if (!canvas || !canvasGroup) {
        if (World* world = node()->world())
            world->LoadScene(name);
        return;
    }
    if (Busy() && !fadingOut_ && (loading_ || fade_.IsActive())) {
        // A second request while one is under way (a double tap): the newest target
        // wins until the load has begun, the fade goes on undisturbed.
        if (!loading_)
            sceneName = std::string(name);
        else
            Log::Warning("Loading screen: " + std::string(name) + " asked for while " + sceneName +
                         " loads; ignored");
        return;
    }
    sceneName = std::string(name);
    PictureLoading::SetFrameBudgetMs(kPictureBudgetMs);
    // During a fade-out the overlay turns back from where it stands.
    const bool turningBack = Busy() && fadingOut_;
    fadingOut_ = false;
    fade_.Stop();
    StopAllRoutines();
    loading_.reset();
    canvas->SetEnabled(true);
    if (!turningBack)
        canvasGroup->alpha = 0;
    fade_ = Tweens::Fade(canvasGroup, 1, fadeAnimationTime)
                .SetIgnoreTimeScale()
                .OnComplete(Bind(this, &LoadingCanvasController::OnFadedIn));
}

void LoadingCanvasController::OnFadedIn() {
    World* world = node()->world();
    if (!world)
        return;
    loading_ = world->LoadSceneAsync(sceneName);
    auto load = loading_;
    StartRoutine([](std::shared_ptr<AsyncSceneLoad> op) -> Routine {
        while (!op->isDone())
            co_await WaitFrame{};
    }(load));
}

void LoadingCanvasController::OnActiveSceneChanged(const std::string&, const std::string& current) {
    if (current == SceneNames::kLoadingScene || !canvas || !canvas->enabled())
        return;
    fadingOut_ = true;
    StartRoutine([](LoadingCanvasController* self) -> Routine {
        co_await WaitRealSeconds{kFadeOutDelay};
        self->FadeOut();
    }(this));
}

void LoadingCanvasController::FadeOut() {
    // What the new scene shows is all drawn by now; from here pictures appear at once.
    PictureLoading::SetFrameBudgetMs(0);
    fade_.Stop();
    canvasGroup->alpha = 1;
    fade_ = Tweens::Fade(canvasGroup, 0, fadeAnimationTime)
                .SetIgnoreTimeScale()
                .OnComplete(Bind(this, &LoadingCanvasController::OnFadedOut));
}

void LoadingCanvasController::OnFadedOut() {
    if (canvas)
        canvas->SetEnabled(false);
    loading_.reset();
    fadingOut_ = false;
}

}  // namespace velmora
