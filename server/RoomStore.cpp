/*
 * Keeps game rooms and their seats in SQL tables, with one body of code for SQLite and PostgreSQL.
 * The address picks a connection type, which supplies the begin statement, the row lock and the
 * language lock where the databases differ. The store brings the schema up to date while it is
 * constructed, then borrows a pooled connection for each call. A stored room is changed by reading
 * it, letting a callback edit it and writing it back in one transaction, with its version raised.
 * After an exception the connection is rolled back or discarded.
 */
#include "server/RoomStore.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <mutex>
#include <string_view>
#include <type_traits>

#include "server/PostgresText.h"
#include "server/SqliteText.h"
#include "server/Store.h"

namespace velmora::server {
namespace {

using Row = std::vector<std::string>;
using Params = std::vector<std::string>;

// Each entry moves the rooms' schema one version on; recorded apart from the
// accounts' migrations so that either part can grow on its own.
constexpr const char* kRoomMigrations[] = {
    "CREATE TABLE IF NOT EXISTS rooms ("
    " id BIGINT PRIMARY KEY,"
    " language TEXT NOT NULL,"
    " open INTEGER NOT NULL,"
    " finished INTEGER NOT NULL,"
    " version BIGINT NOT NULL,"
    " due_ms BIGINT NOT NULL,"
    " updated_ms BIGINT NOT NULL,"
    " state TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS rooms_open ON rooms (language, open, id);"
    "CREATE INDEX IF NOT EXISTS rooms_due ON rooms (finished, due_ms);"
    "CREATE TABLE IF NOT EXISTS room_ids (next BIGINT NOT NULL);"
    "INSERT INTO room_ids (next) SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM room_ids);",
    // The seats of friends rooms, by account: the games list is one indexed read, and
    // each player unmarks a room for themselves only.
    "CREATE TABLE IF NOT EXISTS room_seats ("
    " room_id BIGINT NOT NULL,"
    " account_id TEXT NOT NULL,"
    " seat INTEGER NOT NULL,"
    " unmarked INTEGER NOT NULL,"
    " PRIMARY KEY (room_id, account_id));"
    "CREATE INDEX IF NOT EXISTS room_seats_account ON room_seats (account_id, unmarked);",
};

// One SQLite connection, opened without SQLite's own mutex, so a single thread at a time may use
// it: the one holding its lease.
class SqliteRooms {
  public:
    explicit SqliteRooms(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            // SQLite usually returns a handle even when opening fails. It holds the message, which
            // is copied before the close, and it is closed here because the destructor does not
            // run after a constructor throws.
            std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw StoreError("sqlite: cannot open " + path + ": " + message);
        }
        // A statement that meets another connection's lock retries for up to ten seconds before it
        // fails as busy.
        sqlite3_busy_timeout(db_, 10000);
        Exec("PRAGMA journal_mode=WAL");
        // A move is acknowledged once its transaction is in the log: a killed process
        // loses nothing that way (the log is in the system's cache); only a power cut
        // could, which FULL would guard against at a disk flush per move.
        Exec("PRAGMA synchronous=NORMAL");
    }
    ~SqliteRooms() { sqlite3_close(db_); }

    // Takes the write lock at the start. After a plain BEGIN, a transaction that has read and then
    // wants to write can fail at once if another connection wrote in between.
    static constexpr const char* kBeginWrite = "BEGIN IMMEDIATE";
    static constexpr const char* kForUpdate = "";

    void Exec(const char* sql) { SqliteExec(db_, sql); }
    std::vector<Row> Query(const std::string& sql, const Params& params) {
        return SqliteQueryText(db_, sql, params);
    }
    void LockLanguage(const std::string&) {}  // BEGIN IMMEDIATE holds the one write lock
    // Autocommit is off exactly while a transaction is open, so ROLLBACK is sent only when there
    // is one to end; SQLite ends some failed transactions by itself.
    bool Recover() {
        if (!sqlite3_get_autocommit(db_))
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return true;
    }

  private:
    sqlite3* db_ = nullptr;
};

// One PostgreSQL connection. The row and advisory locks taken through it last until the
// transaction ends, so nothing releases them explicitly.
class PostgresRooms {
  public:
    explicit PostgresRooms(const std::string& url) : conn_(PQconnectdb(url.c_str())) {
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
            std::string message = conn_ ? PQerrorMessage(conn_) : "out of memory";
            PQfinish(conn_);
            throw StoreError("postgres: cannot connect: " + message);
        }
    }
    ~PostgresRooms() { PQfinish(conn_); }

    static constexpr const char* kBeginWrite = "BEGIN";
    static constexpr const char* kForUpdate = " FOR UPDATE";

    void Exec(const char* sql) { Query(sql, {}); }
    std::vector<Row> Query(const std::string& sql, const Params& params) {
        return PostgresQueryText(conn_, sql, params);
    }
    // Matching of one language waits for the other processes' matching of it.
    void LockLanguage(const std::string& language) {
        // hashtext turns the language into the integer the lock takes. Two languages with equal
        // hashes would only wait for each other, not mix their rooms.
        Query("SELECT pg_advisory_xact_lock(7341, hashtext(?))", {language});
    }
    // False tells WithConnection to drop a broken connection. On a live one the open transaction
    // is rolled back, since PostgreSQL refuses further statements in a failed transaction.
    bool Recover() {
        if (PQstatus(conn_) != CONNECTION_OK)
            return false;
        if (PQtransactionStatus(conn_) != PQTRANS_IDLE)
            PQclear(PQexec(conn_, "ROLLBACK"));
        return true;
    }

  private:
    PGconn* conn_;
};

// Both databases hand numbers over as text; text that does not start with a number gives 0.
int64_t ToInt(const std::string& s) {
    return std::atoll(s.c_str());
}

// ToRoom reads these columns by position and Insert binds its values in the same order. A change
// here must be repeated in both, and in the column list that Listed writes out itself.
constexpr const char* kColumns = "id, language, open, finished, version, due_ms, updated_ms, state";

RoomRow ToRoom(const Row& r) {
    RoomRow room;
    room.id = ToInt(r[0]);
    room.language = r[1];
    room.open = ToInt(r[2]) != 0;
    room.finished = ToInt(r[3]) != 0;
    room.version = ToInt(r[4]);
    room.dueMs = ToInt(r[5]);
    room.updatedMs = ToInt(r[6]);
    room.state = r[7];
    return room;
}

template <class Conn>
class SqlRoomStore final : public RoomStore {
  public:
    // A connection count below 1 is raised to 1. A migration that fails makes the constructor
    // throw, so no store exists on a half-built schema.
    SqlRoomStore(std::function<std::unique_ptr<Conn>()> open, int connections)
        : pool_(std::move(open), std::max(1, connections)) {
        WithConnection([](Conn& db) {
            db.Exec(Conn::kBeginWrite);
            db.Exec(
                "CREATE TABLE IF NOT EXISTS room_schema_migrations (version BIGINT PRIMARY KEY)");
            // Servers starting together wait here for each other. The version is read after the
            // lock is held, so one that waited sees what the first recorded and does not repeat
            // it.
            if constexpr (std::is_same_v<Conn, PostgresRooms>)
                db.Query("SELECT pg_advisory_xact_lock(7341, 0)", {});
            auto rows =
                db.Query("SELECT COALESCE(MAX(version), 0) FROM room_schema_migrations", {});
            const int64_t current = rows.empty() ? 0 : ToInt(rows[0][0]);
            // Version v is entry v - 1: with version 1 recorded, only kRoomMigrations[1] runs.
            // Recorded entries are skipped, so a schema change needs a new entry at the end. The
            // steps and their records commit together.
            for (int64_t v = current + 1; v <= static_cast<int64_t>(std::size(kRoomMigrations));
                 ++v) {
                db.Exec(kRoomMigrations[v - 1]);
                db.Query("INSERT INTO room_schema_migrations (version) VALUES (?)",
                         {std::to_string(v)});
            }
            db.Exec("COMMIT");
            return 0;
        });
    }

    std::optional<RoomRow> Load(int64_t id) override {
        return WithConnection([&](Conn& db) -> std::optional<RoomRow> {
            auto rows = db.Query(std::string("SELECT ") + kColumns + " FROM rooms WHERE id = ?",
                                 {std::to_string(id)});
            if (rows.empty())
                return std::nullopt;
            return ToRoom(rows[0]);
        });
    }

    // Fetches the number alone, so a caller can notice a changed room without loading its state
    // text.
    std::optional<int64_t> Version(int64_t id) override {
        return WithConnection([&](Conn& db) -> std::optional<int64_t> {
            auto rows = db.Query("SELECT version FROM rooms WHERE id = ?", {std::to_string(id)});
            if (rows.empty())
                return std::nullopt;
            return ToInt(rows[0][0]);
        });
    }

    // The callback runs while the row is locked, so no other writer gets between the read and the
    // write. It must not call a writing method of this store: on SQLite this thread already holds
    // the writer mutex. It must also leave the id alone, which Write uses to find the row.
    std::optional<RoomRow> Update(int64_t id,
                                  const std::function<bool(RoomRow&)>& change) override {
        auto writer = WriterTurn();
        return WithConnection([&](Conn& db) -> std::optional<RoomRow> {
            db.Exec(Conn::kBeginWrite);
            auto rows = db.Query(
                std::string("SELECT ") + kColumns + " FROM rooms WHERE id = ?" + Conn::kForUpdate,
                {std::to_string(id)});
            // The transaction is ended here too; otherwise the connection would go back to the
            // pool with it still open.
            if (rows.empty()) {
                db.Exec("COMMIT");
                return std::nullopt;
            }
            RoomRow room = ToRoom(rows[0]);
            // A written change raises the version by one, say 7 to 8. On false the row stays as it
            // was, yet the caller still receives the room as the callback left it.
            if (change(room)) {
                ++room.version;
                Write(db, room);
            }
            db.Exec("COMMIT");
            return room;
        });
    }

    // The callback sees the language's open rooms, lowest id first, and a blank room to fill. With
    // three open rooms, index 0 to 2 picks one of them; another index, such as -1, stores the
    // blank one.
    RoomRow Match(
        const std::string& language,
        const std::function<MatchChoice(std::vector<RoomRow>&, RoomRow&)>& choose) override {
        return WithConnection([&](Conn& db) {
            db.Exec(Conn::kBeginWrite);
            // Comes before the read because row locks cannot cover a room that does not exist yet:
            // two processes finding no open room would each create one.
            db.LockLanguage(language);
            auto rows = db.Query(std::string("SELECT ") + kColumns +
                                     " FROM rooms WHERE language = ? AND open = 1 ORDER BY id" +
                                     Conn::kForUpdate,
                                 {language});
            std::vector<RoomRow> open;
            for (auto& r : rows)
                open.push_back(ToRoom(r));
            RoomRow fresh;
            fresh.language = language;
            const MatchChoice choice = choose(open, fresh);
            RoomRow result;
            if (choice.index >= 0 && choice.index < static_cast<int>(open.size())) {
                result = open[static_cast<size_t>(choice.index)];
                // Without the write flag, edits the callback made to the chosen room are returned
                // but not stored, and the version stays.
                if (choice.write) {
                    ++result.version;
                    Write(db, result);
                }
            } else {
                // Id and version are set after the callback, replacing whatever it put there.
                fresh.id = NextId(db);
                fresh.version = 1;
                Insert(db, fresh);
                result = fresh;
            }
            db.Exec("COMMIT");
            return result;
        });
    }

    // A due_ms of 0 or less means no deadline. The longest overdue come first when the limit cuts
    // the list. Nothing stays locked, so a room may have changed by the time the caller handles
    // it.
    std::vector<int64_t> Due(int64_t nowMs, int limit) override {
        return WithConnection([&](Conn& db) {
            auto rows = db.Query(
                "SELECT id FROM rooms WHERE finished = 0 AND due_ms > 0 AND due_ms <= ? "
                "ORDER BY due_ms LIMIT ?",
                {std::to_string(nowMs), std::to_string(limit)});
            std::vector<int64_t> ids;
            for (auto& r : rows)
                ids.push_back(ToInt(r[0]));
            return ids;
        });
    }

    // A finished room goes once it is older than beforeMs and no seat still lists it, or once it
    // is also older than listedBeforeMs. With 1000 and 400, a room updated at 700 goes only if no
    // marked seat is left, one at 300 goes regardless, and one at 1000 stays.
    int64_t RemoveFinished(int64_t beforeMs, int64_t listedBeforeMs) override {
        auto writer = WriterTurn();
        return WithConnection([&](Conn& db) {
            db.Exec(Conn::kBeginWrite);
            auto rows = db.Query(
                "DELETE FROM rooms WHERE finished = 1 AND updated_ms < ? AND (updated_ms < ? OR"
                " NOT EXISTS (SELECT 1 FROM room_seats s WHERE s.room_id = rooms.id"
                " AND s.unmarked = 0)) RETURNING id",
                {std::to_string(beforeMs), std::to_string(listedBeforeMs)});
            // The seats have no foreign key to remove them along with their room, so those left
            // without one are deleted in the same transaction.
            if (!rows.empty())
                db.Query(
                    "DELETE FROM room_seats WHERE NOT EXISTS"
                    " (SELECT 1 FROM rooms r WHERE r.id = room_seats.room_id)",
                    {});
            db.Exec("COMMIT");
            return static_cast<int64_t>(rows.size());
        });
    }

    // An account's seat is its index in the list, starting at 0. Naming an account twice breaks
    // the seats' primary key, and the whole creation is rolled back, room and id included.
    RoomRow Create(RoomRow fresh, const std::vector<std::string>& accounts) override {
        auto writer = WriterTurn();
        return WithConnection([&](Conn& db) {
            db.Exec(Conn::kBeginWrite);
            fresh.id = NextId(db);
            fresh.version = 1;
            Insert(db, fresh);
            for (size_t i = 0; i < accounts.size(); ++i)
                db.Query(
                    "INSERT INTO room_seats (room_id, account_id, seat, unmarked)"
                    " VALUES (?, ?, ?, 0)",
                    {std::to_string(fresh.id), accounts[i], std::to_string(i)});
            db.Exec("COMMIT");
            return fresh;
        });
    }

    std::vector<RoomRow> Listed(const std::string& account, int limit) override {
        return WithConnection([&](Conn& db) {
            // The state is left out as '' to keep the list light, but holds its eighth place for
            // ToRoom. A negative limit becomes 0, because SQLite would read it as no limit and
            // PostgreSQL would refuse it.
            auto rows = db.Query(
                "SELECT r.id, r.language, r.open, r.finished, r.version, r.due_ms, r.updated_ms,"
                " '' FROM room_seats s JOIN rooms r ON r.id = s.room_id"
                " WHERE s.account_id = ? AND s.unmarked = 0"
                " ORDER BY r.updated_ms DESC, r.id DESC LIMIT ?",
                {account, std::to_string(std::max(0, limit))});
            std::vector<RoomRow> out;
            for (auto& r : rows)
                out.push_back(ToRoom(r));
            return out;
        });
    }

    // True when the account has a seat, even one already unmarked; false when the room exists
    // without such a seat; empty when there is no such room.
    std::optional<bool> Unmark(int64_t id, const std::string& account) override {
        auto writer = WriterTurn();
        return WithConnection([&](Conn& db) -> std::optional<bool> {
            auto seated = db.Query(
                "UPDATE room_seats SET unmarked = 1 WHERE room_id = ? AND account_id = ?"
                " RETURNING seat",
                {std::to_string(id), account});
            if (!seated.empty())
                return true;
            if (db.Query("SELECT 1 FROM rooms WHERE id = ?", {std::to_string(id)}).empty())
                return std::nullopt;
            return false;
        });
    }

  private:
    // SQLite has one writer at a time; threads that queue here wait their turn at
    // once, where SQLite's own busy wait would sleep in growing steps (a second and
    // more under load). PostgreSQL locks rows, so its writers go side by side.
    std::unique_lock<std::mutex> WriterTurn() {
        // Callers take their turn before borrowing a connection, so threads queued here keep none
        // from the readers. The empty lock returned for PostgreSQL holds no mutex.
        if constexpr (std::is_same_v<Conn, SqliteRooms>)
            return std::unique_lock<std::mutex>(writeMutex_);
        return {};
    }

    // Must run inside the caller's transaction: the counter stays locked until it ends, so two
    // creators cannot get the same id. With next at 5 it returns 5 and stores 6.
    static int64_t NextId(Conn& db) {
        auto next = db.Query(std::string("SELECT next FROM room_ids") + Conn::kForUpdate, {});
        const int64_t id = next.empty() ? 1 : ToInt(next[0][0]);
        db.Query("UPDATE room_ids SET next = ?", {std::to_string(id + 1)});
        return id;
    }

    static void Insert(Conn& db, const RoomRow& room) {
        db.Query(
            std::string("INSERT INTO rooms (") + kColumns + ") VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            {std::to_string(room.id), room.language, room.open ? "1" : "0",
             room.finished ? "1" : "0", std::to_string(room.version), std::to_string(room.dueMs),
             std::to_string(room.updatedMs), room.state});
    }

    // The language is not written, so it stays as inserted. The version is not compared either:
    // callers rely on having read the row under lock in the same transaction.
    static void Write(Conn& db, const RoomRow& room) {
        db.Query(
            "UPDATE rooms SET open = ?, finished = ?, version = ?, due_ms = ?, updated_ms = ?, "
            "state = ? WHERE id = ?",
            {room.open ? "1" : "0", room.finished ? "1" : "0", std::to_string(room.version),
             std::to_string(room.dueMs), std::to_string(room.updatedMs), room.state,
             std::to_string(room.id)});
    }

    template <class Fn>
    auto WithConnection(Fn&& body) {
        auto lease = pool_.Acquire();
        try {
            return body(*lease);
        } catch (...) {
            // A connection returned with a transaction open would fail the next borrower's BEGIN
            // or mix its work into the old one. The exception then goes on to the caller
            // unchanged.
            if (!lease->Recover())
                lease.Discard();
            throw;
        }
    }

    ConnectionPool<Conn> pool_;
    std::mutex writeMutex_;
};

}  // namespace

// The prefix "sqlite:" is 7 characters, so "sqlite:data/rooms.db" opens data/rooms.db. Each opener
// keeps its own copy of the address, as the pool may call it after this function has returned.
std::unique_ptr<RoomStore> OpenRoomStore(const std::string& url, int connections) {
    if (url.starts_with("sqlite:")) {
        std::string path = url.substr(7);
        return std::make_unique<SqlRoomStore<SqliteRooms>>(
            [path] { return std::make_unique<SqliteRooms>(path); }, connections);
    }
    if (url.starts_with("postgres://") || url.starts_with("postgresql://")) {
        return std::make_unique<SqlRoomStore<PostgresRooms>>(
            [url] { return std::make_unique<PostgresRooms>(url); }, connections);
    }
    throw StoreError("unknown database address scheme");
}

}  // namespace velmora::server
