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
    // How often the money buckets behind the positions below the top are recounted.
    std::chrono::milliseconds snapshotEvery{5000};
    // How long a built top list may be served when no write went through this server
    // (other servers may share the database).
    std::chrono::milliseconds topFor{1000};
};

// The ranking: the top list and a player's zero-based position, both fast at any
// size. Counting the players ahead costs time in proportion to the place, so places
// below the top list come from a snapshot of how many players hold each amount of
// money (recounted in the background, a binary search per request); in the top
// list they are counted exactly.
class Ranking {
  public:
    Ranking(AccountStore& store, RankingOptions options = {});
    ~Ranking();  // stops the background thread

    // Counts the buckets once before returning, so the first positions are quick too.
    void StartBackground();
    void StopBackground();

    // The "scores" reply body, best first.
    std::shared_ptr<const std::string> TopReply();
    // The place of a player with `money` (and, for an account, its `id`, which orders
    // equal money as the top list does). Below the top, players with equal money share
    // the first place of their group.
    int64_t PositionOf(int money, const std::string& id = {});

    // A write that may move the ranking went through this server.
    void NoteWrite() { generation_.fetch_add(1, std::memory_order_relaxed); }
    void RebuildSnapshot();

  private:
    struct Top {
        std::shared_ptr<const std::string> reply;
        int lowest = 0;           // money of the last entry
        int64_t aboveLowest = 0;  // entries with more money than that: all such players
        bool full = false;        // topSize entries: players below exist
        uint64_t generation = 0;
        std::chrono::steady_clock::time_point built;
    };
    // Money, richest first, with the number of players richer than it.
    struct Snapshot {
        std::vector<int32_t> money;  // descending
        std::vector<int64_t> ahead;  // players with more money than money[i]
        int64_t total = 0;
    };
    std::shared_ptr<const Top> CurrentTop();
    std::shared_ptr<const Snapshot> CurrentSnapshot();

    AccountStore& store_;
    RankingOptions options_;
    std::atomic<uint64_t> generation_{1};

    std::mutex topMutex_;
    std::shared_ptr<const Top> top_;

    std::mutex snapshotMutex_;
    std::shared_ptr<const Snapshot> snapshot_;

    std::mutex threadMutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace velmora::server
