#pragma once

#include <string>

#include "server/Store.h"

struct sqlite3;

namespace velmora::server {

// The embedded default: one database file in WAL mode, so readers never wait for the
// writer, with one connection per concurrent request.
class SqliteStore : public AccountStore {
  public:
    SqliteStore(std::string path, int connections);
    ~SqliteStore() override;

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
    std::string path_;
    ConnectionPool<Connection> pool_;
};

}  // namespace velmora::server
