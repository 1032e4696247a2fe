// velmora: the game.
//
//   velmora [--lang CODE] [--frames N [--screenshot FILE]] [--autoplay] [--report]
//           [--editor-sign-in] [--screen-map FILE]
//
//   --lang CODE   play in this language ("pl", "de", ...) instead of the device's;
//                 also VELMORA_LANG. An unknown code plays in English.
//   --frames N    end by itself after N drawn frames (measuring runs, smoke tests);
//                 also VELMORA_EXIT_AFTER_FRAMES. The record is saved as on any quit.
//   --screenshot FILE  with --frames: write the last drawn frame as a PNG (also with
//                 SDL's dummy video driver, through the software renderer).
//   --editor-sign-in  sign in as the development account instead of this device's
//                 account on the game server (tests); also VELMORA_EDITOR_SIGN_IN=1.
//   --autoplay    the first-start consent dialog is declined, the nick proposed to a
//                 new player is taken, the glowing level of the
//                 map is started and the computer plays the local seat too, so a level
//                 runs to its end with nobody at the keyboard; also VELMORA_AUTOPLAY=1.
//   --screen-map FILE  keep FILE up to date with where the controls and texts on the
//                 screen are drawn (engine/ui/ScreenMap.h), for scripts that play the
//                 real window with a real pointer.
//   --report      on exit, print the times from start to the first drawn frame and to
//                 the map, the longest frame of each change of scene, the peak resident
//                 memory and the draw submissions of the last frames to standard error;
//                 also VELMORA_REPORT=1.
//
// VELMORA_SERVER_URL (set by scripts/play.sh) points the game at a game server. On the
// first start with the server reachable the game asks it for an account of this device
// (kept in device_account.json) and is signed in from then on; without a server it
// plays offline. The player's files live in the platform's data folder
// ($XDG_DATA_HOME/velmora or ~/.local/share/velmora).

#include <algorithm>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "engine/io/Files.h"
#include "engine/platform/CrashReport.h"
#include "game/level_record/LevelRecord.h"

#include "engine/core/Log.h"
#include "engine/core/Numbers.h"
#include "engine/core/Time.h"
#include "engine/io/Files.h"
#include "engine/platform/Application.h"
#include "engine/platform/DeviceLanguage.h"
#include "engine/scene/World.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScreenMap.h"
#include "game/ads/DesktopConsentHost.h"
#include "game/game_room_scene/GameRoomScene.h"
#include "game/menus/NickCheck.h"
#include "game/menus/NickController.h"
#include "game/player_state/Globals.h"
#include "game/scenes/GameScenes.h"
#include "game/server_client/HttpNetworkManager.h"
#include "game/server_client/ServerClientSettings.h"
#include "game/social/DeviceAccountSignIn.h"
#include "game/social/PlatformServiceFacade.h"
#include "game/startup/LoadingCanvasController.h"
#include "game/startup/SceneNames.h"
#include "game/story_mode/LevelButton.h"
#include "game/story_mode/StoryModeController.h"

#ifdef VELMORA_HAS_SDL
#include "engine/backend/sdl/App.h"
#endif

namespace {

using velmora::World;

// Every scene of the game, by name.
void RegisterGameScenes(World& world) {
    velmora::GameScenes::RegisterAll(world);
}

// Where a run begins: the start-up scene.
std::string FirstScene(const World& world) {
    for (std::string_view name :
         {velmora::SceneNames::kLoadingScene, velmora::SceneNames::kGameRoom})
        if (world.HasScene(name))
            return std::string(name);
    return {};
}

struct Options {
    std::string language;
    std::string record;  // --record FILE
    long frames = 0;     // 0: run until closed
    bool autoplay = false;
    bool report = false;
    bool editorSignIn = false;
    bool help = false;
    std::string screenshot;
    std::string screenMap;
    bool ok = true;
};

constexpr const char* kUsage =
    "usage: velmora [--lang CODE] [--frames N [--screenshot FILE]] [--autoplay] [--report]\n"
    "               [--editor-sign-in] [--record FILE]\n"
    "  --lang CODE        play in this language (\"pl\", \"de\", ...); also VELMORA_LANG\n"
    "  --frames N         end by itself after N drawn frames; also VELMORA_EXIT_AFTER_FRAMES\n"
    "  --screenshot FILE  with --frames: write the last drawn frame as a PNG\n"
    "  --autoplay         take the proposed nick, start the glowing level and let the\n"
    "                     computer play the local seat too; also VELMORA_AUTOPLAY=1\n"
    "  --report           on exit, print start-up times, the longest frames of scene\n"
    "                     changes, peak memory and draw submissions; also VELMORA_REPORT=1\n"
    "  --editor-sign-in   sign in as the development account (tests)\n"
    "  --record FILE      record the next level to FILE (velmora-tool replay FILE plays it\n"
    "                     again); the last level is always kept as last_level.rec in the\n"
    "                     data folder\n"
    "  --screen-map FILE  keep FILE up to date with where controls and texts are drawn\n"
    "VELMORA_SERVER_URL points the game at a game server; without it the game plays "
    "offline.\n";

std::optional<long> ParseCount(std::string_view text) {
    std::optional<long> n = velmora::ParseInt<long>(text);
    if (!n || *n < 0)
        return std::nullopt;
    return n;
}

bool EnvOn(const char* name) {
    const char* v = std::getenv(name);
    return v && std::string_view(v) == "1";
}

Options ParseOptions(int argc, char** argv) {
    Options o;
    if (const char* lang = std::getenv("VELMORA_LANG"); lang && *lang)
        o.language = lang;
    if (const char* frames = std::getenv("VELMORA_EXIT_AFTER_FRAMES"); frames && *frames) {
        if (auto n = ParseCount(frames))
            o.frames = *n;
        else
            std::fprintf(stderr, "velmora: VELMORA_EXIT_AFTER_FRAMES is not a count; ignored\n");
    }
    o.autoplay = EnvOn("VELMORA_AUTOPLAY");
    o.report = EnvOn("VELMORA_REPORT");
    o.editorSignIn = EnvOn("VELMORA_EDITOR_SIGN_IN");
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "--lang" && i + 1 < argc) {
            o.language = argv[++i];
        } else if (a == "--frames" && i + 1 < argc) {
            auto n = ParseCount(argv[++i]);
            if (!n) {
                std::fprintf(stderr, "velmora: --frames wants a count of frames\n");
                o.ok = false;
            } else {
                o.frames = *n;
            }
        } else if (a == "--record" && i + 1 < argc) {
            o.record = argv[++i];
        } else if (a == "--screen-map" && i + 1 < argc && argv[i + 1][0]) {
            o.screenMap = argv[++i];
        } else if (a == "--screenshot" && i + 1 < argc && argv[i + 1][0]) {
            o.screenshot = argv[++i];
        } else if (a == "--editor-sign-in") {
            o.editorSignIn = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--report") {
            o.report = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else {
            std::fprintf(stderr, "velmora: unknown argument \"%s\"\n%s", argv[i], kUsage);
            o.ok = false;
        }
    }
    if (!o.screenshot.empty() && o.frames <= 0) {
        std::fprintf(stderr, "velmora: --screenshot wants --frames N (the frame to write)\n");
        o.ok = false;
    }
    return o;
}

// Peak resident memory of this process so far, in KiB (0 where /proc has none).
long PeakResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmHWM:") && line.ends_with(" kB"))
            return velmora::ParseInt<long>(std::string_view(line).substr(6, line.size() - 6 - 3),
                                           velmora::NumberText::Trimmed)
                .value_or(0);
    return 0;
}

// Ends the run after a number of frames, and keeps what a measuring run reports.
struct FrameWatch {
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    double firstFrameMs = -1;
    double mapDrawnMs = -1;
    long frames = 0;
    // The longest frame (wall time from one drawn frame to the next) while the loading
    // screen was up, one entry per change of scene.
    std::vector<std::pair<std::string, double>> sceneChangeLongest;
    std::chrono::steady_clock::time_point lastFrame = start;
    bool changing = false;
    std::function<void()> onLastFrame;
    long exitAfter = 0;
    bool keepSubmissions = false;
    std::vector<std::size_t> submissions;  // per drawn frame of a scene
    std::string rendererName;
    std::size_t framesSkipped = 0;  // identical to the frame before: not drawn again

    // `sceneShown`: the frame drew a scene (the first frame draws before any is up).
    void OnFrame(std::size_t drawCalls, bool sceneShown) {
        ++frames;
        const auto now = std::chrono::steady_clock::now();
        const double sinceStart = std::chrono::duration<double, std::milli>(now - start).count();
        const double frameMs = std::chrono::duration<double, std::milli>(now - lastFrame).count();
        lastFrame = now;
        if (firstFrameMs < 0 && sceneShown)
            firstFrameMs = sinceStart;
        velmora::World* world = velmora::World::Current();
        if (mapDrawnMs < 0 && world && world->activeSceneName() == velmora::SceneNames::kMainMenu)
            mapDrawnMs = sinceStart;
        auto* overlay = velmora::LoadingCanvasController::Instance();
        const bool busy = overlay && overlay->Busy();
        if (busy && !changing)
            sceneChangeLongest.push_back({overlay->sceneName, 0});
        if (busy || changing)
            if (!sceneChangeLongest.empty())
                sceneChangeLongest.back().second =
                    std::max(sceneChangeLongest.back().second, frameMs);
        changing = busy;
        if (exitAfter > 0 && frames == exitAfter && onLastFrame)
            onLastFrame();
        if (keepSubmissions && sceneShown)
            submissions.push_back(drawCalls);
        if (exitAfter > 0 && frames == exitAfter)
            velmora::Application::Quit();
    }

    void Report() const {
        std::vector<std::size_t> all = submissions;
        std::sort(all.begin(), all.end());
        auto at = [&](double q) {
            return all.empty()
                       ? std::size_t{0}
                       : all[std::min(all.size() - 1, static_cast<std::size_t>(q * all.size()))];
        };
        std::fprintf(
            stderr,
            "velmora: first frame of a scene drawn %.1f ms after start; %ld frames; "
            "peak resident memory %ld KiB; draw submissions per frame: median %zu, "
            "90th percentile %zu, most %zu (over %zu frames); %zu frames unchanged and not "
            "drawn again; renderer %s\n",
            firstFrameMs, frames, PeakResidentKiB(), at(0.5), at(0.9),
            all.empty() ? std::size_t{0} : all.back(), all.size(), framesSkipped,
            rendererName.empty() ? "?" : rendererName.c_str());
        if (mapDrawnMs >= 0)
            std::fprintf(stderr,
                         "velmora: map drawn %.1f ms after start (%.1f ms without the start-up's "
                         "3 s wait and the 0.6 s fade)\n",
                         mapDrawnMs, mapDrawnMs - 3600.0);
        for (const auto& [scene, longest] : sceneChangeLongest)
            std::fprintf(stderr, "velmora: change to %s: longest frame %.1f ms\n", scene.c_str(),
                         longest);
    }
};

void PrepareRun(const Options& o) {
    // The device's language unless the launcher names one; game/localization maps it
    // to one of ours.
    if (!o.language.empty())
        velmora::SetDeviceLanguageOverride(o.language);
    velmora::GameRoomScene::SetComputerPlaysLocalSeat(o.autoplay);
    // Created on first use in the platform's data folder; resolved now so a folder
    // that cannot be made is reported before the first save.
    (void)velmora::PersistentData::Path();
    velmora::PlatformServiceFacade::UseEditorService(o.editorSignIn);
}

// With --autoplay nobody is at the device: the consent dialog is declined, a new
// player takes the nick the panel
// proposes (or leaves the panel when that nick cannot be sent or is refused), and on
// the map the glowing level is started after a second, as a player would press it.
class MapAutoplay : public velmora::Behaviour {
  protected:
    void Update() override {
        DeclineConsent();
        TakeTheProposedNick();
        auto* map = velmora::World::Current()
                        ? velmora::World::Current()->FindComponent<velmora::StoryModeController>()
                        : nullptr;
        auto* overlay = velmora::LoadingCanvasController::Instance();
        if (!map || (overlay && overlay->Busy())) {
            waited_ = 0;
            return;
        }
        waited_ += velmora::Time::deltaTime();
        if (waited_ < 1)
            return;
        waited_ = -1000;  // once per visit of the map
        for (auto* button : map->node()->GetComponentsInChildren<velmora::LevelButton>())
            if (button->GetLevelProgress() == velmora::LevelProgress::Active)
                map->OnLevelButtonPressed(button);
    }

  private:
    // Nobody is there to agree to anything: the first-start dialog gets "No, thanks".
    void DeclineConsent() {
        velmora::World* world = velmora::World::Current();
        auto* consent = world ? world->FindComponent<velmora::ConsentPanel>() : nullptr;
        if (consent && !consent->destroyPending())
            consent->OnDecline();
    }
    void TakeTheProposedNick() {
        velmora::World* world = velmora::World::Current();
        auto* nick = world ? world->FindComponent<velmora::NickController>() : nullptr;
        if (!nick || !nick->Interactive())
            return;
        if (nick != nickPanel_.Get()) {
            nickPanel_ = nick;
            nickWaited_ = 0;
            velmora::InputField* field = nick->inputField.Get();
            if (field &&
                velmora::NickCheck::Check(field->text()) == velmora::NickCheck::Verdict::Ok)
                nick->OnClickOK();
            else
                nick->OnBackAction();
            return;
        }
        nickWaited_ += velmora::Time::deltaTime();
        if (nickWaited_ > 5)
            nick->OnBackAction();
    }

    float waited_ = 0;
    velmora::WeakRef<velmora::NickController> nickPanel_;
    float nickWaited_ = 0;
};

// The desktop's platform sign-in: this device's account on our game server.
void InstallDeviceAccount() {
    velmora::GameServicesPlugin::Install(
        std::make_shared<velmora::DeviceAccountSignIn>(velmora::PersistentData::Path(), [] {
            velmora::HttpNetworkManager* manager = velmora::HttpNetworkManager::Instance();
            return manager ? manager->ServerBaseUrl() : std::string();
        }));
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = ParseOptions(argc, argv);
    if (!options.ok)
        return 2;
    if (options.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    FrameWatch watch;
    watch.exitAfter = options.frames;
    watch.keepSubmissions = options.report;
    PrepareRun(options);
    velmora::CrashReport::Install(velmora::PersistentData::Path());
    if (!options.record.empty())
        velmora::LevelRecorder::RecordTo(options.record, true);
    else
        velmora::LevelRecorder::RecordTo(velmora::PersistentData::Path() / "last_level.rec", false);

#ifdef VELMORA_HAS_SDL
    velmora::SdlAppOptions appOptions;
    appOptions.framesPerSecond = velmora::Globals::kTargetFrameRate;
    appOptions.rememberWindow = true;
    velmora::SdlApp app(appOptions);
    if (!app.ok()) {
        std::fprintf(stderr, "velmora: the window cannot be opened (is there a display?).\n");
        return 1;
    }
    // What the configuration asks of the platform when it is created. The window
    // already paces itself at the game's 60 frames a second (vertical sync on a 60 Hz
    // screen, its own limiter elsewhere), which is what the request amounts to.
    velmora::Globals::Platform& platform = velmora::Globals::platform();
    platform.setFrameRate = [](bool vsync, int targetFrameRate) {
        if (targetFrameRate != velmora::Globals::kTargetFrameRate)
            velmora::Log::Warning("Frame rate " + std::to_string(targetFrameRate) +
                                  " asked for; the window keeps " +
                                  std::to_string(velmora::Globals::kTargetFrameRate));
        (void)vsync;
    };
    platform.setNeverSleep = [](bool neverSleep) {
        if (neverSleep)
            SDL_DisableScreenSaver();
        else
            SDL_EnableScreenSaver();
    };
    // One pointer is all the game reads; the window already takes only the first finger.
    platform.setMultiTouch = [](bool) {};
    platform.tickCountMs = [] {
        // The performance counter runs from the system's start on our platforms.
        const Uint64 perMs = std::max<Uint64>(SDL_GetPerformanceFrequency() / 1000, 1);
        return static_cast<std::uint32_t>(SDL_GetPerformanceCounter() / perMs);
    };
    // (SdlApp attaches Application to its world: back key, focus and quit.)

    std::optional<velmora::ScreenMapWriter> screenMap;
    if (!options.screenMap.empty())
        screenMap.emplace(options.screenMap);
    velmora::Subscription counting =
        app.world().AddSystem(velmora::FramePhase::Render, [&watch, &app, &screenMap] {
            if (screenMap)
                screenMap->OnFrame(app.world());
            watch.OnFrame(app.renderer().stats().geometryCalls,
                          !app.world().activeSceneName().empty());
        });

    RegisterGameScenes(app.world());
    const std::string first = FirstScene(app.world());
    if (!options.screenshot.empty())
        watch.onLastFrame = [&app, &options] { app.RequestScreenshot(options.screenshot); };
    InstallDeviceAccount();
    // The run-wide services on their hosts, in order, before the start-up asks for them.
    velmora::GameScenes::EnsureServices();
    if (options.autoplay)
        app.world().persistentRoot().AddChild("MapAutoplay")->AddComponent<MapAutoplay>();
    app.world().LoadScene(first);
    int code = app.Run();
    if (!options.screenshot.empty() && !app.lastScreenshotOk()) {
        if (watch.frames < options.frames)
            std::fprintf(stderr,
                         "velmora: the game ended after %ld frames, before frame %ld; no "
                         "screenshot\n",
                         watch.frames, options.frames);
        else
            std::fprintf(stderr, "velmora: the screenshot could not be written to %s\n",
                         options.screenshot.c_str());
        code = code ? code : 1;
    }
    if (options.report) {
        SDL_RendererInfo info;
        SDL_Window* window = SDL_GetWindowFromID(1);
        SDL_Renderer* renderer = window ? SDL_GetRenderer(window) : nullptr;
        if (renderer && SDL_GetRendererInfo(renderer, &info) == 0)
            watch.rendererName = info.name;
        watch.framesSkipped = app.renderer().stats().framesSkipped;
        watch.Report();
    }
    return code;
#else
    // Without a window the game can still run its frames (a smoke run in a build
    // without SDL), but it has nothing to show, and we say so rather than pretend.
    velmora::World world;
    velmora::Subscription app = velmora::Application::AttachTo(world);
    RegisterGameScenes(world);
    std::string first = FirstScene(world);
    if (first.empty()) {
        std::fprintf(stderr, "velmora: no scene is registered yet; nothing to run.\n");
        return 1;
    }
    if (options.frames <= 0) {
        std::fprintf(stderr,
                     "velmora: this build has no window (built without SDL); run it with "
                     "--frames N for a headless run of N frames.\n");
        return 1;
    }
    InstallDeviceAccount();
    velmora::GameScenes::EnsureServices();
    if (options.autoplay)
        world.persistentRoot().AddChild("MapAutoplay")->AddComponent<MapAutoplay>();
    world.LoadScene(first);
    for (long i = 0; i < options.frames && !velmora::Application::quitRequested(); ++i) {
        world.Step(1.0 / velmora::Globals::kTargetFrameRate);
        watch.OnFrame(0, !world.activeSceneName().empty());
    }
    velmora::Application::ReportQuit();
    world.Step(1.0 / velmora::Globals::kTargetFrameRate);
    if (options.report)
        watch.Report();
    return 0;
#endif
}
