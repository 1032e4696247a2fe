#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "engine/scene/Node.h"
#include "game/social/GameServicesPlugin.h"
#include "game/social/IPlatformService.h"

namespace velmora {

class HttpNetworkManager;

// Signs in through the platform plug-in, trying up to three times, each 0.25 s after
// the previous answer, and reports every answer to analytics.
class GooglePlayPlatformService : public Behaviour, public IPlatformService {
  public:
    bool IsAuthenticated() const override;
    std::string UserName() const override;
    std::string UserID() const override;
    void Login(std::function<void()> onLogin, std::function<void()> onError) override;

    // Platform sign-in calls made in the current login.
    int Attempt() const { return _attempt; }

  private:
    void DelayedTry(int triesLeft);
    void TryNow(int triesLeft);
    void SignInCallback(bool success, SignInStatus status, int triesLeft);

    std::function<void()> onLogin;
    std::function<void()> onError;
    std::int32_t _attempt = 0;
};

// For running without a platform: signed in at once as the development account.
class EditorPlatformService : public Behaviour, public IPlatformService {
  public:
    bool IsAuthenticated() const override { return isAuthenticated; }
    std::string UserName() const override { return userName; }
    std::string UserID() const override { return userId; }
    void Login(std::function<void()> onLogin, std::function<void()> onError) override;

    bool isAuthenticated = false;
    std::string userName;
    std::string userId;
};

// The one place the game asks whether the player is signed in to the platform, who
// they are, and for a sign-in. On the "Utilities" host for the whole run.
class PlatformServiceFacade : public Behaviour {
  public:
    static constexpr const char* kHostName = "Utilities";

    static PlatformServiceFacade* Instance();
    static PlatformServiceFacade* Existing();
    // Tests and development runs: facades made from now on use EditorPlatformService.
    static void UseEditorService(bool on);

    IPlatformService* platformService = nullptr;

    bool IsAuthenticated() const;
    std::string UserName() const;
    std::string UserID() const;
    // The plug-in's token for our server ("" when it has none).
    std::string IdentityToken() const;
    void Authenticate(std::function<void(bool)> callback);
    // From now on a token the server renews on `manager`'s answers goes to the plug-in,
    // which keeps it for the next run.
    void FollowTokenRenewals(HttpNetworkManager& manager);

  protected:
    void Awake() override;

  private:
    Subscription renewals_;
};

}  // namespace velmora
