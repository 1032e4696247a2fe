#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora::server {

// One player's server copy, keyed by the platform account id.
struct Account {
    std::string id;
    std::string nick;
    std::string facebookId;
    int money = 0;
    int gender = 1;
    int avatar = 1;
    int world = 1;
    int level = 0;
    int transitions = 0;
    std::string date;  // the client's "yyyy-MM-dd HH:mm:ss" of the copy
};

struct Progress {
    int world = 1;
    int level = 0;
    int transitions = 0;
    int money = 0;
    std::string date;
};

struct RankingEntry {
    std::string nick;
    int money = 0;
    int gender = 1;
    int avatar = 1;
};

// How many accounts hold exactly `money`.
struct MoneyBucket {
    int32_t money = 0;
    int64_t count = 0;
};

enum class RegisterOutcome { Created, Renamed, NickTaken };

// Storage of accounts. Implementations are safe to call from many threads at once
// (each keeps a pool of connections). Errors of the database are thrown as
// StoreError; the HTTP layer turns them into a refusal.
class AccountStore {
  public:
    virtual ~AccountStore() = default;

    virtual std::optional<Account> Find(const std::string& id) = 0;
    // Creates the account, or renames an existing one. `nickKey` is the case-folded
    // nick that must be unique; `date` stamps a new account's copy.
    virtual RegisterOutcome Register(const std::string& id, const std::string& nick,
                                     const std::string& nickKey, const std::string& date) = 0;
    // False when there is no such account.
    virtual bool SaveProgress(const std::string& id, const Progress& progress) = 0;
    virtual bool SetAvatar(const std::string& id, int gender, int avatar) = 0;
    virtual bool SetFacebookId(const std::string& id, const std::string& facebookId) = 0;

    // Richest first; equal money in account-id order.
    virtual std::vector<RankingEntry> Top(int limit) = 0;
    // Accounts ranked before one with `money`: every richer account and, when `id` is
    // not empty, the accounts with equal money and a smaller id (the Top order).
    // Costs time in proportion to the answer: meant for places near the top.
    virtual int64_t CountAhead(int money, const std::string& id) = 0;
    // One bucket per distinct amount of money, richest first; for the rank snapshot.
    virtual std::vector<MoneyBucket> MoneyBuckets() = 0;
    virtual int64_t AccountCount() = 0;

    // Fills `count` made-up accounts in one transaction (benchmarks, load tests).
    virtual void SeedAccounts(int64_t count, uint64_t seed) = 0;
    virtual int SchemaVersion() = 0;
};

struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// "sqlite:PATH" or "postgres://…"/"postgresql://…". Runs pending schema migrations.
// Throws StoreError for an unknown scheme or a database that cannot be opened.
std::unique_ptr<AccountStore> OpenStore(const std::string& url, int connections);

// The made-up account number `index` of SeedAccounts; same on both back-ends.
Account SeedAccount(int64_t index, uint64_t seed);

// The account-id pattern both stores and the HTTP layer accept.
bool IsAccountId(const std::string& id);

// A small blocking pool: one connection per concurrent request, created on demand up
// to a limit, so a database handle is never shared between threads.
template <class Conn>
class ConnectionPool {
  public:
    using Factory = std::function<std::unique_ptr<Conn>()>;
    ConnectionPool(Factory factory, int limit) : factory_(std::move(factory)), limit_(limit) {}

    class Lease {
      public:
        Lease(ConnectionPool& pool, std::unique_ptr<Conn> conn)
            : pool_(pool), conn_(std::move(conn)) {}
        ~Lease() { pool_.Return(std::move(conn_)); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Conn* operator->() { return conn_.get(); }
        Conn& operator*() { return *conn_; }
        // A connection left in a bad state is dropped instead of returned.
        void Discard() { conn_.reset(); }

      private:
        ConnectionPool& pool_;
        std::unique_ptr<Conn> conn_;
    };

    Lease Acquire();

  private:
    void Return(std::unique_ptr<Conn> conn);

    Factory factory_;
    int limit_;
    int open_ = 0;
    std::vector<std::unique_ptr<Conn>> idle_;
    std::mutex mutex_;
    std::condition_variable freed_;
};

template <class Conn>
typename ConnectionPool<Conn>::Lease ConnectionPool<Conn>::Acquire() {
    std::unique_lock lock(mutex_);
    freed_.wait(lock, [&] { return !idle_.empty() || open_ < limit_; });
    if (!idle_.empty()) {
        auto conn = std::move(idle_.back());
        idle_.pop_back();
        return Lease(*this, std::move(conn));
    }
    ++open_;
    lock.unlock();
    try {
        return Lease(*this, factory_());
    } catch (...) {
        std::lock_guard relock(mutex_);
        --open_;
        freed_.notify_one();
        throw;
    }
}

template <class Conn>
void ConnectionPool<Conn>::Return(std::unique_ptr<Conn> conn) {
    std::lock_guard lock(mutex_);
    if (conn)
        idle_.push_back(std::move(conn));
    else
        --open_;
    freed_.notify_one();
}

}  // namespace velmora::server
