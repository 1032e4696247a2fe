#include "server/Ranking.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "engine/core/Log.h"

namespace velmora::server {

Ranking::Ranking(AccountStore& store, RankingOptions options)
    : store_(store), options_(options) {}

Ranking::~Ranking() { StopBackground(); }

void Ranking::StartBackground() {
    std::lock_guard lock(threadMutex_);
    if (thread_.joinable()) return;
    stopping_ = false;
    thread_ = std::thread([this] {
        std::unique_lock lock(threadMutex_);
        while (!stopping_) {
            lock.unlock();
            try {
                RebuildSnapshot();
            } catch (const std::exception& e) {
                Log::Error(std::string("ranking snapshot failed: ") + e.what());
            }
            lock.lock();
            wake_.wait_for(lock, options_.snapshotEvery, [this] { return stopping_; });
        }
    });
}

void Ranking::StopBackground() {
    {
        std::lock_guard lock(threadMutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void Ranking::RebuildSnapshot() {
    auto money = std::make_shared<std::vector<int32_t>>(store_.AllMoneyAscending());
    if (!std::is_sorted(money->begin(), money->end())) std::sort(money->begin(), money->end());
    std::lock_guard lock(snapshotMutex_);
    snapshot_ = std::move(money);
}

std::shared_ptr<const Ranking::Top> Ranking::CurrentTop() {
    auto now = std::chrono::steady_clock::now();
    uint64_t generation = generation_.load(std::memory_order_relaxed);
    std::lock_guard lock(topMutex_);
    if (top_ && top_->generation == generation && now - top_->built < options_.topFor) return top_;

    auto entries = store_.Top(options_.topSize);
    nlohmann::json scores = nlohmann::json::array();
    for (const auto& e : entries)
        scores.push_back({{"name", e.nick}, {"score", e.money}, {"gender", e.gender},
                          {"avatar", e.avatar}});
    auto top = std::make_shared<Top>();
    top->reply = std::make_shared<const std::string>(nlohmann::json{{"scores", scores}}.dump());
    top->lowest = entries.empty() ? 0 : entries.back().money;
    top->full = static_cast<int>(entries.size()) >= options_.topSize;
    top->generation = generation;
    top->built = now;
    top_ = top;
    return top_;
}

std::shared_ptr<const std::string> Ranking::TopReply() { return CurrentTop()->reply; }

int64_t Ranking::PositionOf(int money) {
    auto top = CurrentTop();
    // In the top list (or when everybody fits in it) the count is a short index scan.
    if (!top->full || money >= top->lowest) return store_.CountRicherThan(money);

    std::shared_ptr<const std::vector<int32_t>> snapshot;
    {
        std::lock_guard lock(snapshotMutex_);
        snapshot = snapshot_;
    }
    if (!snapshot) return store_.CountRicherThan(money);
    auto above = std::upper_bound(snapshot->begin(), snapshot->end(), money);
    // The snapshot may predate the top list: never answer a place inside it.
    return std::max<int64_t>(snapshot->end() - above, options_.topSize);
}

}  // namespace velmora::server
