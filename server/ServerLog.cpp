#include "server/ServerLog.h"

#include <mutex>

#include "engine/core/Log.h"

namespace velmora::server {

namespace {
std::mutex& LogMutex() {
    static std::mutex mutex;
    return mutex;
}
}  // namespace

void ServerLog::Info(std::string_view text) {
    std::lock_guard lock(LogMutex());
    Log::Info(text);
}
void ServerLog::Warning(std::string_view text) {
    std::lock_guard lock(LogMutex());
    Log::Warning(text);
}
void ServerLog::Error(std::string_view text) {
    std::lock_guard lock(LogMutex());
    Log::Error(text);
}

}  // namespace velmora::server
