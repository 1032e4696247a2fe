#pragma once

#include <functional>
#include <string>

namespace velmora {

// The platform's sign-in service for games, as the game asks it: signed in or not,
// who the player is, and a sign-in attempt that ends in exactly one of the actions.
class IPlatformService {
  public:
    virtual ~IPlatformService() = default;
    virtual bool IsAuthenticated() const = 0;
    virtual std::string UserName() const = 0;
    virtual std::string UserID() const = 0;
    virtual void Login(std::function<void()> onLogin, std::function<void()> onError) = 0;
};

}  // namespace velmora
