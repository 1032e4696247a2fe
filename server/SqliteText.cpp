/*
 * Runs SQL on a raw SQLite handle for callers that deal only in strings: one call for statements
 * whose rows are not wanted, one that binds parameters and collects the rows, both turning
 * SQLite's error codes into StoreError.
 */
#include "server/SqliteText.h"

#include "server/Store.h"

namespace velmora::server {

void SqliteExec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // The message belongs to SQLite's allocator, so it is copied before sqlite3_free and the
        // throw uses the copy.
        std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        throw StoreError(std::string("sqlite: ") + text);
    }
}

std::vector<std::vector<std::string>> SqliteQueryText(sqlite3* db, const std::string& sql,
                                                      const std::vector<std::string>& params) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(db));
    for (size_t i = 0; i < params.size(); ++i)
        sqlite3_bind_text(stmt, static_cast<int>(i + 1), params[i].c_str(),
                          static_cast<int>(params[i].size()), SQLITE_TRANSIENT);
    std::vector<std::vector<std::string>> rows;
    int rc = 0;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::vector<std::string> row;
        const int n = sqlite3_column_count(stmt);
        for (int c = 0; c < n; ++c) {
            // Fetched before sqlite3_column_bytes, which then counts the bytes of this text form;
            // a NULL column becomes an empty string of length 0.
            const auto* text = sqlite3_column_text(stmt, c);
            row.emplace_back(text ? reinterpret_cast<const char*>(text) : "",
                             static_cast<size_t>(sqlite3_column_bytes(stmt, c)));
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(db));
    return rows;
}

}  // namespace velmora::server
