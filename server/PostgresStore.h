#pragma once

#include <string>

#include "server/Store.h"

namespace velmora::server {

// For when one machine is outgrown: several servers can share one PostgreSQL.
class PostgresStore : public AccountStore {
  public:
    PostgresStore(std::string url, int connections);
    ~PostgresStore() override;

    std::optional<Account> Find(const std::string& id) override;
    RegisterOutcome Register(const std::string& id, const std::string& nick,
                             const std::string& nickKey, const std::string& date) override;
    bool SaveProgress(const std::string& id, const Progress& progress) override;
    bool SetAvatar(const std::string& id, int gender, int avatar) override;
    bool SetFacebookId(const std::string& id, const std::string& facebookId) override;
    std::vector<RankingEntry> Top(int limit) override;
    int64_t CountAhead(int money, const std::string& id) override;
    std::vector<MoneyBucket> MoneyBuckets() override;
    int64_t AccountCount() override;
    void SeedAccounts(int64_t count, uint64_t seed) override;
    int SchemaVersion() override;

    class Connection;

  private:
    std::string url_;
    ConnectionPool<Connection> pool_;
};

}  // namespace velmora::server
