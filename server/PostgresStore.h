#pragma once

#include <string>

#include "server/Store.h"

namespace velmora::server {

class PostgresConnection;

// For when one machine is outgrown: several servers can share one PostgreSQL.
class PostgresStore : public SqlStore<PostgresConnection> {
  public:
    PostgresStore(std::string url, int connections);
    ~PostgresStore() override;

    RegisterOutcome Register(const std::string& id, const std::string& nick,
                             const std::string& nickKey, const std::string& date) override;
    void SeedAccounts(int64_t count, uint64_t seed) override;
};

}  // namespace velmora::server
