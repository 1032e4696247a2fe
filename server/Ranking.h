#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/Store.h"

namespace velmora::server {

struct RankingOptions {
    int topSize = 100;
    // How often the snapshot of everybody's money is rebuilt.
    std::chrono::milliseconds snapshotEvery{5000};
    // How long a built top list may be served when no write went through this server
    // (other servers may share the database).
    std::chrono::milliseconds topFor{1000};
};

// The ranking: the top list and a player's zero-based position, both fast at any
// size. Counting richer players costs time in proportion to the rank, so positions
// below the top list come from a sorted snapshot of all money, rebuilt in the
// background; in the top list they are counted exactly.
class Ranking {
public:
    Ranking(AccountStore& store, RankingOptions options = {});
    ~Ranking();  // stops the background thread

    void StartBackground();
    void StopBackground();

    // The "scores" reply body, best first.
    std::shared_ptr<const std::string> TopReply();
    // How many players have strictly more money: players with equal money share a
    // position, the first index of their group in the list.
    int64_t PositionOf(int money);

    // A write that may move the ranking went through this server.
    void NoteWrite() { generation_.fetch_add(1, std::memory_order_relaxed); }
    void RebuildSnapshot();

private:
    struct Top {
        std::shared_ptr<const std::string> reply;
        int lowest = 0;   // money of the last entry
        bool full = false;  // topSize entries: players below exist
        uint64_t generation = 0;
        std::chrono::steady_clock::time_point built;
    };
    std::shared_ptr<const Top> CurrentTop();

    AccountStore& store_;
    RankingOptions options_;
    std::atomic<uint64_t> generation_{1};

    std::mutex topMutex_;
    std::shared_ptr<const Top> top_;

    std::mutex snapshotMutex_;
    std::shared_ptr<const std::vector<int32_t>> snapshot_;  // ascending

    std::mutex threadMutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace velmora::server
