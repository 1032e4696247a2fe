#include "engine/scene/Timer.h"

#include <utility>

namespace velmora {

void Timer::Start(Component& host, double delaySeconds, std::function<void()> fn) {
    Cancel();
    // The call forgets the timer's id before it runs, so it may start the timer again.
    id_ = host.Schedule("Timer", delaySeconds, 0, [this, fn = std::move(fn)] {
        id_ = 0;
        host_.Reset();
        fn();
    });
    if (id_ != 0)
        host_.Reset(&host);
}

void Timer::Cancel() {
    if (Component* host = host_.Get(); host && id_ != 0)
        host->CancelScheduled(id_);
    host_.Reset();
    id_ = 0;
}

bool Timer::Pending() const {
    Component* host = host_.Get();
    return host && id_ != 0 && host->IsScheduled(id_);
}

}  // namespace velmora
