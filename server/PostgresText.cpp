/*
 * Runs SQL written with "?" placeholders through libpq and copies the whole result into strings
 * before the libpq result is freed.
 */
#include "server/PostgresText.h"

#include "server/Store.h"

namespace velmora::server {

// Each "?" is replaced, even one inside a quoted literal: "a = ? AND b = ?" becomes "a = $1 AND b
// = $2".
std::string WithNumberedParameters(std::string_view sql) {
    std::string out;
    int n = 0;
    for (char c : sql) {
        if (c == '?')
            out += "$" + std::to_string(++n);
        else
            out += c;
    }
    return out;
}

std::vector<std::vector<std::string>> PostgresQueryText(PGconn* conn, const std::string& sql,
                                                        const std::vector<std::string>& params) {
    std::vector<const char*> values;
    for (const auto& p : params)
        values.push_back(p.c_str());
    const std::string numbered = WithNumberedParameters(sql);
    // PQexecParams takes a single statement only, while PQexec runs several separated by
    // semicolons, so multi-statement text must come without parameters.
    PGresult* r = params.empty()
                      ? PQexec(conn, numbered.c_str())
                      : PQexecParams(conn, numbered.c_str(), static_cast<int>(values.size()),
                                     nullptr, values.data(), nullptr, nullptr, 0);
    const auto status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        std::string message = PQerrorMessage(conn);
        PQclear(r);
        throw StoreError("postgres: " + message);
    }
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < PQntuples(r); ++i) {
        std::vector<std::string> row;
        // A NULL column arrives as an empty string, so callers cannot tell the two apart.
        for (int c = 0; c < PQnfields(r); ++c)
            row.emplace_back(PQgetvalue(r, i, c), static_cast<size_t>(PQgetlength(r, i, c)));
        rows.push_back(std::move(row));
    }
    PQclear(r);
    return rows;
}

}  // namespace velmora::server
