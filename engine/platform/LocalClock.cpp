/*
 * Tells the current local date and time from a replaceable source, or from the C library while
 * none is set.
 */
#include "engine/platform/LocalClock.h"

#include <ctime>

namespace velmora::LocalClock {
namespace {

Source& Override() {
    static Source source;
    return source;
}

LocalDateTime DeviceNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!::localtime_r(&now, &local))
        return {};
    // tm counts years from 1900 and months from 0; a leap second of 60 becomes 59.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     local.tm_sec > 59 ? 59 : local.tm_sec};
}

}  // namespace

LocalDateTime Now() {
    if (Override())
        return Override()();
    return DeviceNow();
}

void SetSource(Source source) {
    Override() = std::move(source);
}

}  // namespace velmora::LocalClock
