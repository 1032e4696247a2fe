#pragma once

#include <string>
#include <string_view>

#include <functional>
#include <nlohmann/json_fwd.hpp>

#include "server/Identity.h"
#include "server/NickRules.h"
#include "server/ProgressRules.h"
#include "server/Ranking.h"
#include "server/Store.h"

namespace velmora::server {

// The operation numbers ("t") of the user-services script.
enum class UserOperation {
    Register = 0,
    Login = 1,
    SetUserScore = 2,
    GetRanking = 4,
    SaveProgress = 5,
    SetAvatar = 6,
    GetRankingPosition = 7,
    SetFacebookId = 8,
    RegisterDevice = 9,
};
// "Login" for 1; empty for a number that is no operation.
std::string_view UserOperationName(int operation);

// err_code values of our refusals (Register's own -1 and -2 aside).
namespace RefusalCode {
constexpr int kNickNotAllowed = -1;
constexpr int kNickTaken = -2;
constexpr int kMalformed = -10;
constexpr int kNoAccount = -11;
constexpr int kBadHash = -12;
constexpr int kIdentity = -13;
constexpr int kUnknownOperation = -14;
constexpr int kServerError = -15;
constexpr int kImplausible = -16;
}  // namespace RefusalCode

struct ServiceReply {
    int status = 200;
    std::string body;
    // When not empty, sent in the identity header: the client's token, renewed.
    std::string identityToken{};
};

// A refusal body: result below 0 and why.
std::string Refusal(int errCode);

// "yyyy-MM-dd HH:mm:ss" with plausible fields.
bool IsDateTime(std::string_view text);

// The text the progress hash is taken over (the integrity salt last).
std::string SecureStringText(std::string_view accountId, int world, int level, int cash,
                             std::string_view date, std::string_view salt);

// Accounts, progress and ranking: one request in, one reply out. Thread-safe.
class UserServices {
  public:
    // `now` gives the server's time in seconds since 1970 (the system clock when empty).
    UserServices(AccountStore& store, Ranking& ranking, const NickRules& nicks,
                 const IdentityCheck& identity, std::string salt, ProgressRules rules = {},
                 std::function<int64_t()> now = {});

    // `body` as received (a lone zero byte counts as empty); `token` is the identity
    // header's value.
    ServiceReply Handle(int operation, std::string_view body, std::string_view token);

  private:
    ServiceReply Answer(UserOperation op, const nlohmann::json& body, const std::string& id);
    // Refuses an implausible save or avatar: logged once, and the account flagged.
    ServiceReply Implausible(const std::string& id, const Account& account, const std::string& why);

    AccountStore& store_;
    Ranking& ranking_;
    const NickRules& nicks_;
    const IdentityCheck& identity_;
    std::string salt_;
    ProgressRules rules_;
    std::function<int64_t()> now_;
};

}  // namespace velmora::server
