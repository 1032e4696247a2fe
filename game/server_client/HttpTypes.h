#pragma once

#include <cstdint>
#include <string>

#include "game/server_client/ReceiverRef.h"

namespace velmora {

// The kinds of exchange with the game server. The numbers travel nowhere but are
// kept as they are known everywhere else.
enum class HttpRequestType : std::int32_t {
    Error = 0,
    Register = 1,
    Login = 2,
    SetUserScore = 3,
    GetRanking = 4,
    SaveProgress = 5,
    SetAvatar = 6,
    GetRankingPosition = 7,
    SetFacebookId = 8,
    RegisterDevice = 9,
    FindGame = 10,
    NewMove = 11,
    GetRoomState = 12,
    CancelRoom = 13,
    CreateFacebookGame = 14,
    GetWithFriendsGames = 15,
    UnmarkFriendsGame = 16,
};

enum class HttpResponseResult : std::int32_t { Error = 0, HttpError = 1, NetworkError = 2, Ok = 3 };

// The error envelope every server answer may carry; a negative result is a refusal.
struct NetworkError {
    std::int32_t result = 0;
    std::int32_t err_code = 0;
};

struct HttpResponse {
    std::string data;  // empty unless the exchange succeeded
    HttpResponseResult result = HttpResponseResult::Error;
    HttpRequestType requestType = HttpRequestType::Error;

    bool IsError() const { return result != HttpResponseResult::Ok; }
    // The answer's error envelope. An empty or unreadable answer reads as a refusal
    // (result -1), so a broken reply is never taken for a success.
    NetworkError GetDataError() const;
    // NetworkError whenever the device has no network, whatever the transfer said.
    HttpResponseResult GetErrorType() const;
};

class INetworkReciver : public virtual CallbackReceiver {
  public:
    virtual void OnMessageReceived(const HttpResponse& response) = 0;
};

struct HttpRequest {
    HttpRequest() = default;
    HttpRequest(HttpRequestType type, std::string body, INetworkReciver* receiver = nullptr)
        : sender(receiver), requestType(type), data(std::move(body)) {}

    ReceiverRef<INetworkReciver> sender;  // none: nobody wants the answer
    HttpRequestType requestType = HttpRequestType::Error;
    std::string data;
};

}  // namespace velmora
