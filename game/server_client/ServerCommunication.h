#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/scene/Node.h"
#include "game/server_client/HttpTypes.h"

namespace velmora {

enum class LOGIN_RESPONSE : std::int32_t {
    USER_NOT_EXISTS = 0,
    NETWORK_ERROR = 1,
    HTTP_ERROR = 2,
    SUCCESS = 3
};

enum class REGISTER_RESPONSE : std::int32_t {
    NETWORK_ERROR = 0,
    HTTP_ERROR = 1,
    BAD_WORDS = 2,
    NICKNAME_TAKEN = 3,
    SUCCESS = 4
};

class ILoginResponse : public virtual CallbackReceiver {
  public:
    virtual void OnLoginResponse(LOGIN_RESPONSE response) = 0;
};

class IRegisterResponse : public virtual CallbackReceiver {
  public:
    virtual void OnRegisterResponse(REGISTER_RESPONSE response) = 0;
};

// Login and registration for the screen it is attached to. Each screen that needs it
// carries its own; only the latest receiver of each kind is remembered, and it is
// forgotten when it goes away.
//
// A successful login merges the server's copy of the player into the local record
// when the server's copy is the newer one, and opens the way for progress pushes
// (Globals.serverLoggedIn).
class ServerCommunication : public Component, public INetworkReciver {
  public:
    // The error-envelope result by which the server says it has no account for the id.
    static constexpr int LOGIN_USER_NOT_EXISTS = -1;

    void LoginUser(ILoginResponse* receiver);
    void RegisterUser(IRegisterResponse* receiver, std::string_view nickname);

    void OnMessageReceived(const HttpResponse& response) override;

    // The last response received.
    HttpResponse httpResponse;

  protected:
    void Awake() override;

  private:
    void OnLoginResponse(const HttpResponse& response);
    void OnRegisterResponse(const HttpResponse& response);
    void Report(LOGIN_RESPONSE outcome);
    void Report(REGISTER_RESPONSE outcome);

    ReceiverRef<ILoginResponse> loginResponse_;
    ReceiverRef<IRegisterResponse> registerResponse_;
};

}  // namespace velmora
