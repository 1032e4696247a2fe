#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace velmora {

// What the platform's game-service sign-in plug-in answers.
enum class SignInStatus : std::int32_t { Success = 0, InternalError = 1, Canceled = 2 };
std::string_view SignInStatusName(SignInStatus status);

// The platform's game-service sign-in plug-in, the only part of it the game uses. An
// Android build implements it over the platform's plug-in; the desktop's is the
// device account of our server. The answer may come at once or in a later frame.
class IGameServicesPlugin {
  public:
    virtual ~IGameServicesPlugin() = default;
    virtual void EnableDebugLog(bool) {}
    virtual void Activate() {}
    virtual bool IsAuthenticated() const = 0;
    virtual void Authenticate(std::function<void(SignInStatus)> callback) = 0;
    virtual std::string UserName() const = 0;
    virtual std::string UserId() const = 0;
    // What our server checks the player's id with, when the platform issues one.
    virtual std::string IdentityToken() const { return {}; }
    // Our server answered with a fresh token in place of IdentityToken()'s; a plug-in
    // that keeps its token stores this one from now on.
    virtual void TokenRenewed(const std::string& /*token*/) {}
};

// A build without any game service: every attempt fails.
class NoGameServicesPlugin final : public IGameServicesPlugin {
  public:
    bool IsAuthenticated() const override { return false; }
    void Authenticate(std::function<void(SignInStatus)> callback) override {
        if (callback)
            callback(SignInStatus::InternalError);
    }
    std::string UserName() const override { return {}; }
    std::string UserId() const override { return {}; }
};

namespace GameServicesPlugin {
// The run's plug-in; the do-nothing one until a platform installs its own.
IGameServicesPlugin& Current();
std::shared_ptr<IGameServicesPlugin> Shared();
void Install(std::shared_ptr<IGameServicesPlugin> plugin);
}  // namespace GameServicesPlugin

}  // namespace velmora
