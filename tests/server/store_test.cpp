/*
 * Runs the account store against a real database, from migrations and literal text to racing
 * writers and URLs that cannot be opened. The StoreDb tests open stores on the fixture's database,
 * except the nick race, which goes through a TestServer so that the server's nick folding takes
 * part. Worker threads only count outcomes in atomics, and the totals and rows are checked after
 * every thread has joined.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <thread>
#include <vector>

#include "ServerTestSupport.h"

namespace velmora::server::test {
namespace {

class StoreDb : public ::testing::Test {
  protected:
    TestDatabase db;
};

TEST_F(StoreDb, MigrationsRunOnceAndKeepTheData) {
    {
        // The block drops this store before the next one opens, so reopening meets a schema
        // already at its newest version.
        auto store = OpenStore(db.Url(), 2);
        EXPECT_EQ(store->SchemaVersion(), static_cast<int>(AccountMigrations().size()));
        ASSERT_EQ(store->Register("12", "Ala", "ala", "2025-01-01 00:00:00"),
                  RegisterOutcome::Created);
    }
    auto again = OpenStore(db.Url(), 2);
    EXPECT_EQ(again->SchemaVersion(), static_cast<int>(AccountMigrations().size()));
    auto account = again->Find("12");
    ASSERT_TRUE(account);
    EXPECT_EQ(account->nick, "Ala");
}

// Values travel as parameters: quotes and SQL in them are only text.
TEST_F(StoreDb, TextIsStoredLiterallyNeverRunAsSql) {
    auto store = OpenStore(db.Url(), 2);
    const std::string nasty = "x'); DROP TABLE accounts; --";
    ASSERT_EQ(store->Register("12", nasty, nasty, "2025-01-01 00:00:00"), RegisterOutcome::Created);
    ASSERT_TRUE(store->SetFacebookId("12", "1' OR '1'='1"));
    // No account has this id as literal text. Spliced into SQL it would match account 12 and
    // return true.
    EXPECT_FALSE(store->SetFacebookId("13' OR '1'='1", "x"));
    auto account = store->Find("12");
    ASSERT_TRUE(account);
    EXPECT_EQ(account->nick, nasty);
    EXPECT_EQ(account->facebookId, "1' OR '1'='1");
    EXPECT_EQ(store->AccountCount(), 1);
}

// Two phones registering the same nick at the same moment: exactly one gets it.
TEST_F(StoreDb, ConcurrentRegistrationsOfOneNickHaveOneWinner) {
    TestServer server(db.Url());
    constexpr int kPlayers = 24;
    std::atomic<int> created{0}, taken{0};
    std::vector<std::thread> players;
    for (int i = 0; i < kPlayers; ++i)
        players.emplace_back([&, i] {
            // Ids 100 to 123 ask for one nick in two spellings, so the folded form decides the
            // race, not the raw text.
            json body = Envelope(std::to_string(100 + i));
            body["name"] = i % 2 ? "Zenek" : "ZENEK";
            // An answer without err_code becomes -99, which counts as neither outcome and leaves
            // the totals short of 24.
            int code = server.User(T::Register, body).Json().value("err_code", -99);
            if (code >= 0)
                ++created;
            if (code == -2)
                ++taken;
        });
    for (auto& t : players)
        t.join();
    EXPECT_EQ(created, 1);
    EXPECT_EQ(taken, kPlayers - 1);
}

// Saves from many request threads at once (committed together on SQLite): each one is
// stored, and each is answered for itself, a save for no account among them too.
TEST_F(StoreDb, ConcurrentSavesAreEachStoredAndEachAnsweredForItself) {
    auto store = OpenStore(db.Url(), 4);
    constexpr int kSavers = 24;
    constexpr int kSaves = 15;
    for (int i = 0; i < kSavers; ++i)
        ASSERT_EQ(store->Register(std::to_string(500 + i), "s" + std::to_string(i),
                                  "s" + std::to_string(i), "2025-01-01 00:00:00"),
                  RegisterOutcome::Created);
    std::atomic<int> wrong{0};
    std::vector<std::thread> savers;
    // One pass more than there are accounts: i = 24 gives id 524, whose saves must return false.
    for (int i = 0; i <= kSavers; ++i)
        savers.emplace_back([&, i] {
            // The last saver has no account.
            const std::string id = std::to_string(500 + i);
            for (int n = 1; n <= kSaves; ++n) {
                Progress p;
                p.world = 1 + n;
                p.level = i;
                // The amount tells both saver and save apart: saver 3 must end at 3 * 1000 + 15 =
                // 3015, so a mixed-up row or a lost last save shows.
                p.money = i * 1000 + n;
                p.date = "2025-01-02 00:00:00";
                if (store->SaveProgress(id, p) != (i < kSavers))
                    ++wrong;
            }
        });
    for (auto& t : savers)
        t.join();
    EXPECT_EQ(wrong, 0);
    for (int i = 0; i < kSavers; ++i) {
        auto account = store->Find(std::to_string(500 + i));
        ASSERT_TRUE(account);
        EXPECT_EQ(account->money, i * 1000 + kSaves) << i;
        EXPECT_EQ(account->world, 1 + kSaves) << i;
        EXPECT_EQ(account->level, i) << i;
    }
    EXPECT_FALSE(store->Find(std::to_string(500 + kSavers)));
}

TEST_F(StoreDb, SeedingAddsDistinctAccountsOnEachCall) {
    auto store = OpenStore(db.Url(), 2);
    store->SeedAccounts(500, 1);
    store->SeedAccounts(500, 1);
    EXPECT_EQ(store->AccountCount(), 1000);
    // Index 777 lies past the first 500, so it is found only if the second call went on where the
    // first stopped.
    auto seeded = store->Find(SeedAccount(777, 1).id);
    ASSERT_TRUE(seeded);
    EXPECT_EQ(seeded->money, SeedAccount(777, 1).money);
}

TEST(SqliteStore, OneFileInWalMode) {
    velmora::test::TempDir dir;
    auto path = dir.path() / "accounts.db";
    {
        auto store = OpenStore("sqlite:" + path.string(), 2);
        store->Register("1", "Ala", "ala", "2025-01-01 00:00:00");
    }
    sqlite3* db = nullptr;
    // WAL mode is recorded in the database file, so a plain connection still sees it after the
    // store is gone.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &q, nullptr);
    ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)), "wal");
    sqlite3_finalize(q);
    sqlite3_close(db);
}

TEST(OpenStore, UnknownOrUnreachableDatabasesAreReported) {
    velmora::test::TempDir dir;
    // Each must fail in OpenStore itself, not at the first query. The timeout bounds the wait for
    // the Postgres URL.
    for (const std::string& url :
         {std::string("mysql://x"),
          std::string("sqlite:") + (dir.path() / "no/such/dir/a.db").string(),
          std::string("postgres://nobody@127.0.0.1:1/none?connect_timeout=2")}) {
        EXPECT_THROW(OpenStore(url, 1), StoreError) << url;
    }
}

}  // namespace
}  // namespace velmora::server::test
