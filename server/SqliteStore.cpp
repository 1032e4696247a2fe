#include "server/SqliteStore.h"

#include <sqlite3.h>

#include <map>
#include <utility>

namespace velmora::server {

namespace {

[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
    throw StoreError("sqlite: " + what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

}  // namespace

class SqliteConnection {
  public:
    SqliteConnection(const std::string& path, bool durable) {
        int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
            std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw StoreError("sqlite: cannot open " + path + ": " + message);
        }
        // Concurrent writers wait for each other instead of failing at once.
        sqlite3_busy_timeout(db_, 5000);
        Exec("PRAGMA journal_mode=WAL");
        // NORMAL in WAL mode syncs only at checkpoints: commits since the last one are
        // lost at a power cut though they were acknowledged.
        Exec(durable ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
        // Reads through a memory map instead of a system call per page, shared by all
        // connections; the page cache of each connection stays small.
        Exec("PRAGMA mmap_size=1073741824");
    }
    ~SqliteConnection() {
        for (auto& [sql, stmt] : statements_)
            sqlite3_finalize(stmt);
        sqlite3_close(db_);
    }

    void Exec(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            std::string message = error ? error : "unknown error";
            sqlite3_free(error);
            throw StoreError(std::string("sqlite: ") + message);
        }
    }

    // A prepared statement, reset and with its bindings cleared when the scope ends.
    class Statement {
      public:
        Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
        ~Statement() {
            sqlite3_reset(stmt_);
            sqlite3_clear_bindings(stmt_);
        }
        Statement& Bind(int i, const std::string& text) {
            sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()),
                              SQLITE_TRANSIENT);
            return *this;
        }
        Statement& Bind(int i, int64_t value) {
            sqlite3_bind_int64(stmt_, i, value);
            return *this;
        }
        // True while there is a row.
        bool Step() {
            int rc = sqlite3_step(stmt_);
            if (rc == SQLITE_ROW)
                return true;
            if (rc == SQLITE_DONE)
                return false;
            Fail(db_, "step");
        }
        // For statements whose failure is an answer (unique nick): the result code.
        int Run() { return sqlite3_step(stmt_); }
        int64_t Int(int col) { return sqlite3_column_int64(stmt_, col); }
        std::string Text(int col) {
            auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
            return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, col)))
                     : std::string();
        }

      private:
        sqlite3* db_;
        sqlite3_stmt* stmt_;
    };

    // The shared statements name themselves; here the text alone keys the cache.
    Statement Prepare(const char* /*name*/, const std::string& sql) { return Prepare(sql); }
    Statement Prepare(const std::string& sql) {
        auto it = statements_.find(sql);
        if (it == statements_.end()) {
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt,
                                   nullptr) != SQLITE_OK)
                Fail(db_, "prepare");
            it = statements_.emplace(sql, stmt).first;
        }
        return Statement(db_, it->second);
    }

    int Changes() const { return sqlite3_changes(db_); }
    // Statements are reset as they go, and the calls that open a transaction roll it
    // back themselves: a connection is always fit to be used again.
    bool Recover() { return true; }
    sqlite3* Handle() const { return db_; }

  private:
    sqlite3* db_ = nullptr;
    std::map<std::string, sqlite3_stmt*> statements_;
};

SqliteStore::SqliteStore(std::string path, int connections, bool durable)
    : SqlStore([path = std::move(path),
                durable] { return std::make_unique<SqliteConnection>(path, durable); },
               connections) {
    auto db = pool_.Acquire();
    // BEGIN IMMEDIATE: a second server starting on the same file waits its turn.
    db->Exec("BEGIN IMMEDIATE");
    try {
        db->Exec(
            "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY,"
            " applied_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP)");
        Migrate(*db);
        db->Exec("COMMIT");
    } catch (...) {
        sqlite3_exec(db->Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

SqliteStore::~SqliteStore() = default;

RegisterOutcome SqliteStore::Register(const std::string& id, const std::string& nick,
                                      const std::string& nickKey, const std::string& date) {
    auto db = pool_.Acquire();
    bool existed = false;
    {
        auto q = db->Prepare("SELECT 1 FROM accounts WHERE id = ?");
        q.Bind(1, id);
        existed = q.Step();
    }
    auto q = db->Prepare(
        "INSERT INTO accounts (id, nick, nick_key, saved_at) VALUES (?, ?, ?, ?)"
        " ON CONFLICT (id) DO UPDATE SET nick = excluded.nick, nick_key = excluded.nick_key");
    q.Bind(1, id).Bind(2, nick).Bind(3, nickKey).Bind(4, date);
    int rc = q.Run();
    if (rc == SQLITE_CONSTRAINT)
        return RegisterOutcome::NickTaken;
    if (rc != SQLITE_DONE)
        Fail(db->Handle(), "register");
    return existed ? RegisterOutcome::Renamed : RegisterOutcome::Created;
}

void SqliteStore::SeedAccounts(int64_t count, uint64_t seed) {
    auto db = pool_.Acquire();
    db->Exec("BEGIN IMMEDIATE");
    try {
        int64_t base = 0;
        {
            auto q = db->Prepare("SELECT COUNT(*) FROM accounts WHERE id LIKE '1000%'");
            if (q.Step())
                base = q.Int(0);
        }
        for (int64_t i = 0; i < count; ++i) {
            Account a = SeedAccount(base + i, seed);
            auto q = db->Prepare(
                "INSERT OR IGNORE INTO accounts (id, nick, nick_key, money, gender, avatar, world,"
                " level, transitions, saved_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, ?)");
            q.Bind(1, a.id).Bind(2, a.nick).Bind(3, a.nick).Bind(4, a.money).Bind(5, a.gender);
            q.Bind(6, a.avatar).Bind(7, a.world).Bind(8, a.level).Bind(9, a.date).Step();
        }
        db->Exec("COMMIT");
    } catch (...) {
        sqlite3_exec(db->Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

}  // namespace velmora::server
