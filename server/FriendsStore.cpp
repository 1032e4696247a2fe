/*
 * Keeps friendships, friend requests, social ids and access tokens in SQLite or PostgreSQL behind
 * one interface. OpenFriendsStore picks the connection class from the address, and the
 * SqlFriendsStore template runs the same SQL on either, after its constructor has brought the
 * schema up to date. Public methods borrow a pooled connection through WithConnection and work on
 * it with static helpers. Writes of several steps run from kBeginWrite to COMMIT, and an exception
 * in between makes Recover roll them back. The accounts table is only read here and is not created
 * by these migrations.
 */
#include "server/FriendsStore.h"

#include <libpq-fe.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <sqlite3.h>

#include <cstdlib>
#include <string_view>

#include "server/PostgresText.h"
#include "server/SqliteText.h"
#include "server/Store.h"

namespace velmora::server {
namespace {

using Row = std::vector<std::string>;
using Params = std::vector<std::string>;

// Each entry moves the friends' schema one version on, recorded apart from the
// accounts' migrations. Friendships are kept in both directions, so a player's
// friends are one indexed read. `seq` keeps the order in which they were made.
constexpr const char* kFriendsMigrations[] = {
    "CREATE TABLE IF NOT EXISTS social_ids ("
    " account_id TEXT PRIMARY KEY,"
    " social_id TEXT NOT NULL UNIQUE);"
    "CREATE TABLE IF NOT EXISTS social_tokens ("
    " token_hash TEXT PRIMARY KEY,"
    " account_id TEXT NOT NULL,"
    " seq BIGINT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS social_tokens_account ON social_tokens (account_id, seq);"
    "CREATE TABLE IF NOT EXISTS friendships ("
    " account_id TEXT NOT NULL,"
    " friend_id TEXT NOT NULL,"
    " seq BIGINT NOT NULL,"
    " PRIMARY KEY (account_id, friend_id));"
    "CREATE TABLE IF NOT EXISTS friend_requests ("
    " from_id TEXT NOT NULL,"
    " to_id TEXT NOT NULL,"
    " seq BIGINT NOT NULL,"
    " PRIMARY KEY (from_id, to_id));"
    "CREATE INDEX IF NOT EXISTS friend_requests_to ON friend_requests (to_id, seq);"
    "CREATE TABLE IF NOT EXISTS friends_seq (next BIGINT NOT NULL);"
    "INSERT INTO friends_seq (next) SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM friends_seq);",
};

// One SQLite connection. It is opened with NOMUTEX, so SQLite does not serialise calls on it and
// only one thread may use it at a time.
class SqliteFriends {
  public:
    explicit SqliteFriends(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            // A failed open usually still yields a handle that holds the message, so the text is
            // copied before the handle is closed. The destructor does not run when a constructor
            // throws, hence the close here.
            std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw StoreError("sqlite: cannot open " + path + ": " + message);
        }
        // Waits up to ten seconds for another connection's lock before a statement fails as busy.
        sqlite3_busy_timeout(db_, 10000);
        // With a write-ahead log, readers can go on while another connection writes.
        Exec("PRAGMA journal_mode=WAL");
    }
    ~SqliteFriends() { sqlite3_close(db_); }

    // Takes the write lock at once. The transactions here read before they write, and a plain
    // BEGIN could fail as busy when moving from reading to writing.
    static constexpr const char* kBeginWrite = "BEGIN IMMEDIATE";
    static constexpr const char* kMigrationLock = "";

    void Exec(const char* sql) { SqliteExec(db_, sql); }
    std::vector<Row> Query(const std::string& sql, const Params& params) {
        return SqliteQueryText(db_, sql, params);
    }
    bool Recover() {
        // Autocommit is off only while a transaction is open. Left open, it would make the next
        // BEGIN on this connection fail.
        if (!sqlite3_get_autocommit(db_))
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return true;
    }

  private:
    sqlite3* db_ = nullptr;
};

// One PostgreSQL connection, with the same members as SqliteFriends so that SqlFriendsStore can
// use either.
class PostgresFriends {
  public:
    explicit PostgresFriends(const std::string& url) : conn_(PQconnectdb(url.c_str())) {
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
            // The message belongs to the connection, so it is copied before PQfinish. A failed
            // connection still has to be freed, and PQfinish accepts null.
            std::string message = conn_ ? PQerrorMessage(conn_) : "out of memory";
            PQfinish(conn_);
            throw StoreError("postgres: cannot connect: " + message);
        }
        // By default libpq prints notices to stderr, and CREATE ... IF NOT EXISTS raises one when
        // the object is already there.
        PQsetNoticeProcessor(
            conn_, [](void*, const char*) {}, nullptr);
    }
    ~PostgresFriends() { PQfinish(conn_); }

    static constexpr const char* kBeginWrite = "BEGIN";
    // Several server processes may start at once on one database.
    static constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(7342)";

    void Exec(const char* sql) { Query(sql, {}); }
    std::vector<Row> Query(const std::string& sql, const Params& params) {
        return PostgresQueryText(conn_, sql, params);
    }
    // False means the connection is lost and must be discarded rather than used again.
    bool Recover() {
        if (PQstatus(conn_) != CONNECTION_OK)
            return false;
        // Anything but idle includes a transaction that has failed, in which the server refuses
        // further statements until it is rolled back.
        if (PQtransactionStatus(conn_) != PQTRANS_IDLE)
            PQclear(PQexec(conn_, "ROLLBACK"));
        return true;
    }

  private:
    PGconn* conn_;
};

// Random digits: social ids and tokens tell nothing about the account behind them,
// so knowing a friend's id never lets anyone act for that friend.
std::string RandomDigits(int count) {
    std::string out;
    while (static_cast<int>(out.size()) < count) {
        unsigned char bytes[32];
        if (RAND_bytes(bytes, sizeof bytes) != 1)
            throw StoreError("no random bytes");
        // Bytes from 250 up are skipped so that each digit stands for exactly 25 byte values;
        // using them would favour 0 to 5. For example 137 gives '7' and 253 is passed over. The
        // outer loop fetches more bytes if too few were usable.
        for (unsigned char b : bytes)
            if (b < 250 && static_cast<int>(out.size()) < count)
                out += static_cast<char>('0' + b % 10);
    }
    // A leading zero is replaced so that the id keeps its full length even when read as a number.
    if (out[0] == '0')
        out[0] = '1';
    return out;
}

// Tokens are kept only as digests: a copy of the database lets nobody act for a player.
std::string TokenHash(const std::string& token) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(token.data()), token.size(), digest);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char b : digest) {
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

std::string RandomHex(int bytesCount) {
    std::vector<unsigned char> bytes(static_cast<size_t>(bytesCount));
    if (RAND_bytes(bytes.data(), bytesCount) != 1)
        throw StoreError("no random bytes");
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

// Shared by the queries that return people. They must name accounts "a" and social_ids "s", and
// the column order must match ToPerson. COALESCE turns a missing social id into an empty string,
// which the callers test for.
constexpr const char* kPersonColumns =
    "a.id, COALESCE(s.social_id, ''), a.nick, a.gender, a.avatar";

SocialPerson ToPerson(const Row& r) {
    return {r[0], r[1], r[2], std::atoi(r[3].c_str()), std::atoi(r[4].c_str())};
}

// The store for both databases. Conn has to provide kBeginWrite, kMigrationLock, Exec, Query and
// Recover.
template <class Conn>
class SqlFriendsStore final : public FriendsStore {
  public:
    // Zero or fewer connections asked for still gives a pool of one.
    SqlFriendsStore(std::function<std::unique_ptr<Conn>()> open, int connections)
        : pool_(std::move(open), std::max(1, connections)) {
        WithConnection([](Conn& db) {
            db.Exec(Conn::kBeginWrite);
            // This comes after BEGIN because the advisory lock lasts until the transaction ends,
            // and before the first CREATE so that processes starting together take turns.
            if (*Conn::kMigrationLock)
                db.Exec(Conn::kMigrationLock);
            db.Exec(
                "CREATE TABLE IF NOT EXISTS friends_schema_migrations (version BIGINT PRIMARY "
                "KEY)");
            // Read only once the lock is held, so a process that had to wait sees the version the
            // other one recorded and does not repeat its work.
            auto rows =
                db.Query("SELECT COALESCE(MAX(version), 0) FROM friends_schema_migrations", {});
            int64_t current = rows.empty() ? 0 : std::atoll(rows[0][0].c_str());
            // Version v is entry v - 1. On a new database current is 0 and v = 1 runs entry 0; on
            // the next start current is 1 and the loop does nothing. New steps must go at the end
            // of the array, as a change to an entry never reaches a database that has recorded it.
            for (int64_t v = current + 1; v <= static_cast<int64_t>(std::size(kFriendsMigrations));
                 ++v) {
                db.Exec(kFriendsMigrations[v - 1]);
                db.Query("INSERT INTO friends_schema_migrations (version) VALUES (?)",
                         {std::to_string(v)});
            }
            db.Exec("COMMIT");
            return 0;
        });
    }

    std::optional<SocialPerson> PersonOfAccount(const std::string& accountId) override {
        return WithConnection([&](Conn& db) -> std::optional<SocialPerson> {
            auto person = FindPerson(db, "a.id = ?", accountId);
            // An account gets its social id the first time it is looked up this way; the second
            // read picks up the id just stored.
            if (person && person->socialId.empty()) {
                EnsureSocial(db, accountId);
                person = FindPerson(db, "a.id = ?", accountId);
            }
            return person;
        });
    }
    std::optional<SocialPerson> PersonOfNick(const std::string& nickKey) override {
        // Makes no social id, so socialId may be empty in the result.
        return WithConnection([&](Conn& db) { return FindPerson(db, "a.nick_key = ?", nickKey); });
    }
    std::optional<SocialPerson> PersonOfSocialId(const std::string& socialId) override {
        return WithConnection(
            [&](Conn& db) { return FindPerson(db, "s.social_id = ?", socialId); });
    }

    std::string IssueToken(const std::string& accountId) override {
        return WithConnection([&](Conn& db) {
            // Done before BEGIN: EnsureSocial retries after a failed insert, and inside a
            // PostgreSQL transaction the first failure would make the retries fail as well.
            EnsureSocial(db, accountId);
            // 24 bytes become 48 hex digits. The plain token exists only in this return value,
            // since the table gets its hash.
            const std::string token = RandomHex(24);
            db.Exec(Conn::kBeginWrite);
            // The insert and the trim below share a transaction. The new row's seq ranks it among
            // the newest, so the trim removes older tokens of this account instead.
            db.Query("INSERT INTO social_tokens (token_hash, account_id, seq) VALUES (?, ?, ?)",
                     {TokenHash(token), accountId, NextSeq(db)});
            // The newest few stay valid: one for each device the player uses.
            db.Query(
                "DELETE FROM social_tokens WHERE account_id = ? AND seq NOT IN"
                " (SELECT seq FROM social_tokens WHERE account_id = ?"
                " ORDER BY seq DESC LIMIT ?)",
                {accountId, accountId, std::to_string(kTokensPerAccount)});
            db.Exec("COMMIT");
            return token;
        });
    }
    std::optional<std::string> AccountOfToken(const std::string& token) override {
        return WithConnection([&](Conn& db) -> std::optional<std::string> {
            auto rows = db.Query("SELECT account_id FROM social_tokens WHERE token_hash = ?",
                                 {TokenHash(token)});
            if (rows.empty())
                return std::nullopt;
            return rows[0][0];
        });
    }

    FriendRequestOutcome Request(const std::string& from, const std::string& toNickKey) override {
        return WithConnection([&](Conn& db) {
            // Both early returns come before BEGIN, so they leave no transaction open on the
            // pooled connection.
            auto to = FindPerson(db, "a.nick_key = ?", toNickKey);
            if (!to)
                return FriendRequestOutcome::NoSuchNick;
            if (to->accountId == from)
                return FriendRequestOutcome::Oneself;
            db.Exec(Conn::kBeginWrite);
            FriendRequestOutcome outcome;
            // The order of the tests decides the outcome. If A asks B, a row from A to B is
            // stored; A asking again gets AlreadyAsked; B asking A finds that row and both become
            // friends; after that either one gets AlreadyFriends.
            if (AreFriends(db, from, to->accountId)) {
                outcome = FriendRequestOutcome::AlreadyFriends;
            } else if (HasRequest(db, to->accountId, from)) {
                // Both asked: that is an answer.
                Befriend(db, from, to->accountId);
                outcome = FriendRequestOutcome::BecameFriends;
            } else if (HasRequest(db, from, to->accountId)) {
                outcome = FriendRequestOutcome::AlreadyAsked;
            } else {
                db.Query("INSERT INTO friend_requests (from_id, to_id, seq) VALUES (?, ?, ?)",
                         {from, to->accountId, NextSeq(db)});
                outcome = FriendRequestOutcome::Requested;
            }
            // Outcomes that wrote nothing come through here too, since the transaction has to be
            // closed in either case.
            db.Exec("COMMIT");
            return outcome;
        });
    }

    FriendAcceptOutcome Accept(const std::string& accountId,
                               const std::string& fromNickKey) override {
        return WithConnection([&](Conn& db) {
            auto from = FindPerson(db, "a.nick_key = ?", fromNickKey);
            if (!from)
                return FriendAcceptOutcome::NoSuchNick;
            db.Exec(Conn::kBeginWrite);
            FriendAcceptOutcome outcome;
            // Friendship is tested first because Befriend deletes the request: accepting twice
            // gives AlreadyFriends, not NoRequest.
            if (AreFriends(db, accountId, from->accountId)) {
                outcome = FriendAcceptOutcome::AlreadyFriends;
            } else if (!HasRequest(db, from->accountId, accountId)) {
                // Only a request from the named player to the caller counts. Someone who asked B
                // cannot accept on B's behalf by naming B.
                outcome = FriendAcceptOutcome::NoRequest;
            } else {
                Befriend(db, accountId, from->accountId);
                outcome = FriendAcceptOutcome::BecameFriends;
            }
            db.Exec("COMMIT");
            return outcome;
        });
    }

    void MakeFriends(const std::string& a, const std::string& b) override {
        WithConnection([&](Conn& db) {
            db.Exec(Conn::kBeginWrite);
            // Needs no request. The test avoids inserting a pair that exists, which the primary
            // key would reject.
            if (!AreFriends(db, a, b))
                Befriend(db, a, b);
            db.Exec("COMMIT");
            return 0;
        });
    }

    bool AreFriends(const std::string& a, const std::string& b) override {
        return WithConnection([&](Conn& db) { return AreFriends(db, a, b); });
    }

    std::vector<SocialPerson> FriendsOf(const std::string& accountId, int limit) override {
        return WithConnection([&](Conn& db) {
            // The limit is raised to at least 0 because SQLite takes a negative LIMIT as no limit
            // and PostgreSQL refuses it. The inner join leaves out friends whose account row is
            // gone, while the left join keeps those without a social id.
            auto rows = db.Query(std::string("SELECT ") + kPersonColumns +
                                     " FROM friendships f JOIN accounts a ON a.id = f.friend_id"
                                     " LEFT JOIN social_ids s ON s.account_id = a.id"
                                     " WHERE f.account_id = ? ORDER BY f.seq LIMIT ?",
                                 {accountId, std::to_string(std::max(0, limit))});
            std::vector<SocialPerson> out;
            for (const auto& r : rows) {
                out.push_back(ToPerson(r));
                // A friend may not have a social id yet, but the graph answer needs one for the id
                // and the picture link. The rows are already in memory, so the same connection can
                // run these further queries.
                if (out.back().socialId.empty()) {
                    EnsureSocial(db, out.back().accountId);
                    out.back() = *FindPerson(db, "a.id = ?", out.back().accountId);
                }
            }
            return out;
        });
    }

    std::vector<SocialPerson> RequestsTo(const std::string& accountId) override {
        return WithConnection([&](Conn& db) {
            // Oldest request first. Unlike FriendsOf, this creates no social ids, so socialId may
            // be empty.
            auto rows = db.Query(std::string("SELECT ") + kPersonColumns +
                                     " FROM friend_requests r JOIN accounts a ON a.id = r.from_id"
                                     " LEFT JOIN social_ids s ON s.account_id = a.id"
                                     " WHERE r.to_id = ? ORDER BY r.seq",
                                 {accountId});
            std::vector<SocialPerson> out;
            for (const auto& r : rows)
                out.push_back(ToPerson(r));
            return out;
        });
    }

  private:
    // Runs body on a borrowed connection and returns its result. If body throws, an open
    // transaction is rolled back, or a dead connection discarded, before the exception goes on.
    // Bodies should call the static helpers with their db rather than the public methods, which
    // would acquire a second connection.
    template <class Fn>
    auto WithConnection(Fn&& body) {
        auto lease = pool_.Acquire();
        try {
            return body(*lease);
        } catch (...) {
            if (!lease->Recover())
                lease.Discard();
            throw;
        }
    }

    // The condition is pasted into the SQL and must stay fixed text from this class; the value to
    // match goes in as a parameter.
    static std::optional<SocialPerson> FindPerson(Conn& db, const char* where,
                                                  const std::string& value) {
        auto rows = db.Query(std::string("SELECT ") + kPersonColumns +
                                 " FROM accounts a LEFT JOIN social_ids s ON s.account_id = a.id"
                                 " WHERE " +
                                 where,
                             {value});
        if (rows.empty())
            return std::nullopt;
        return ToPerson(rows[0]);
    }

    // Ids and tokens are made once; a second process racing for the same account
    // loses the insert and reads the winner's.
    static void EnsureSocial(Conn& db, const std::string& accountId) {
        if (!db.Query("SELECT 1 FROM social_ids WHERE account_id = ?", {accountId}).empty())
            return;
        // No social id is made for an account that does not exist.
        if (db.Query("SELECT 1 FROM accounts WHERE id = ?", {accountId}).empty())
            return;
        for (int attempt = 0; attempt < 3; ++attempt) {
            try {
                // DO NOTHING covers both unique columns: another process may have stored an id for
                // this account, or these digits may belong to someone else.
                db.Query(
                    "INSERT INTO social_ids (account_id, social_id) VALUES (?, ?)"
                    " ON CONFLICT DO NOTHING",
                    {accountId, RandomDigits(15)});
            } catch (const StoreError&) {
                continue;
            }
            // Tells the two conflicts apart. A row for the account means it has an id, whoever
            // made it; no row means the digits were taken, and the next round draws new ones.
            if (!db.Query("SELECT 1 FROM social_ids WHERE account_id = ?", {accountId}).empty())
                return;
        }
    }

    static bool AreFriends(Conn& db, const std::string& a, const std::string& b) {
        return !db.Query("SELECT 1 FROM friendships WHERE account_id = ? AND friend_id = ?", {a, b})
                    .empty();
    }
    static bool HasRequest(Conn& db, const std::string& from, const std::string& to) {
        return !db.Query("SELECT 1 FROM friend_requests WHERE from_id = ? AND to_id = ?",
                         {from, to})
                    .empty();
    }
    // Returns the current number and moves the counter on: with 7 stored it gives "7" and leaves
    // 8. Call it inside a write transaction, so that a rollback takes back the step together with
    // the rows that use it.
    static std::string NextSeq(Conn& db) {
        auto rows = db.Query("SELECT next FROM friends_seq", {});
        db.Query("UPDATE friends_seq SET next = next + 1", {});
        return rows.empty() ? "1" : rows[0][0];
    }
    // Expects an open transaction and a pair that is not yet friends. With seq 7 it stores (a, b,
    // 7) and (b, a, 7), so the friendship has the same place in order for both.
    static void Befriend(Conn& db, const std::string& a, const std::string& b) {
        const std::string seq = NextSeq(db);
        db.Query("INSERT INTO friendships (account_id, friend_id, seq) VALUES (?, ?, ?)",
                 {a, b, seq});
        db.Query("INSERT INTO friendships (account_id, friend_id, seq) VALUES (?, ?, ?)",
                 {b, a, seq});
        // Requests in both directions are removed, so none is left waiting between two friends.
        db.Query(
            "DELETE FROM friend_requests WHERE (from_id = ? AND to_id = ?)"
            " OR (from_id = ? AND to_id = ?)",
            {a, b, b, a});
    }

    ConnectionPool<Conn> pool_;
};

}  // namespace

std::unique_ptr<FriendsStore> OpenFriendsStore(const std::string& url, int connections) {
    if (url.starts_with("sqlite:")) {
        // Drops the seven characters of "sqlite:", so "sqlite:data/game.db" opens "data/game.db".
        std::string path = url.substr(7);
        // The opener holds its own copy of the path because the pool keeps the function after this
        // call has returned. Building the store also runs the migrations, so a database that
        // cannot be opened or migrated throws from here.
        return std::make_unique<SqlFriendsStore<SqliteFriends>>(
            [path] { return std::make_unique<SqliteFriends>(path); }, connections);
    }
    if (url.starts_with("postgres://") || url.starts_with("postgresql://"))
        return std::make_unique<SqlFriendsStore<PostgresFriends>>(
            [url] { return std::make_unique<PostgresFriends>(url); }, connections);
    throw StoreError("unknown database address (use sqlite:PATH or postgres://...)");
}

}  // namespace velmora::server
