#include "server/PostgresStore.h"

#include <libpq-fe.h>

#include <algorithm>
#include <memory>
#include <set>
#include <utility>

namespace velmora::server {

namespace {

// Each entry moves the schema one version on; never edit an entry once shipped.
const char* const kMigrations[] = {
    // 1: accounts keyed by the platform account id; nick_key is the case-folded nick.
    "CREATE TABLE accounts ("
    " id TEXT PRIMARY KEY,"
    " nick TEXT NOT NULL,"
    " nick_key TEXT NOT NULL UNIQUE,"
    " facebook_id TEXT NOT NULL DEFAULT '',"
    " money INTEGER NOT NULL DEFAULT 0,"
    " gender INTEGER NOT NULL DEFAULT 1,"
    " avatar INTEGER NOT NULL DEFAULT 1,"
    " world INTEGER NOT NULL DEFAULT 1,"
    " level INTEGER NOT NULL DEFAULT 0,"
    " transitions INTEGER NOT NULL DEFAULT 0,"
    " saved_at TEXT NOT NULL)",
    // 2: the ranking reads money in order.
    "CREATE INDEX accounts_by_money ON accounts (money DESC, id)",
};

constexpr const char* kUniqueViolation = "23505";

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

}  // namespace

class PostgresStore::Connection {
  public:
    explicit Connection(const std::string& url) : conn_(PQconnectdb(url.c_str())) {
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
            std::string message = conn_ ? PQerrorMessage(conn_) : "out of memory";
            PQfinish(conn_);
            // The address may carry a password; say only that it failed and why.
            throw StoreError("postgres: cannot connect: " + message);
        }
    }
    ~Connection() { PQfinish(conn_); }

    Result Exec(const char* sql) {
        Result r(PQexec(conn_, sql), &PQclear);
        Check(r.get(), sql);
        return r;
    }

    // Runs a named prepared statement (prepared on this connection at first use) with
    // text parameters. With `allowState` set, an error with that SQLSTATE is returned
    // instead of thrown.
    Result Run(const char* name, const char* sql, std::initializer_list<std::string> params,
               const char* allowState = nullptr) {
        if (!prepared_.contains(name)) {
            Result p(PQprepare(conn_, name, sql, 0, nullptr), &PQclear);
            Check(p.get(), name);
            prepared_.insert(name);
        }
        std::vector<const char*> values;
        for (const auto& p : params)
            values.push_back(p.c_str());
        Result r(PQexecPrepared(conn_, name, static_cast<int>(values.size()), values.data(),
                                nullptr, nullptr, 0),
                 &PQclear);
        if (allowState && PQresultStatus(r.get()) == PGRES_FATAL_ERROR) {
            const char* state = PQresultErrorField(r.get(), PG_DIAG_SQLSTATE);
            if (state && std::string(state) == allowState)
                return r;
        }
        Check(r.get(), name);
        return r;
    }

    PGconn* Handle() const { return conn_; }

  private:
    void Check(PGresult* r, const char* what) {
        auto status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_COPY_IN)
            return;
        throw StoreError(std::string("postgres: ") + what + ": " + PQerrorMessage(conn_));
    }

    PGconn* conn_;
    std::set<std::string> prepared_;
};

namespace {

std::string Str(int64_t v) {
    return std::to_string(v);
}
int Int(PGresult* r, int row, int col) {
    return std::atoi(PQgetvalue(r, row, col));
}
int64_t Int64(PGresult* r, int row, int col) {
    return std::atoll(PQgetvalue(r, row, col));
}
std::string Text(PGresult* r, int row, int col) {
    return std::string(PQgetvalue(r, row, col), static_cast<size_t>(PQgetlength(r, row, col)));
}

// Runs `body` with a leased connection; a connection that broke is not reused.
template <class Pool, class Fn>
auto WithConnection(Pool& pool, Fn&& body) {
    auto lease = pool.Acquire();
    try {
        return body(*lease);
    } catch (...) {
        if (PQstatus(lease->Handle()) != CONNECTION_OK) {
            lease.Discard();
        } else if (PQtransactionStatus(lease->Handle()) != PQTRANS_IDLE) {
            Result(PQexec(lease->Handle(), "ROLLBACK"), &PQclear);
        }
        throw;
    }
}

}  // namespace

PostgresStore::PostgresStore(std::string url, int connections)
    : url_(std::move(url)),
      pool_([this] { return std::make_unique<Connection>(url_); }, std::max(1, connections)) {
    WithConnection(pool_, [](Connection& db) {
        db.Exec("BEGIN");
        // Servers starting together against one database migrate one at a time.
        db.Exec("SELECT pg_advisory_xact_lock(724461)");
        db.Exec(
            "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY,"
            " applied_at TIMESTAMPTZ NOT NULL DEFAULT now())");
        auto r = db.Exec("SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
        int current = Int(r.get(), 0, 0);
        for (int v = current + 1; v <= static_cast<int>(std::size(kMigrations)); ++v) {
            db.Exec(kMigrations[v - 1]);
            db.Run("migrate", "INSERT INTO schema_migrations (version) VALUES ($1)", {Str(v)});
        }
        db.Exec("COMMIT");
        return 0;
    });
}

PostgresStore::~PostgresStore() = default;

int PostgresStore::SchemaVersion() {
    return WithConnection(pool_, [](Connection& db) {
        auto r = db.Exec("SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
        return Int(r.get(), 0, 0);
    });
}

std::optional<Account> PostgresStore::Find(const std::string& id) {
    return WithConnection(pool_, [&](Connection& db) -> std::optional<Account> {
        auto r = db.Run("find",
                        "SELECT nick, facebook_id, money, gender, avatar, world, level,"
                        " transitions, saved_at FROM accounts WHERE id = $1",
                        {id});
        if (PQntuples(r.get()) == 0)
            return std::nullopt;
        PGresult* p = r.get();
        Account a;
        a.id = id;
        a.nick = Text(p, 0, 0);
        a.facebookId = Text(p, 0, 1);
        a.money = Int(p, 0, 2);
        a.gender = Int(p, 0, 3);
        a.avatar = Int(p, 0, 4);
        a.world = Int(p, 0, 5);
        a.level = Int(p, 0, 6);
        a.transitions = Int(p, 0, 7);
        a.date = Text(p, 0, 8);
        return a;
    });
}

RegisterOutcome PostgresStore::Register(const std::string& id, const std::string& nick,
                                        const std::string& nickKey, const std::string& date) {
    return WithConnection(pool_, [&](Connection& db) {
        // xmax = 0 tells an inserted row from an updated one.
        auto r =
            db.Run("register",
                   "INSERT INTO accounts (id, nick, nick_key, saved_at) VALUES ($1, $2, $3, $4)"
                   " ON CONFLICT (id) DO UPDATE SET nick = EXCLUDED.nick,"
                   " nick_key = EXCLUDED.nick_key RETURNING (xmax = 0)",
                   {id, nick, nickKey, date}, kUniqueViolation);
        if (PQresultStatus(r.get()) == PGRES_FATAL_ERROR)
            return RegisterOutcome::NickTaken;
        return Text(r.get(), 0, 0) == "t" ? RegisterOutcome::Created : RegisterOutcome::Renamed;
    });
}

bool PostgresStore::SaveProgress(const std::string& id, const Progress& p) {
    return WithConnection(pool_, [&](Connection& db) {
        auto r = db.Run("save",
                        "UPDATE accounts SET world = $1, level = $2, transitions = $3, money = $4,"
                        " saved_at = $5 WHERE id = $6",
                        {Str(p.world), Str(p.level), Str(p.transitions), Str(p.money), p.date, id});
        return std::string(PQcmdTuples(r.get())) != "0";
    });
}

bool PostgresStore::SetAvatar(const std::string& id, int gender, int avatar) {
    return WithConnection(pool_, [&](Connection& db) {
        auto r = db.Run("avatar", "UPDATE accounts SET gender = $1, avatar = $2 WHERE id = $3",
                        {Str(gender), Str(avatar), id});
        return std::string(PQcmdTuples(r.get())) != "0";
    });
}

bool PostgresStore::SetFacebookId(const std::string& id, const std::string& facebookId) {
    return WithConnection(pool_, [&](Connection& db) {
        auto r = db.Run("facebook", "UPDATE accounts SET facebook_id = $1 WHERE id = $2",
                        {facebookId, id});
        return std::string(PQcmdTuples(r.get())) != "0";
    });
}

std::vector<RankingEntry> PostgresStore::Top(int limit) {
    return WithConnection(pool_, [&](Connection& db) {
        auto r = db.Run("top",
                        "SELECT nick, money, gender, avatar FROM accounts"
                        " ORDER BY money DESC, id LIMIT $1",
                        {Str(limit)});
        std::vector<RankingEntry> out;
        for (int i = 0; i < PQntuples(r.get()); ++i)
            out.push_back(
                {Text(r.get(), i, 0), Int(r.get(), i, 1), Int(r.get(), i, 2), Int(r.get(), i, 3)});
        return out;
    });
}

int64_t PostgresStore::CountAhead(int money, const std::string& id) {
    return WithConnection(pool_, [&](Connection& db) {
        auto r = db.Run("richer", "SELECT COUNT(*) FROM accounts WHERE money > $1", {Str(money)});
        int64_t ahead = Int64(r.get(), 0, 0);
        if (!id.empty()) {
            auto t = db.Run("ties", "SELECT COUNT(*) FROM accounts WHERE money = $1 AND id < $2",
                            {Str(money), id});
            ahead += Int64(t.get(), 0, 0);
        }
        return ahead;
    });
}

std::vector<MoneyBucket> PostgresStore::MoneyBuckets() {
    return WithConnection(pool_, [&](Connection& db) {
        auto r =
            db.Run("buckets",
                   "SELECT money, COUNT(*) FROM accounts GROUP BY money ORDER BY money DESC", {});
        std::vector<MoneyBucket> out;
        int rows = PQntuples(r.get());
        out.reserve(static_cast<size_t>(rows));
        for (int i = 0; i < rows; ++i)
            out.push_back({Int(r.get(), i, 0), Int64(r.get(), i, 1)});
        return out;
    });
}

int64_t PostgresStore::AccountCount() {
    return WithConnection(pool_, [&](Connection& db) {
        auto r = db.Run("count", "SELECT COUNT(*) FROM accounts", {});
        return Int64(r.get(), 0, 0);
    });
}

void PostgresStore::SeedAccounts(int64_t count, uint64_t seed) {
    WithConnection(pool_, [&](Connection& db) {
        db.Exec("BEGIN");
        auto r = db.Run("seed_base", "SELECT COUNT(*) FROM accounts WHERE id LIKE '1000%'", {});
        int64_t base = Int64(r.get(), 0, 0);
        // COPY is many times faster than a million INSERTs; the values are our own
        // digits and letters, so no escaping is needed.
        db.Exec(
            "CREATE TEMP TABLE seed_accounts (LIKE accounts INCLUDING DEFAULTS) ON COMMIT DROP");
        db.Exec(
            "COPY seed_accounts (id, nick, nick_key, money, gender, avatar, world, level,"
            " transitions, saved_at) FROM STDIN");
        std::string chunk;
        auto flush = [&] {
            if (PQputCopyData(db.Handle(), chunk.data(), static_cast<int>(chunk.size())) != 1)
                throw StoreError(std::string("postgres: copy: ") + PQerrorMessage(db.Handle()));
            chunk.clear();
        };
        for (int64_t i = 0; i < count; ++i) {
            Account a = SeedAccount(base + i, seed);
            chunk += a.id + '\t' + a.nick + '\t' + a.nick + '\t' + std::to_string(a.money) + '\t' +
                     std::to_string(a.gender) + '\t' + std::to_string(a.avatar) + '\t' +
                     std::to_string(a.world) + '\t' + std::to_string(a.level) + "\t0\t" + a.date +
                     '\n';
            if (chunk.size() > (1 << 20))
                flush();
        }
        flush();
        if (PQputCopyEnd(db.Handle(), nullptr) != 1)
            throw StoreError(std::string("postgres: copy: ") + PQerrorMessage(db.Handle()));
        Result done(PQgetResult(db.Handle()), &PQclear);
        if (PQresultStatus(done.get()) != PGRES_COMMAND_OK)
            throw StoreError(std::string("postgres: copy: ") + PQerrorMessage(db.Handle()));
        while (PGresult* rest = PQgetResult(db.Handle()))
            PQclear(rest);
        db.Exec("INSERT INTO accounts SELECT * FROM seed_accounts ON CONFLICT DO NOTHING");
        db.Exec("COMMIT");
        db.Exec("ANALYZE accounts");
        return 0;
    });
}

}  // namespace velmora::server
