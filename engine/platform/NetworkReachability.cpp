/*
 * Answers whether there is a network through one process-wide source, falling back to a desktop
 * source that scans the interface list afresh on every call.
 */
#include "engine/platform/NetworkReachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace velmora {
namespace {

std::shared_ptr<NetworkState>& Installed() {
    static std::shared_ptr<NetworkState> state;
    return state;
}

}  // namespace

NetworkReachability DesktopNetworkState::Reachability() const {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return NetworkReachability::NotReachable;
    bool found = false;
    for (ifaddrs* a = list; a && !found; a = a->ifa_next) {
        // Interfaces can be listed without an address, so the pointer is tested before the family
        // is read.
        if (!a->ifa_addr)
            continue;
        int family = a->ifa_addr->sa_family;
        bool up = (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING);
        found = up && !(a->ifa_flags & IFF_LOOPBACK) && (family == AF_INET || family == AF_INET6);
    }
    // getifaddrs allocates the list for the caller to free; the loop ends through its condition,
    // not a return, so this is reached.
    freeifaddrs(list);
    return found ? NetworkReachability::ReachableViaLocalAreaNetwork
                 : NetworkReachability::NotReachable;
}

NetworkReachability DeviceNetworkReachability() {
    if (auto& state = Installed())
        return state->Reachability();
    static DesktopNetworkState desktop;
    return desktop.Reachability();
}

void SetNetworkState(std::shared_ptr<NetworkState> state) {
    Installed() = std::move(state);
}

}  // namespace velmora
