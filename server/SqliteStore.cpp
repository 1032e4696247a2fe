#include "server/SqliteStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string_view>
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

    // The shared statements name themselves: found by that short name (the text is
    // compared too, so a name given to two texts only costs a second lookup). Building
    // the text into a key and comparing it in a tree of long keys was a measurable part
    // of a login.
    Statement Prepare(const char* name, const char* sql) {
        auto it = named_.find(std::string_view(name));
        if (it != named_.end() && std::strcmp(sqlite3_sql(it->second), sql) == 0)
            return Statement(db_, it->second);
        sqlite3_stmt* stmt = Cached(sql);
        named_.insert_or_assign(std::string(name), stmt);
        return Statement(db_, stmt);
    }
    Statement Prepare(const char* sql) { return Statement(db_, Cached(sql)); }

    int Changes() const { return sqlite3_changes(db_); }
    // Statements are reset as they go, and the calls that open a transaction roll it
    // back themselves: a connection is always fit to be used again.
    bool Recover() { return true; }
    sqlite3* Handle() const { return db_; }

  private:
    // Prepared once per connection and text, kept until the connection closes.
    sqlite3_stmt* Cached(const char* sql) {
        auto it = statements_.find(std::string_view(sql));
        if (it != statements_.end())
            return it->second;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
            SQLITE_OK)
            Fail(db_, "prepare");
        statements_.emplace(sql, stmt);
        return stmt;
    }

    sqlite3* db_ = nullptr;
    std::map<std::string, sqlite3_stmt*, std::less<>> statements_;  // by text
    std::map<std::string, sqlite3_stmt*, std::less<>> named_;       // by name, the same ones
};

SqliteStore::SqliteStore(std::string path, int connections, bool durable, bool groupCommit)
    : SqlStore([path = std::move(path),
                durable] { return std::make_unique<SqliteConnection>(path, durable); },
               connections),
      groupCommit_(groupCommit) {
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

bool SqliteStore::SaveProgress(const std::string& id, const Progress& progress) {
    if (!groupCommit_)
        return SqlStore::SaveProgress(id, progress);
    // A group that is too long would keep its first saves waiting for the last.
    constexpr size_t kMaxGroup = 256;
    PendingSave mine{&id, &progress, false, false, nullptr};
    std::unique_lock lock(saveMutex_);
    waiting_.push_back(&mine);
    while (!mine.done) {
        if (committing_) {
            saved_.wait(lock);
            continue;
        }
        // No commit under way: this thread commits what is waiting, its own save among
        // it (or, after a full group, the oldest waiting, and comes round again).
        size_t n = std::min(waiting_.size(), kMaxGroup);
        std::vector<PendingSave*> group(waiting_.begin(), waiting_.begin() + static_cast<long>(n));
        committing_ = true;
        waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<long>(n));
        lock.unlock();
        CommitTogether(group);
        lock.lock();
        for (auto* save : group)
            save->done = true;
        committing_ = false;
        saved_.notify_all();
    }
    if (mine.error)
        std::rethrow_exception(mine.error);
    return mine.changed;
}

void SqliteStore::CommitTogether(const std::vector<PendingSave*>& group) {
    try {
        auto db = pool_.Acquire();
        db->Exec("BEGIN IMMEDIATE");
        try {
            for (auto* save : group)
                save->changed = SaveProgressOn(*db, *save->id, *save->progress);
            db->Exec("COMMIT");  // synced before it returns (synchronous=FULL)
            return;
        } catch (...) {
            sqlite3_exec(db->Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    } catch (...) {
        if (group.size() == 1) {
            group[0]->error = std::current_exception();
            return;
        }
    }
    // The group failed as a whole: each save on its own, so that each gets its own
    // answer (and one bad save does not refuse the others).
    for (auto* save : group) {
        try {
            save->changed = SqlStore::SaveProgress(*save->id, *save->progress);
        } catch (...) {
            save->error = std::current_exception();
        }
    }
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
