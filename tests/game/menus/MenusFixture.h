#pragma once
// A bare screen for the menu panels: the server client's run-wide services (see
// ServerClientFixture.h), the settings store in the same temporary folder, a language
// and a full-screen canvas to open panels on.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/io/Files.h"
#include "engine/io/Settings.h"
#include "engine/platform/DeviceLanguage.h"
#include "engine/platform/OpenUrl.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/localization/LanguageController.h"
#include "game/menus/Menus.h"
#include "game/server_client/ServerClientFixture.h"
#include "support/Loopback.h"

namespace velmora::test {

inline std::string RefusedUrl() {
    return "http://127.0.0.1:" + std::to_string(RefusedPort()) + "/";
}

// Addresses handed to the platform, instead of a browser.
struct OpenedUrls {
    OpenedUrls() {
        UrlOpener::Set([this](const std::string& url) {
            urls.push_back(url);
            return true;
        });
    }
    ~OpenedUrls() { UrlOpener::Set({}); }
    std::vector<std::string> urls;
};

class MenusWorld {
  public:
    explicit MenusWorld(const std::string& baseUrl = RefusedUrl(),
                        const std::string& language = "en")
        : language_(Language(language)), w(baseUrl) {
        PersistentData::SetPath(w.dir.path());
        Settings::Reload();
        Menus::RegisterTemplates();
        screen = w.app.root().AddChild("Screen");
        screen->rect().SetPlaced({0, 0}, {360, 640}, {720, 1280});
        screen->AddComponent<Canvas>();
        screen->AddComponent<GraphicRaycaster>();
        auto* backdrop = screen->AddComponent<Image>();
        backdrop->color = Color{0.11f, 0.06f, 0.25f, 1};
    }
    ~MenusWorld() {
        LanguageController::ResetForTests();
        SetDeviceLanguageOverride(std::nullopt);
    }

    TestApp& app() { return w.app; }
    PlayerData& player() { return w.prefs->playerData; }
    // Pumps the network and the frames until the condition holds.
    bool Until(const std::function<bool()>& done, double limit = 10) {
        return w.PumpUntil(done, limit);
    }
    // Frames without waiting for the network.
    void Advance(double seconds) { w.app.Advance(seconds); }
    bool Tap(const std::string& path) { return w.app.Tap("Screen/" + path); }

  private:
    // Set before anything asks for the language controller.
    struct Language {
        explicit Language(const std::string& code) {
            LanguageController::ResetForTests();
            SetDeviceLanguageOverride(code);
        }
    } language_;

  public:
    ServerClientWorld w;
    Node* screen = nullptr;
};

}  // namespace velmora::test
