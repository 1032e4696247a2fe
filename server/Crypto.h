#pragma once

#include <string>
#include <string_view>

namespace velmora::server {

// 64 lower-case hex digits of HMAC-SHA256(key, message).
std::string HmacSha256Hex(std::string_view key, std::string_view message);
// Compares without leaking, through timing, how much of a secret matched.
bool ConstantTimeEquals(std::string_view a, std::string_view b);

}  // namespace velmora::server
