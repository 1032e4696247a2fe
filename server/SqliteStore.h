#pragma once

#include <string>

#include "server/Store.h"

namespace velmora::server {

class SqliteConnection;

// The embedded default: one database file in WAL mode, so readers never wait for the
// writer, with one connection per concurrent request. Every commit is synced to disk
// before it returns (synchronous=FULL), so what the server acknowledged survives a
// power cut; `durable` false (benchmarks only) syncs at checkpoints alone.
class SqliteStore : public SqlStore<SqliteConnection> {
  public:
    SqliteStore(std::string path, int connections, bool durable = true);
    ~SqliteStore() override;

    RegisterOutcome Register(const std::string& id, const std::string& nick,
                             const std::string& nickKey, const std::string& date) override;
    void SeedAccounts(int64_t count, uint64_t seed) override;
};

}  // namespace velmora::server
