/*
 * Runs the account store on PostgreSQL through libpq. SqlStore is given a factory for connections,
 * and WithConnection passes one to each operation here. PostgresConnection turns failed commands
 * into StoreError and prepares a named statement when it is first run; Statement adds binding and
 * row stepping on top. The constructor brings the schema up to date, Register lets the database's
 * unique constraints settle conflicts, and SeedAccounts loads generated accounts in bulk.
 */
#include "server/PostgresStore.h"

#include <libpq-fe.h>

#include <memory>
#include <set>
#include <utility>

namespace velmora::server {

namespace {

constexpr const char* kUniqueViolation = "23505";

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

int64_t Int64(PGresult* r, int row, int col) {
    return std::atoll(PQgetvalue(r, row, col));
}
std::string Text(PGresult* r, int row, int col) {
    return std::string(PQgetvalue(r, row, col), static_cast<size_t>(PQgetlength(r, row, col)));
}

// The shared statements write their parameters as "?"; PostgreSQL numbers them. None
// of our statements has a "?" of its own.
std::string NumberParameters(const char* sql) {
    // "id = ? AND level = ?" becomes "id = $1 AND level = $2"; SQL already written with $1, as in
    // Register, passes through unchanged.
    std::string out;
    int n = 0;
    for (const char* c = sql; *c; ++c) {
        if (*c == '?')
            out += "$" + std::to_string(++n);
        else
            out += *c;
    }
    return out;
}

}  // namespace

class PostgresConnection {
  public:
    explicit PostgresConnection(const std::string& url) : conn_(PQconnectdb(url.c_str())) {
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
            // The message lives in the connection object, so it is copied before PQfinish frees
            // it. The destructor does not run when a constructor throws, hence the PQfinish here.
            std::string message = conn_ ? PQerrorMessage(conn_) : "out of memory";
            PQfinish(conn_);
            // The address may carry a password; say only that it failed and why.
            throw StoreError("postgres: cannot connect: " + message);
        }
    }
    ~PostgresConnection() { PQfinish(conn_); }

    Result Exec(const char* sql) {
        Result r(PQexec(conn_, sql), &PQclear);
        Check(r.get(), sql);
        return r;
    }

    // Runs a named prepared statement (prepared on this connection at first use) with
    // text parameters. With `allowState` set, an error with that SQLSTATE is returned
    // instead of thrown.
    Result Run(const char* name, const char* sql, const std::vector<std::string>& params,
               const char* allowState = nullptr) {
        // Only the name is looked up, so a name must stand for the same SQL everywhere. It is
        // recorded after Check, so a failed prepare is tried again next time.
        if (!prepared_.contains(name)) {
            Result p(PQprepare(conn_, name, NumberParameters(sql).c_str(), 0, nullptr), &PQclear);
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
        // PQcmdTuples gives an empty string for commands that count no rows, which atoll turns
        // into 0. An error let through by allowState has returned earlier and leaves the previous
        // count.
        changes_ = std::atoll(PQcmdTuples(r.get()));
        return r;
    }

    // A prepared statement whose parameters are bound first; the first Step runs it.
    class Statement {
      public:
        Statement(PostgresConnection& db, const char* name, const char* sql)
            : db_(db), name_(name), sql_(sql) {}
        Statement& Bind(int i, const std::string& text) {
            Parameter(i) = text;
            return *this;
        }
        Statement& Bind(int i, int64_t value) {
            Parameter(i) = std::to_string(value);
            return *this;
        }
        // True while there is a row.
        bool Step() {
            // The result is fetched once and kept, so values bound after the first Step have no
            // effect. row_ starts at -1: with two rows, Step gives true at 0 and 1, then false at
            // 2. An INSERT that returns no rows still runs and gives false at once.
            if (!result_)
                result_ = db_.Run(name_, sql_, params_);
            return ++row_ < PQntuples(result_.get());
        }
        int64_t Int(int col) { return Int64(result_.get(), row_, col); }
        std::string Text(int col) { return server::Text(result_.get(), row_, col); }

      private:
        std::string& Parameter(int i) {
            if (params_.size() < static_cast<size_t>(i))
                params_.resize(static_cast<size_t>(i));
            return params_[static_cast<size_t>(i - 1)];
        }

        PostgresConnection& db_;
        const char* name_;
        const char* sql_;
        std::vector<std::string> params_;
        Result result_{nullptr, &PQclear};
        int row_ = -1;
    };

    Statement Prepare(const char* name, const char* sql) { return Statement(*this, name, sql); }
    // Rows changed by the last statement run.
    int64_t Changes() const { return changes_; }

    // After a failed call: a transaction left open is rolled back; false when the
    // connection itself broke.
    bool Recover() {
        if (PQstatus(conn_) != CONNECTION_OK)
            return false;
        // A transaction that hit an error refuses further statements until it is rolled back, so
        // the session could not be used again without this.
        if (PQtransactionStatus(conn_) != PQTRANS_IDLE)
            Result(PQexec(conn_, "ROLLBACK"), &PQclear);
        return true;
    }

    PGconn* Handle() const { return conn_; }

  private:
    // COPY_IN counts as success because SeedAccounts starts its COPY through Exec. A null result
    // is treated as a failure.
    void Check(PGresult* r, const char* what) {
        auto status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_COPY_IN)
            return;
        throw StoreError(std::string("postgres: ") + what + ": " + PQerrorMessage(conn_));
    }

    PGconn* conn_;
    std::set<std::string> prepared_;
    int64_t changes_ = 0;
};

PostgresStore::PostgresStore(std::string url, int connections)
    : SqlStore([url = std::move(url)] { return std::make_unique<PostgresConnection>(url); },
               connections) {
    WithConnection([](PostgresConnection& db) {
        // The lock belongs to this transaction and goes with its COMMIT or rollback. It comes
        // before the CREATE TABLE, as two sessions creating one table at once can collide even
        // with IF NOT EXISTS.
        db.Exec("BEGIN");
        // Servers starting together against one database migrate one at a time.
        db.Exec("SELECT pg_advisory_xact_lock(724461)");
        db.Exec(
            "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY,"
            " applied_at TIMESTAMPTZ NOT NULL DEFAULT now())");
        Migrate(db);
        db.Exec("COMMIT");
        return 0;
    });
}

PostgresStore::~PostgresStore() = default;

RegisterOutcome PostgresStore::Register(const std::string& id, const std::string& nick,
                                        const std::string& nickKey, const std::string& date) {
    return WithConnection([&](PostgresConnection& db) {
        // xmax = 0 tells an inserted row from an updated one.
        auto r =
            db.Run("register",
                   "INSERT INTO accounts (id, nick, nick_key, saved_at) VALUES ($1, $2, $3, $4)"
                   " ON CONFLICT (id) DO UPDATE SET nick = EXCLUDED.nick,"
                   " nick_key = EXCLUDED.nick_key RETURNING (xmax = 0)",
                   {id, nick, nickKey, date}, kUniqueViolation);
        // ON CONFLICT covers the id alone, so a violation let through here is a duplicate under
        // another constraint, reported as a taken nick. The statement is its own transaction, so
        // none is left open.
        if (PQresultStatus(r.get()) == PGRES_FATAL_ERROR)
            return RegisterOutcome::NickTaken;
        return Text(r.get(), 0, 0) == "t" ? RegisterOutcome::Created : RegisterOutcome::Renamed;
    });
}

void PostgresStore::SeedAccounts(int64_t count, uint64_t seed) {
    WithConnection([&](PostgresConnection& db) {
        db.Exec("BEGIN");
        auto r = db.Run("seed_base", "SELECT COUNT(*) FROM accounts WHERE id LIKE '1000%'", {});
        // Numbering goes on after the matching ids already there: with 500 of them the first
        // account made is number 500, not 0 again.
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
        // The outcome of the COPY arrives only after its end is sent. Results must then be read
        // until null, or the connection refuses the next command.
        Result done(PQgetResult(db.Handle()), &PQclear);
        if (PQresultStatus(done.get()) != PGRES_COMMAND_OK)
            throw StoreError(std::string("postgres: copy: ") + PQerrorMessage(db.Handle()));
        while (PGresult* rest = PQgetResult(db.Handle()))
            PQclear(rest);
        // COPY cannot skip duplicates, so the rows land in the temporary table first and clashing
        // ones are dropped here. SELECT * fits because LIKE gave that table the same columns in
        // the same order.
        db.Exec("INSERT INTO accounts SELECT * FROM seed_accounts ON CONFLICT DO NOTHING");
        db.Exec("COMMIT");
        // Refreshes the planner's statistics for the new rows; after the COMMIT, so a failure here
        // does not undo the load.
        db.Exec("ANALYZE accounts");
        return 0;
    });
}

}  // namespace velmora::server
