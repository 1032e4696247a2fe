#pragma once

#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <vector>

#include "server/Store.h"

namespace velmora::server {

class SqliteConnection;

// The embedded default: one database file in WAL mode, so readers never wait for the
// writer, with one connection per concurrent request. Every commit is synced to disk
// before it returns (synchronous=FULL), so what the server acknowledged survives a
// power cut; `durable` false (benchmarks only) syncs at checkpoints alone.
//
// Progress saves are committed in groups: the saves that arrive while one commit is
// syncing wait for it, and then go to disk together in the next transaction, one sync
// for all of them; each is answered only once its own commit has returned. A lone save
// goes at once, as it would alone. `groupCommit` false (benchmarks only) commits each
// save by itself.
class SqliteStore : public SqlStore<SqliteConnection> {
  public:
    SqliteStore(std::string path, int connections, bool durable = true, bool groupCommit = true);
    ~SqliteStore() override;

    bool SaveProgress(const std::string& id, const Progress& progress) override;

    RegisterOutcome Register(const std::string& id, const std::string& nick,
                             const std::string& nickKey, const std::string& date) override;
    void SeedAccounts(int64_t count, uint64_t seed) override;

  private:
    struct PendingSave {
        const std::string* id;
        const Progress* progress;
        bool done = false;
        bool changed = false;
        std::exception_ptr error;
    };
    void CommitTogether(const std::vector<PendingSave*>& group);

    bool groupCommit_;
    std::mutex saveMutex_;
    std::condition_variable saved_;
    std::vector<PendingSave*> waiting_;  // saves for the next commit
    bool committing_ = false;
};

}  // namespace velmora::server
