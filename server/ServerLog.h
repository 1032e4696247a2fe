#pragma once

#include <string_view>

namespace velmora::server {

// The engine's log belongs to the game's one thread; the server logs from its worker
// threads through here, one line at a time.
namespace ServerLog {
void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
}  // namespace ServerLog

}  // namespace velmora::server
