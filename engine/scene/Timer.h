#pragma once

#include <functional>

#include "engine/scene/Node.h"
#include "engine/scene/Weak.h"

namespace velmora {

// A delayed call that belongs to whoever holds it as a member. Start() registers it
// on a host component: it runs in the host's delayed-call phase and is dropped when
// the host is disabled or destroyed, like an Invoke. The timer takes itself off the
// host when it is restarted, cancelled or destroyed, so an owner that goes first is
// never called and needs no clean-up of its own.
class Timer {
  public:
    Timer() = default;
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    ~Timer() { Cancel(); }

    // Replaces any pending call. Nothing is scheduled on an inactive host.
    void Start(Component& host, double delaySeconds, std::function<void()> fn);
    void Cancel();
    // Waiting to run, on a host that is still there.
    bool Pending() const;

  private:
    WeakRef<Component> host_;
    unsigned long long id_ = 0;
};

}  // namespace velmora
