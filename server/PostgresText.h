#pragma once

#include <libpq-fe.h>

#include <string>
#include <string_view>
#include <vector>

namespace velmora::server {

// "?" placeholders as PostgreSQL's "$1", "$2", ...: the smaller stores write their
// SQL once for both databases.
std::string WithNumberedParameters(std::string_view sql);

// The PostgreSQL twin of SqliteQueryText: the statement with its parameters, every
// value in and out as text; failures throw StoreError.
std::vector<std::vector<std::string>> PostgresQueryText(PGconn* conn, const std::string& sql,
                                                        const std::vector<std::string>& params);

}  // namespace velmora::server
