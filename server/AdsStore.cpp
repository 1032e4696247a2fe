/*
 * Keeps ad campaigns and ad events in SQLite or PostgreSQL behind one store. `OpenAdsStore` picks
 * the dialect from the address, and the store's constructor brings the schema up to date before
 * anyone can use it. Its methods then send SQL with `?` parameters through a small database
 * interface that exchanges only text, and convert rows back to numbers and campaigns. All of them
 * share one connection, so each holds the mutex for its whole run. Failures reported by either
 * database surface as `StoreError`.
 */
#include "server/AdsStore.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <mutex>
#include <string_view>

#include "engine/core/Numbers.h"
#include "engine/formats/Base64.h"
#include "server/Store.h"

namespace velmora::server {
namespace {

using Row = std::vector<std::string>;
using Rows = std::vector<Row>;

// Never edit an entry once shipped. Pictures are kept as Base64 text, so both
// dialects store and read every column as text.
const char* const kAdsMigrations[] = {
    "CREATE TABLE ad_campaigns ("
    " id INTEGER PRIMARY KEY,"
    " app_id INTEGER NOT NULL,"
    " language TEXT NOT NULL,"
    " platform INTEGER NOT NULL,"
    " placement INTEGER NOT NULL,"
    " ad_type INTEGER NOT NULL,"
    " name TEXT NOT NULL UNIQUE,"
    " picture TEXT NOT NULL,"
    " click_url TEXT NOT NULL,"
    " button_text TEXT NOT NULL,"
    " button_color TEXT NOT NULL,"
    " weight INTEGER NOT NULL,"
    " starts TEXT NOT NULL,"
    " ends TEXT NOT NULL)",
    "CREATE TABLE ad_events ("
    " app_id INTEGER NOT NULL,"
    " language TEXT NOT NULL,"
    " placement INTEGER NOT NULL,"
    " ad_name TEXT NOT NULL,"
    " event TEXT NOT NULL,"
    " value DOUBLE PRECISION NOT NULL,"
    " received TEXT NOT NULL)",
    "CREATE INDEX ad_events_by_day ON ad_events (received)",
};

// What the two dialects have in common here: statements with `?` parameters, all
// values as text.
class AdsDb {
  public:
    // The store owns its database through a pointer to this base, so the destructor must be
    // virtual for the connection to be closed.
    virtual ~AdsDb() = default;
    virtual void Exec(const std::string& sql) = 0;
    // Also used for statements that return no rows, such as INSERT, because `Exec` takes no
    // parameters. Values match the `?` marks by position, and a NULL column comes back as an empty
    // string.
    virtual Rows Query(const std::string& sql, const Row& params) = 0;
    // Refers to the statement just run, so read it before another one and under the same lock.
    virtual int64_t Changes() = 0;
};

// Holds one SQLite connection, opened in the constructor and closed in the destructor; copying an
// object would close the same handle twice.
class SqliteAdsDb : public AdsDb {
  public:
    explicit SqliteAdsDb(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                            nullptr) != SQLITE_OK) {
            // SQLite usually hands out a handle even when opening fails. The message belongs to it
            // and must be copied before the close, and the close must happen here because the
            // destructor doesn't run after a throwing constructor.
            std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            db_ = nullptr;
            throw StoreError("sqlite: cannot open " + path + ": " + message);
        }
        // Waits up to 5000 milliseconds for a lock held by another connection, such as a second
        // process on the same file, before giving up with an error.
        sqlite3_busy_timeout(db_, 5000);
    }
    ~SqliteAdsDb() override { sqlite3_close(db_); }

    void Exec(const std::string& sql) override {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            // SQLite allocates the error text, so it is copied and freed before the throw.
            std::string message = error ? error : "unknown error";
            sqlite3_free(error);
            throw StoreError("sqlite: " + message);
        }
    }
    Rows Query(const std::string& sql, const Row& params) override {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
            throw StoreError(std::string("sqlite: prepare: ") + sqlite3_errmsg(db_));
        // SQLite numbers parameters from 1, hence `i + 1`. `SQLITE_TRANSIENT` makes it take its
        // own copy. Numbers are bound as text too; the INTEGER columns convert them when storing
        // and comparing.
        for (size_t i = 0; i < params.size(); ++i)
            sqlite3_bind_text(stmt, static_cast<int>(i + 1), params[i].data(),
                              static_cast<int>(params[i].size()), SQLITE_TRANSIENT);
        Rows rows;
        int rc = 0;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            Row row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                // The text is fetched before its byte count, because fetching may convert the
                // column and the count must describe the converted form.
                auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                row.emplace_back(
                    p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt, c)))
                      : std::string());
            }
            rows.push_back(std::move(row));
        }
        // An INSERT or DELETE goes straight to `SQLITE_DONE` and yields no rows. Any other end is
        // an error, whose text is copied before the statement is finalized, and thrown only
        // afterwards so the statement isn't leaked.
        std::string error = rc == SQLITE_DONE ? "" : sqlite3_errmsg(db_);
        sqlite3_finalize(stmt);
        if (!error.empty())
            throw StoreError("sqlite: " + error);
        return rows;
    }
    int64_t Changes() override { return sqlite3_changes(db_); }

  private:
    sqlite3* db_ = nullptr;
};

// Holds one libpq connection and keeps the address, so that a lost connection can be opened again.
class PostgresAdsDb : public AdsDb {
  public:
    explicit PostgresAdsDb(std::string url) : url_(std::move(url)) { Connect(); }
    ~PostgresAdsDb() override { PQfinish(conn_); }

    void Exec(const std::string& sql) override { Run(sql, {}); }
    Rows Query(const std::string& sql, const Row& params) override { return Run(sql, params); }
    int64_t Changes() override { return changes_; }

  private:
    // Serves the first connection and later ones; `PQfinish` does nothing on a null pointer. After
    // a failure the bad handle is kept, so the next `Run` sees its status and tries again.
    void Connect() {
        PQfinish(conn_);
        conn_ = PQconnectdb(url_.c_str());
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK)
            throw StoreError(std::string("postgres: cannot connect: ") +
                             (conn_ ? PQerrorMessage(conn_) : "out of memory"));
    }
    // `?` becomes $1, $2, … (no statement here has a question mark in a literal).
    static std::string Numbered(const std::string& sql) {
        std::string out;
        int n = 0;
        // "a = ? AND b = ?" becomes "a = $1 AND b = $2". The order of the marks is kept, so the
        // parameter list needs no change.
        for (char c : sql)
            out += c == '?' ? "$" + std::to_string(++n) : std::string(1, c);
        return out;
    }
    Rows Run(const std::string& sql, const Row& params) {
        // libpq marks a connection bad only once a call has noticed the break. That call still
        // throws; the one after it reconnects here.
        if (PQstatus(conn_) != CONNECTION_OK)
            Connect();
        // These pointers refer to the strings in `params`, which outlive the call, so nothing is
        // copied.
        std::vector<const char*> values;
        for (const auto& p : params)
            values.push_back(p.c_str());
        // The null type list lets the server work out each parameter's type from the statement,
        // and the final 0 asks for results as text. This call accepts a single SQL command per
        // string, so a migration entry can't hold two.
        PGresult* r = PQexecParams(conn_, Numbered(sql).c_str(), static_cast<int>(values.size()),
                                   nullptr, values.data(), nullptr, nullptr, 0);
        // The result is null when libpq couldn't create one, and that is treated as a fatal error.
        auto status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            std::string message = PQerrorMessage(conn_);
            PQclear(r);
            throw StoreError("postgres: " + message);
        }
        Rows rows;
        for (int i = 0; i < PQntuples(r); ++i) {
            Row row;
            for (int c = 0; c < PQnfields(r); ++c)
                row.emplace_back(PQgetvalue(r, i, c), static_cast<size_t>(PQgetlength(r, i, c)));
            rows.push_back(std::move(row));
        }
        // Must be read before `PQclear`, which frees the text. Commands without a row count, such
        // as BEGIN, give an empty text and so 0.
        changes_ = ParseInt<int64_t>(PQcmdTuples(r)).value_or(0);
        PQclear(r);
        return rows;
    }

    std::string url_;
    PGconn* conn_ = nullptr;
    int64_t changes_ = 0;
};

// UTC time down to the second, with the day first. Such texts sort by time, which the index and
// the `since` filter in `Report` depend on.
std::string Today() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    return text;
}

// Text that isn't a number, including the empty string a NULL turns into, counts as 0 instead of
// failing; `ToInt64` does the same.
int ToInt(const std::string& s) {
    return ParseInt<int>(s).value_or(0);
}
int64_t ToInt64(const std::string& s) {
    return ParseInt<int64_t>(s).value_or(0);
}

// The order is tied to the indexes in `FromRow`, so change both together. The picture is left out,
// which spares listings and ad requests from loading image data.
constexpr const char* kColumns =
    "id, app_id, language, platform, placement, ad_type, name, click_url, button_text,"
    " button_color, weight, starts, ends";

// Expects the 13 columns of `kColumns`, from `r[0]` for the id to `r[12]` for the end day.
// `picture` stays empty; `Picture` fetches it separately.
AdCampaign FromRow(const Row& r) {
    AdCampaign c;
    c.id = ToInt64(r[0]);
    c.appId = ToInt(r[1]);
    c.language = r[2];
    c.platform = ToInt(r[3]);
    c.placement = ToInt(r[4]);
    c.adType = ToInt(r[5]);
    c.name = r[6];
    c.clickUrl = r[7];
    c.buttonText = r[8];
    c.buttonColor = r[9];
    c.weight = ToInt(r[10]);
    c.starts = r[11];
    c.ends = r[12];
    return c;
}

// The mutex isn't recursive, so a method here must not call another public one while holding it.
class SqlAdsStore : public AdsStore {
  public:
    explicit SqlAdsStore(std::unique_ptr<AdsDb> db) : db_(std::move(db)) {
        std::lock_guard lock(mutex_);
        db_->Exec("CREATE TABLE IF NOT EXISTS ads_schema_migrations (version INTEGER PRIMARY KEY)");
        Rows v = db_->Query("SELECT COALESCE(MAX(version), 0) FROM ads_schema_migrations", {});
        // The highest recorded version, or 0 for a new database.
        int64_t current = v.empty() ? 0 : ToInt64(v[0][0]);
        const int64_t count = static_cast<int64_t>(std::size(kAdsMigrations));
        // Version `i` is entry `i - 1`. With 3 entries and version 1 recorded, entries 1 and 2 run
        // and versions 2 and 3 are noted; an up-to-date database runs none.
        for (int64_t i = current + 1; i <= count; ++i) {
            // The schema change and its version row are committed together. If one fails, both are
            // undone and the error leaves the constructor, so the next start tries the same step
            // again.
            db_->Exec("BEGIN");
            try {
                db_->Exec(kAdsMigrations[i - 1]);
                db_->Query("INSERT INTO ads_schema_migrations (version) VALUES (?)",
                           {std::to_string(i)});
                db_->Exec("COMMIT");
            } catch (...) {
                db_->Exec("ROLLBACK");
                throw;
            }
        }
    }

    int64_t Add(const AdCampaign& c) override {
        std::lock_guard lock(mutex_);
        // The column is UNIQUE as well; asking first gives a message that names the campaign
        // instead of the database's own error text.
        if (!db_->Query("SELECT id FROM ad_campaigns WHERE name = ?", {c.name}).empty())
            throw StoreError("a campaign named " + c.name + " exists already");
        // Ids are handed out as the highest one plus 1, starting at 1 in an empty table. With 1, 2
        // and 5 stored the next is 6, so gaps aren't filled.
        Rows next = db_->Query("SELECT COALESCE(MAX(id), 0) + 1 FROM ad_campaigns", {});
        std::string id = next.empty() ? "1" : next[0][0];
        // The 14 values must follow the column list exactly, as they are matched only by position.
        // The picture is encoded as Base64 on the way in, and `Picture` decodes it.
        db_->Query(
            "INSERT INTO ad_campaigns (id, app_id, language, platform, placement, ad_type, name,"
            " picture, click_url, button_text, button_color, weight, starts, ends)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {id, std::to_string(c.appId), c.language, std::to_string(c.platform),
             std::to_string(c.placement), std::to_string(c.adType), c.name,
             Base64::Encode(c.picture), c.clickUrl, c.buttonText, c.buttonColor,
             std::to_string(c.weight), c.starts, c.ends});
        return ToInt64(id);
    }

    // The row count tells whether the id existed. Events of the removed campaign stay and still
    // appear in `Report`, with id 0.
    bool Remove(int64_t id) override {
        std::lock_guard lock(mutex_);
        db_->Query("DELETE FROM ad_campaigns WHERE id = ?", {std::to_string(id)});
        return db_->Changes() > 0;
    }

    std::vector<AdCampaign> List() override {
        std::lock_guard lock(mutex_);
        std::vector<AdCampaign> out;
        for (const Row& r :
             db_->Query(std::string("SELECT ") + kColumns + " FROM ad_campaigns ORDER BY id", {}))
            out.push_back(FromRow(r));
        return out;
    }

    // A campaign matches by its own language or '*', and by its own platform or 0. `day` is passed
    // twice, for the first and the last day, both of which count as live. Comparing text works
    // because all days have the same fixed-width form.
    std::vector<AdCampaign> Live(int appId, const std::string& language, int platform,
                                 int placement, const std::string& day) override {
        std::lock_guard lock(mutex_);
        std::vector<AdCampaign> out;
        for (const Row& r : db_->Query(
                 std::string("SELECT ") + kColumns +
                     " FROM ad_campaigns WHERE app_id = ? AND placement = ?"
                     " AND (language = ? OR language = '*') AND (platform = ? OR platform = 0)"
                     " AND starts <= ? AND ends >= ? AND weight > 0 ORDER BY id",
                 {std::to_string(appId), std::to_string(placement), language,
                  std::to_string(platform), day, day}))
            out.push_back(FromRow(r));
        return out;
    }

    std::optional<std::string> Picture(const std::string& name) override {
        std::lock_guard lock(mutex_);
        Rows rows = db_->Query("SELECT picture FROM ad_campaigns WHERE name = ?", {name});
        // An unknown name gives nullopt, which the service turns into a 404.
        if (rows.empty())
            return std::nullopt;
        return Base64::Decode(rows[0][0]);
    }

    void Record(const AdEvent& e) override {
        std::lock_guard lock(mutex_);
        // Each report becomes a new row stamped with the server's time, not the device's, and
        // nothing is merged here; the counting happens in `Report`.
        db_->Query(
            "INSERT INTO ad_events (app_id, language, placement, ad_name, event, value, received)"
            " VALUES (?, ?, ?, ?, ?, ?, ?)",
            {std::to_string(e.appId), e.language, std::to_string(e.placement), e.adName, e.event,
             std::to_string(e.value), Today()});
    }

    std::vector<AdReportLine> Report(const std::string& since) override {
        std::lock_guard lock(mutex_);
        // Campaign names are unique, so the join adds at most one row per event and doesn't
        // inflate the sums. The LEFT JOIN keeps events without a campaign. A bare day sorts before
        // every time on that day, so `since` includes the whole day, and an empty text matches
        // everything.
        Rows rows = db_->Query(
            "SELECT e.ad_name, COALESCE(MAX(c.id), 0),"
            " SUM(CASE WHEN e.event = 'View' THEN 1 ELSE 0 END),"
            " SUM(CASE WHEN e.event = 'Click' THEN 1 ELSE 0 END),"
            " SUM(CASE WHEN e.event = 'Close' THEN 1 ELSE 0 END)"
            " FROM ad_events e LEFT JOIN ad_campaigns c ON c.name = e.ad_name"
            " WHERE e.received >= ? GROUP BY e.ad_name ORDER BY e.ad_name",
            {since});
        std::vector<AdReportLine> out;
        for (const Row& r : rows)
            out.push_back({r[0], ToInt64(r[1]), ToInt64(r[2]), ToInt64(r[3]), ToInt64(r[4])});
        return out;
    }

    int SchemaVersion() override {
        std::lock_guard lock(mutex_);
        Rows v = db_->Query("SELECT COALESCE(MAX(version), 0) FROM ads_schema_migrations", {});
        return v.empty() ? 0 : ToInt(v[0][0]);
    }

  private:
    // Guards the connection as well as the order of statements: a DELETE and the reading of its
    // row count must not be separated by another thread's statement.
    std::mutex mutex_;
    std::unique_ptr<AdsDb> db_;
};

}  // namespace

std::unique_ptr<AdsStore> OpenAdsStore(const std::string& url) {
    // 7 is the length of "sqlite:", so "sqlite:velmora.db" opens "velmora.db". A PostgreSQL
    // address is passed on whole, because libpq reads the URL itself.
    if (url.starts_with("sqlite:"))
        return std::make_unique<SqlAdsStore>(std::make_unique<SqliteAdsDb>(url.substr(7)));
    if (url.starts_with("postgres://") || url.starts_with("postgresql://"))
        return std::make_unique<SqlAdsStore>(std::make_unique<PostgresAdsDb>(url));
    throw StoreError("unknown database address (use sqlite:PATH or postgres://...)");
}

}  // namespace velmora::server
