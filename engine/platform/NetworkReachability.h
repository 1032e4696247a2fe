#pragma once

#include <memory>

namespace velmora {

// What the device says about its network, in the words phones use.
enum class NetworkReachability {
    NotReachable,
    ReachableViaCarrierDataNetwork,
    ReachableViaLocalAreaNetwork,
};

// Where the answer comes from. The desktop asks the operating system; an Android
// back-end installs its own; tests install a FixedNetworkState.
class NetworkState {
  public:
    virtual ~NetworkState() = default;
    virtual NetworkReachability Reachability() const = 0;
};

// Linux and other POSIX desktops: reachable when an interface other than loopback is
// up, running and has an address. This says nothing about whether a server answers;
// it tells "no network at all" apart from "the server did not answer".
class DesktopNetworkState : public NetworkState {
  public:
    NetworkReachability Reachability() const override;
};

// A state that says what it is told.
class FixedNetworkState : public NetworkState {
  public:
    explicit FixedNetworkState(
        NetworkReachability value = NetworkReachability::ReachableViaLocalAreaNetwork)
        : value_(value) {}
    NetworkReachability Reachability() const override { return value_; }
    void Set(NetworkReachability value) { value_ = value; }

  private:
    NetworkReachability value_;
};

// The device's network state through the installed source (the desktop one unless
// another was installed).
NetworkReachability DeviceNetworkReachability();
// nullptr goes back to the desktop source.
void SetNetworkState(std::shared_ptr<NetworkState> state);

}  // namespace velmora
