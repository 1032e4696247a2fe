/*
 * Keeps one raw pointer to the platform's consent host and turns status numbers into names. The
 * pointer is not owned: whoever sets it must keep the host alive until another host or null is
 * set.
 */
#include "engine/platform/ConsentHost.h"

#include <string>

namespace velmora {
namespace {
IConsentHost*& Host() {
    static IConsentHost* host = nullptr;
    return host;
}
}  // namespace

std::string ConsentStatusName(std::int32_t status) {
    switch (status) {
        case 0:
            return "UNKNOWN";
        case 1:
            return "NOT_REQUIRED";
        case 2:
            return "REQUIRED";
        case 3:
            return "OBTAINED";
    }
    return std::to_string(status);
}

void ConsentHosts::Set(IConsentHost* host) {
    Host() = host;
}
IConsentHost* ConsentHosts::Current() {
    return Host();
}

}  // namespace velmora
