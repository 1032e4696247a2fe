#pragma once

#include <algorithm>

namespace velmora::QuilloryAdsManager {

// How house-ad requests and downloads try again: the first wait is 2 s, each failure
// waits the current wait and then makes it 5 s longer, at most an hour. Times are
// seconds of real time from the caller's clock.
class RetryPolicy {
  public:
    static constexpr double kFirstWait = 2;
    static constexpr double kStep = 5;
    static constexpr double kMaxWait = 3600;

    double wait() const { return wait_; }
    bool waiting() const { return waiting_; }
    double dueAt() const { return dueAt_; }

    // A failure at `now`: the next try is due after the current wait.
    void Failed(double now) {
        dueAt_ = now + wait_;
        waiting_ = true;
        wait_ = std::min(wait_ + kStep, kMaxWait);
    }
    // The wait is over; the caller sends again.
    bool TakeDue(double now) {
        if (!waiting_ || now < dueAt_)
            return false;
        waiting_ = false;
        return true;
    }
    // Back to the first wait. True when the request was waiting: the caller sends at once.
    bool Restart() {
        wait_ = kFirstWait;
        const bool was = waiting_;
        waiting_ = false;
        return was;
    }

  private:
    double wait_ = kFirstWait;
    double dueAt_ = 0;
    bool waiting_ = false;
};

}  // namespace velmora::QuilloryAdsManager
