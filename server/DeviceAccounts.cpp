/*
 * Turns a device's secret into an account id and an identity token without keeping any state.
 * Handle checks the operation and the JSON body, then AccountIdFor derives the id, and the token
 * is made for that id with the same key.
 */
#include "server/DeviceAccounts.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <ctime>

#include "server/Crypto.h"
#include "server/Identity.h"
#include "server/ServerLog.h"

namespace velmora::server {
namespace {

using nlohmann::json;

constexpr std::size_t kSecretDigits = 64;

bool IsSecret(const std::string& s) {
    if (s.size() != kSecretDigits)
        return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

}  // namespace

std::string DeviceAccounts::AccountIdFor(std::string_view deviceSecret) const {
    // The purpose goes into the message, so these ids never equal a token made with
    // the same key.
    const std::string mac = HmacSha256Hex(secret_, std::string("device-account\n") += deviceSecret);
    // Sixteen hex digits are exactly 64 bits, so stoull cannot run out of range here.
    unsigned long long value = std::stoull(mac.substr(0, 16), nullptr, 16);
    char digits[24];
    // The remainder has at most 19 digits and is padded to 19: 42 gives "8" followed by seventeen
    // zeros and "42", 20 characters in all.
    std::snprintf(digits, sizeof digits, "8%019llu", value % 10000000000000000000ull);
    return digits;
}

ServiceReply DeviceAccounts::Handle(int operation, std::string_view raw) const {
    if (operation != 0)
        return {400, Refusal(RefusalCode::kUnknownOperation)};
    while (!raw.empty() && raw.back() == '\0')
        raw.remove_suffix(1);
    // With exceptions off, bad JSON yields a discarded value, which fails the is_object test
    // below.
    json body = json::parse(raw.begin(), raw.end(), nullptr, false);
    auto secret = body.is_object() ? body.find("device_secret") : body.end();
    if (!body.is_object() || secret == body.end() || !secret->is_string() ||
        !IsSecret(secret->get<std::string>())) {
        ServerLog::Warning("device account refused: no device secret");
        return {400, Refusal(RefusalCode::kMalformed)};
    }
    const std::string id = AccountIdFor(secret->get<std::string>());
    json reply = {
        {"result", 0},
        {"err_code", 0},
        {"account_id", id},
        {"token", TokenIdentity::TokenFor(secret_, id, static_cast<int64_t>(std::time(nullptr)))}};
    return {200, reply.dump()};
}

}  // namespace velmora::server
