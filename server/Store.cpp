#include "server/Store.h"

#include "server/PostgresStore.h"
#include "server/SqliteStore.h"

namespace velmora::server {

std::unique_ptr<AccountStore> OpenStore(const std::string& url, int connections) {
    if (url.starts_with("sqlite:"))
        return std::make_unique<SqliteStore>(url.substr(7), connections);
    if (url.starts_with("postgres://") || url.starts_with("postgresql://"))
        return std::make_unique<PostgresStore>(url, connections);
    throw StoreError("unknown database address (use sqlite:PATH or postgres://...)");
}

namespace {

// Never edit an entry once shipped.
const char* const kMigrations[] = {
    // 1: accounts keyed by the platform account id; nick_key is the case-folded nick.
    "CREATE TABLE accounts ("
    " id TEXT PRIMARY KEY,"
    " nick TEXT NOT NULL,"
    " nick_key TEXT NOT NULL UNIQUE,"
    " facebook_id TEXT NOT NULL DEFAULT '',"
    " money INTEGER NOT NULL DEFAULT 0,"
    " gender INTEGER NOT NULL DEFAULT 1,"
    " avatar INTEGER NOT NULL DEFAULT 1,"
    " world INTEGER NOT NULL DEFAULT 1,"
    " level INTEGER NOT NULL DEFAULT 0,"
    " transitions INTEGER NOT NULL DEFAULT 0,"
    " saved_at TEXT NOT NULL)",
    // 2: the ranking reads money in order.
    "CREATE INDEX accounts_by_money ON accounts (money DESC, id)",
    // 3: identity tokens issued at or before this time (seconds since 1970) are void.
    "ALTER TABLE accounts ADD COLUMN tokens_revoked_at BIGINT NOT NULL DEFAULT 0",
    // 4: why the server stopped believing an account's progress; '' in good standing.
    "ALTER TABLE accounts ADD COLUMN flag TEXT NOT NULL DEFAULT ''",
    // 5: which way of making nick keys the stored ones follow (none: the first).
    "CREATE TABLE nick_keys (version INTEGER NOT NULL)",
};

}  // namespace

std::span<const char* const> AccountMigrations() {
    return kMigrations;
}

namespace {

uint64_t SplitMix(uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

}  // namespace

Account SeedAccount(int64_t index, uint64_t seed) {
    uint64_t r = SplitMix(seed * 0x100000001b3ULL + static_cast<uint64_t>(index));
    Account a;
    a.id = std::to_string(100000000000000LL + index);
    a.nick = "seed" + std::to_string(index);
    // Skewed like a real ranking: many poor players, a few rich ones, plenty of ties.
    a.money = static_cast<int>((r % 1000) * ((r >> 20) % 1000));
    a.gender = 1 + static_cast<int>((r >> 40) % 2);
    a.avatar = 1 + static_cast<int>((r >> 42) % 8);
    a.world = 1 + static_cast<int>((r >> 46) % 29);
    a.level = static_cast<int>((r >> 52) % 25);
    a.date = "2024-01-01 00:00:00";
    return a;
}

bool IsAccountId(const std::string& id) {
    if (id.empty() || id.size() > 40)
        return false;
    for (char c : id)
        if (c < '0' || c > '9')
            return false;
    return true;
}

}  // namespace velmora::server
