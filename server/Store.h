#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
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
    // Why the server stopped believing its progress; empty for a player in good
    // standing. A flagged account is kept but left out of the ranking.
    std::string flag;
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

    // Marks the account as not to be believed (`why`), or clears it with an empty
    // `why`. False when there is no such account.
    virtual bool SetFlag(const std::string& id, const std::string& why) = 0;
    // Flagged accounts, by id: id and why.
    virtual std::vector<std::pair<std::string, std::string>> Flagged() = 0;
    // Identity tokens issued at or before `at` (seconds since 1970) stop counting.
    virtual bool RevokeTokens(const std::string& id, int64_t at) = 0;
    // 0 when the account's tokens were never revoked, or there is no such account.
    virtual int64_t TokensRevokedAt(const std::string& id) = 0;

    // Makes every stored nick key again with `key`, unless the stored keys are of
    // `version` already. Where two stored nicks now have one key, the account with the
    // larger id keeps its old key (both were there before). Returns the keys changed.
    virtual int64_t Rekey(int version,
                          const std::function<std::string(const std::string&)>& key) = 0;

    // Richest first; equal money in account-id order. Flagged accounts are left out
    // of this and of the two below.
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

// The schema of the SQL back-ends, one entry a version; each moves it one version on.
std::span<const char* const> AccountMigrations();

// What the SQL back-ends share: the calls that are the same query in both dialects,
// over a pool of the back-end's own connections. A connection gives prepared
// statements with `?` parameters (Prepare(name, sql), Bind, Step while there is a row,
// Int and Text of a column), the rows its last statement changed, plain statements
// (Exec), and Recover after a failed call: false when it broke and must not be reused.
// Each back-end adds its connection handling, its migration lock, registering and
// seeding, which its dialect does its own way.
template <class Conn>
class SqlStore : public AccountStore {
  public:
    std::optional<Account> Find(const std::string& id) override;
    bool SaveProgress(const std::string& id, const Progress& progress) override;
    bool SetAvatar(const std::string& id, int gender, int avatar) override;
    bool SetFacebookId(const std::string& id, const std::string& facebookId) override;
    bool SetFlag(const std::string& id, const std::string& why) override;
    std::vector<std::pair<std::string, std::string>> Flagged() override;
    bool RevokeTokens(const std::string& id, int64_t at) override;
    int64_t TokensRevokedAt(const std::string& id) override;
    int64_t Rekey(int version, const std::function<std::string(const std::string&)>& key) override;
    std::vector<RankingEntry> Top(int limit) override;
    int64_t CountAhead(int money, const std::string& id) override;
    std::vector<MoneyBucket> MoneyBuckets() override;
    int64_t AccountCount() override;
    int SchemaVersion() override;

  protected:
    SqlStore(typename ConnectionPool<Conn>::Factory open, int connections)
        : pool_(std::move(open), std::max(1, connections)) {}

    // Runs `body` with a leased connection; a connection that broke is not reused.
    template <class Fn>
    auto WithConnection(Fn&& body);
    // Applies the migrations after the version the database is at, each recorded in
    // schema_migrations; the back-end holds its lock and transaction around it.
    static void Migrate(Conn& db);
    // The update of SaveProgress on `db`, in whatever transaction it has open. False
    // when there is no such account.
    static bool SaveProgressOn(Conn& db, const std::string& id, const Progress& p);

    ConnectionPool<Conn> pool_;
};

template <class Conn>
template <class Fn>
auto SqlStore<Conn>::WithConnection(Fn&& body) {
    auto lease = pool_.Acquire();
    try {
        return body(*lease);
    } catch (...) {
        if (!lease->Recover())
            lease.Discard();
        throw;
    }
}

template <class Conn>
void SqlStore<Conn>::Migrate(Conn& db) {
    int64_t current = 0;
    {
        auto q = db.Prepare("version", "SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
        if (q.Step())
            current = q.Int(0);
    }
    const auto migrations = AccountMigrations();
    for (int64_t v = current + 1; v <= static_cast<int64_t>(migrations.size()); ++v) {
        db.Exec(migrations[static_cast<size_t>(v - 1)]);
        db.Prepare("migrate", "INSERT INTO schema_migrations (version) VALUES (?)")
            .Bind(1, v)
            .Step();
    }
}

template <class Conn>
int SqlStore<Conn>::SchemaVersion() {
    return WithConnection([](Conn& db) {
        auto q = db.Prepare("version", "SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
        return q.Step() ? static_cast<int>(q.Int(0)) : 0;
    });
}

template <class Conn>
std::optional<Account> SqlStore<Conn>::Find(const std::string& id) {
    return WithConnection([&](Conn& db) -> std::optional<Account> {
        auto q = db.Prepare("find",
                            "SELECT nick, facebook_id, money, gender, avatar, world, level,"
                            " transitions, saved_at, flag FROM accounts WHERE id = ?");
        q.Bind(1, id);
        if (!q.Step())
            return std::nullopt;
        Account a;
        a.id = id;
        a.nick = q.Text(0);
        a.facebookId = q.Text(1);
        a.money = static_cast<int>(q.Int(2));
        a.gender = static_cast<int>(q.Int(3));
        a.avatar = static_cast<int>(q.Int(4));
        a.world = static_cast<int>(q.Int(5));
        a.level = static_cast<int>(q.Int(6));
        a.transitions = static_cast<int>(q.Int(7));
        a.date = q.Text(8);
        a.flag = q.Text(9);
        return a;
    });
}

template <class Conn>
bool SqlStore<Conn>::SaveProgressOn(Conn& db, const std::string& id, const Progress& p) {
    auto q = db.Prepare("save",
                        "UPDATE accounts SET world = ?, level = ?, transitions = ?, money = ?,"
                        " saved_at = ? WHERE id = ?");
    q.Bind(1, p.world).Bind(2, p.level).Bind(3, p.transitions).Bind(4, p.money);
    q.Bind(5, p.date).Bind(6, id).Step();
    return db.Changes() > 0;
}

template <class Conn>
bool SqlStore<Conn>::SaveProgress(const std::string& id, const Progress& p) {
    return WithConnection([&](Conn& db) { return SaveProgressOn(db, id, p); });
}

template <class Conn>
bool SqlStore<Conn>::SetAvatar(const std::string& id, int gender, int avatar) {
    return WithConnection([&](Conn& db) {
        auto q = db.Prepare("avatar", "UPDATE accounts SET gender = ?, avatar = ? WHERE id = ?");
        q.Bind(1, gender).Bind(2, avatar).Bind(3, id).Step();
        return db.Changes() > 0;
    });
}

template <class Conn>
bool SqlStore<Conn>::SetFacebookId(const std::string& id, const std::string& facebookId) {
    return WithConnection([&](Conn& db) {
        auto q = db.Prepare("facebook", "UPDATE accounts SET facebook_id = ? WHERE id = ?");
        q.Bind(1, facebookId).Bind(2, id).Step();
        return db.Changes() > 0;
    });
}

template <class Conn>
bool SqlStore<Conn>::SetFlag(const std::string& id, const std::string& why) {
    return WithConnection([&](Conn& db) {
        auto q = db.Prepare("flag", "UPDATE accounts SET flag = ? WHERE id = ?");
        q.Bind(1, why).Bind(2, id).Step();
        return db.Changes() > 0;
    });
}

template <class Conn>
std::vector<std::pair<std::string, std::string>> SqlStore<Conn>::Flagged() {
    return WithConnection([&](Conn& db) {
        auto q =
            db.Prepare("flagged", "SELECT id, flag FROM accounts WHERE flag <> '' ORDER BY id");
        std::vector<std::pair<std::string, std::string>> out;
        while (q.Step())
            out.emplace_back(q.Text(0), q.Text(1));
        return out;
    });
}

template <class Conn>
bool SqlStore<Conn>::RevokeTokens(const std::string& id, int64_t at) {
    return WithConnection([&](Conn& db) {
        auto q = db.Prepare("revoke", "UPDATE accounts SET tokens_revoked_at = ? WHERE id = ?");
        q.Bind(1, at).Bind(2, id).Step();
        return db.Changes() > 0;
    });
}

template <class Conn>
int64_t SqlStore<Conn>::TokensRevokedAt(const std::string& id) {
    return WithConnection([&](Conn& db) -> int64_t {
        auto q = db.Prepare("revoked", "SELECT tokens_revoked_at FROM accounts WHERE id = ?");
        q.Bind(1, id);
        return q.Step() ? q.Int(0) : 0;
    });
}

template <class Conn>
int64_t SqlStore<Conn>::Rekey(int version,
                              const std::function<std::string(const std::string&)>& key) {
    return WithConnection([&](Conn& db) -> int64_t {
        {
            auto q = db.Prepare("rk_version", "SELECT COALESCE(MAX(version), 1) FROM nick_keys");
            if (q.Step() && q.Int(0) >= version)
                return 0;
        }
        struct Row {
            std::string id, nick, key;
        };
        std::vector<Row> rows;
        {
            auto q = db.Prepare("rk_all", "SELECT id, nick, nick_key FROM accounts ORDER BY id");
            while (q.Step())
                rows.push_back({q.Text(0), q.Text(1), q.Text(2)});
        }
        int64_t changed = 0;
        for (const auto& r : rows) {
            std::string fresh = key(r.nick);
            if (fresh.empty() || fresh == r.key)
                continue;
            {
                auto q =
                    db.Prepare("rk_taken", "SELECT 1 FROM accounts WHERE nick_key = ? AND id <> ?");
                q.Bind(1, fresh).Bind(2, r.id);
                if (q.Step())
                    continue;
            }
            db.Prepare("rk_set", "UPDATE accounts SET nick_key = ? WHERE id = ?")
                .Bind(1, fresh)
                .Bind(2, r.id)
                .Step();
            ++changed;
        }
        db.Prepare("rk_clear", "DELETE FROM nick_keys WHERE version < ?").Bind(1, version).Step();
        db.Prepare("rk_done", "INSERT INTO nick_keys (version) VALUES (?)").Bind(1, version).Step();
        return changed;
    });
}

template <class Conn>
std::vector<RankingEntry> SqlStore<Conn>::Top(int limit) {
    return WithConnection([&](Conn& db) {
        auto q = db.Prepare("top",
                            "SELECT nick, money, gender, avatar FROM accounts WHERE flag = ''"
                            " ORDER BY money DESC, id LIMIT ?");
        q.Bind(1, limit);
        std::vector<RankingEntry> out;
        while (q.Step())
            out.push_back({q.Text(0), static_cast<int>(q.Int(1)), static_cast<int>(q.Int(2)),
                           static_cast<int>(q.Int(3))});
        return out;
    });
}

template <class Conn>
int64_t SqlStore<Conn>::CountAhead(int money, const std::string& id) {
    return WithConnection([&](Conn& db) {
        int64_t ahead = 0;
        {
            auto q =
                db.Prepare("richer", "SELECT COUNT(*) FROM accounts WHERE money > ? AND flag = ''");
            q.Bind(1, money);
            if (q.Step())
                ahead = q.Int(0);
        }
        if (!id.empty()) {
            auto q = db.Prepare(
                "ties", "SELECT COUNT(*) FROM accounts WHERE money = ? AND id < ? AND flag = ''");
            q.Bind(1, money).Bind(2, id);
            if (q.Step())
                ahead += q.Int(0);
        }
        return ahead;
    });
}

template <class Conn>
std::vector<MoneyBucket> SqlStore<Conn>::MoneyBuckets() {
    return WithConnection([&](Conn& db) {
        auto q = db.Prepare("buckets",
                            "SELECT money, COUNT(*) FROM accounts WHERE flag = '' GROUP BY money "
                            "ORDER BY money DESC");
        std::vector<MoneyBucket> out;
        while (q.Step())
            out.push_back({static_cast<int32_t>(q.Int(0)), q.Int(1)});
        return out;
    });
}

template <class Conn>
int64_t SqlStore<Conn>::AccountCount() {
    return WithConnection([&](Conn& db) {
        auto q = db.Prepare("count", "SELECT COUNT(*) FROM accounts");
        return q.Step() ? q.Int(0) : 0;
    });
}

}  // namespace velmora::server
