#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

namespace velmora::server {

// The two SQLite calls the smaller stores (friends, rooms) are built on: every value
// goes in and comes out as text; failures throw StoreError.
void SqliteExec(sqlite3* db, const char* sql);
std::vector<std::vector<std::string>> SqliteQueryText(sqlite3* db, const std::string& sql,
                                                      const std::vector<std::string>& params);

}  // namespace velmora::server
