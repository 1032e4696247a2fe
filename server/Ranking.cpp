#include "server/Ranking.h"

#include <pthread.h>
#include <sched.h>
#include <nlohmann/json.hpp>

#include <algorithm>

#include "server/ServerLog.h"

namespace velmora::server {

Ranking::Ranking(AccountStore& store, RankingOptions options) : store_(store), options_(options) {}

Ranking::~Ranking() {
    StopBackground();
}

void Ranking::StartBackground() {
    std::lock_guard lock(threadMutex_);
    if (thread_.joinable())
        return;
    stopping_ = false;
    auto firstWait = options_.snapshotEvery;
    try {
        const auto started = std::chrono::steady_clock::now();
        RebuildSnapshot();
        firstWait = std::max(firstWait, std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::steady_clock::now() - started) *
                                            100);
    } catch (const std::exception& e) {
        ServerLog::Error(std::string("ranking snapshot failed: ") + e.what());
    }
    thread_ = std::thread([this, firstWait] {
        // A recount takes a tenth of a second of one core at a million accounts. At
        // the lowest priority it runs when the workers leave the core free, and a
        // request arriving meanwhile takes the core back at once instead of waiting
        // out the recount's time slice.
        sched_param idle{};
        pthread_setschedparam(pthread_self(), SCHED_IDLE, &idle);
        std::unique_lock lock(threadMutex_);
        // The recount gets at most a hundredth of the store's time: when it is slow
        // (PostgreSQL aggregating a million rows shares its core with the queries that
        // answer players) the places are recounted less often rather than the answers
        // waiting behind it.
        auto wait = firstWait;
        while (!wake_.wait_for(lock, wait, [this] { return stopping_; })) {
            lock.unlock();
            try {
                const auto started = std::chrono::steady_clock::now();
                RebuildSnapshot();
                const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now() - started);
                wait = std::max(options_.snapshotEvery, took * 100);
            } catch (const std::exception& e) {
                ServerLog::Error(std::string("ranking snapshot failed: ") + e.what());
            }
            lock.lock();
        }
    });
}

void Ranking::StopBackground() {
    {
        std::lock_guard lock(threadMutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void Ranking::RebuildSnapshot() {
    auto buckets = store_.MoneyBuckets();
    std::sort(buckets.begin(), buckets.end(),
              [](const MoneyBucket& a, const MoneyBucket& b) { return a.money > b.money; });
    auto snapshot = std::make_shared<Snapshot>();
    snapshot->money.reserve(buckets.size());
    snapshot->ahead.reserve(buckets.size());
    for (const auto& b : buckets) {
        snapshot->money.push_back(b.money);
        snapshot->ahead.push_back(snapshot->total);
        snapshot->total += b.count;
    }
    std::lock_guard lock(snapshotMutex_);
    snapshot_ = std::move(snapshot);
}

std::shared_ptr<const Ranking::Snapshot> Ranking::CurrentSnapshot() {
    {
        std::lock_guard lock(snapshotMutex_);
        if (snapshot_)
            return snapshot_;
    }
    RebuildSnapshot();
    std::lock_guard lock(snapshotMutex_);
    return snapshot_;
}

std::shared_ptr<const Ranking::Top> Ranking::CurrentTop() {
    auto now = std::chrono::steady_clock::now();
    uint64_t generation = generation_.load(std::memory_order_relaxed);
    std::lock_guard lock(topMutex_);
    if (top_ && top_->generation == generation && now - top_->built < options_.topFor)
        return top_;

    auto entries = store_.Top(options_.topSize);
    nlohmann::json scores = nlohmann::json::array();
    for (const auto& e : entries)
        scores.push_back(
            {{"name", e.nick}, {"score", e.money}, {"gender", e.gender}, {"avatar", e.avatar}});
    auto top = std::make_shared<Top>();
    top->reply = std::make_shared<const std::string>(nlohmann::json{{"scores", scores}}.dump());
    top->lowest = entries.empty() ? 0 : entries.back().money;
    top->full = static_cast<int>(entries.size()) >= options_.topSize;
    top->aboveLowest = std::count_if(entries.begin(), entries.end(),
                                     [&](const RankingEntry& e) { return e.money > top->lowest; });
    top->generation = generation;
    top->built = now;
    top_ = top;
    return top_;
}

std::shared_ptr<const std::string> Ranking::TopReply() {
    return CurrentTop()->reply;
}

int64_t Ranking::PositionOf(int money, const std::string& id) {
    auto top = CurrentTop();
    // Inside the top list (or when everybody fits in it) counting is a short index scan.
    if (!top->full || money > top->lowest)
        return store_.CountAhead(money, id);
    // The last amount of a full list may be shared by a great many players: they share
    // the first place of their group, and everybody richer is in the list.
    if (money == top->lowest)
        return top->aboveLowest;

    auto snapshot = CurrentSnapshot();
    // First amount not above `money`: everybody before it is richer.
    auto it = std::lower_bound(snapshot->money.begin(), snapshot->money.end(), money,
                               std::greater<int32_t>());
    size_t index = static_cast<size_t>(it - snapshot->money.begin());
    int64_t ahead = index < snapshot->ahead.size() ? snapshot->ahead[index] : snapshot->total;
    // The snapshot may predate the top list: a player below it never gets a place in it.
    return std::max<int64_t>(ahead, options_.topSize);
}

}  // namespace velmora::server
