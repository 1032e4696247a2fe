// The preferences file through the service that owns it: what a start loads, the
// one-time migration of the earlier generation's file, and saving that survives
// crashes and damaged files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/formats/Base64.h"
#include "engine/io/Files.h"
#include "game/content/CryptedFileSaver.h"
#include "game/player_state/Globals.h"
#include "game/player_state/PersistentTimer.h"
#include "game/player_state/PreferencesStore.h"
#include "game/player_state/UserPreferences.h"
#include "support/TestApp.h"

namespace velmora {
namespace {
namespace fs = std::filesystem;

// A fixed clock makes the dates exact: a save is stamped 06/01/2025 09:30:15, and a fresh record
// carries the same moment in 1925.
constexpr LocalDateTime kNow{2025, 6, 1, 9, 30, 15};

// Each Start builds a new UserPreferences over the same folder, so calling it twice imitates two
// runs of the app. The clock function reads now_ at the time of the call, which lets a test move
// the time between loading and saving. It captures the fixture, so the returned object must not
// outlive it.
class Preferences : public ::testing::Test {
  protected:
    fs::path Current() const { return fs::path(dir_.path().string() + "/userPreferences.dat"); }
    fs::path Backup() const { return fs::path(Current().string() + ".bak"); }
    fs::path Legacy() const { return dir_.path() / "legacy" / "user_preferences.dat"; }

    // A start of the app on this device.
    std::unique_ptr<UserPreferences> Start(bool withLegacyPath = true) {
        // An empty legacy path turns the migration off, even if a legacy file is there.
        return std::make_unique<UserPreferences>(UserPreferences::Config{
            dir_.path(), withLegacyPath ? Legacy() : fs::path(), [this] { return now_; }});
    }
    // Encodes the text here, so tests pass the decoded content. A failed ASSERT in this or another
    // helper only leaves the helper; the test is marked as failed but runs on.
    void WriteLegacy(std::string_view decodedText) {
        fs::create_directories(Legacy().parent_path());
        ASSERT_TRUE(Files::WriteAtomic(Legacy(), Base64::Encode(decodedText)));
    }
    // Writes the file directly, so unlike Save it neither stamps a date nor keeps a backup.
    void WriteRecord(const fs::path& file, std::int32_t money) {
        PlayerData d;
        d.money = money;
        ASSERT_TRUE(Files::WriteAtomic(file, nrbf::Write(d.ToNrbf())));
    }
    // Plain writes for setting up a folder: the atomic write syncs to disk, which is
    // too slow for a loop over every byte.
    static void Put(const fs::path& file, std::string_view bytes) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good()) << file;
    }
    // Reads just the given file, with no fallback to the backup. -1 means there is no readable
    // record, which keeps that apart from a default record with 0 money.
    static std::int32_t MoneyIn(const fs::path& file) {
        auto d = CryptedFileSaver::LoadFileWithBinaryFormater<PlayerData>(file);
        return d ? d->money : -1;
    }

    test::TempDir dir_;
    LocalDateTime now_ = kNow;
};

TEST_F(Preferences, FreshInstallStartsFromTheDefaultsAndWritesNothing) {
    // The debug switch is static, so it is turned off again right after the start and does not
    // stay on for later tests.
    Log::SetDebugEnabled(true);
    LogCapture log;
    auto prefs = Start();
    Log::SetDebugEnabled(false);
    const PlayerData& d = prefs->playerData;
    EXPECT_EQ(d.gems, 30);
    EXPECT_EQ(d.money, 0);
    EXPECT_EQ(d.currentWorld, 1);
    EXPECT_EQ(d.currentLevel, 0);
    EXPECT_TRUE(d.sound);
    EXPECT_TRUE(d.music);
    EXPECT_EQ(d.playerAvatar, 1);
    EXPECT_EQ(d.playerGender, GENDER::MALE);
    EXPECT_EQ(d.saveDate, "06/01/1925 09:30:15");
    EXPECT_EQ(log.Count("Testing for existsing legacy preferences"), 1);
    EXPECT_EQ(log.Count("User Preferences not exists"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    EXPECT_FALSE(fs::exists(Current()));
}

TEST_F(Preferences, SaveStampsTheClockAndTheNextStartReadsItBack) {
    auto prefs = Start();
    prefs->playerData.money = 1500;
    prefs->playerData.playerName = "Ala";
    // Save takes the time when it is called, not when the record was loaded, and writes the stamp
    // into playerData itself as well as the file.
    now_ = {2025, 12, 24, 18, 5, 0};
    ASSERT_TRUE(prefs->Save());
    EXPECT_EQ(prefs->playerData.saveDate, "12/24/2025 18:05:00");
    auto again = Start();
    EXPECT_EQ(again->playerData, prefs->playerData);
}

TEST_F(Preferences, LegacyFileIsMigratedAndGoesAtTheNextSave) {
    // The object is found between the stray text before and after it, and a member with an unknown
    // name is passed over without a warning.
    WriteLegacy("\x01junk before it{ \"money\": 500, \"currentWorld\": 3, \"unknown\": [1] }tail");
    LogCapture log;
    auto prefs = Start();
    const PlayerData& d = prefs->playerData;
    EXPECT_EQ(d.money, 500);
    EXPECT_EQ(d.currentWorld, 3);
    EXPECT_EQ(d.gems, 0);  // the missing "gameStartCounter" is the hint count
    // A migrated record has fallbacks of its own. Without "user_image" the avatar is 0, where a
    // fresh record has 1, and without "lang" the language is "pl", where a fresh record has null.
    EXPECT_EQ(d.playerAvatar, 0);
    EXPECT_EQ(d.language, "pl");
    EXPECT_TRUE(d.sound);
    EXPECT_TRUE(d.music);
    EXPECT_EQ(log.Count("Loading Legacy Preferences"), 1);
    EXPECT_TRUE(log.Contains("\"currentWorld\":3"));  // the object as read, in the log
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    EXPECT_FALSE(fs::exists(Current()));  // written only at the next save

    // The legacy file is removed by the save and not by the load, so ending the app before a save
    // loses nothing. The last start below then has only the current file to read.
    ASSERT_TRUE(prefs->Save());
    EXPECT_FALSE(fs::exists(Legacy()));
    EXPECT_EQ(MoneyIn(Current()), 500);
    EXPECT_EQ(Start()->playerData.currentWorld, 3);
}

// The keys must match the legacy file letter by letter, odd spellings included, since correcting
// one here or in the reader would lose that member. "gameRuns" has the name of a present member
// and is still not taken over.
TEST_F(Preferences, EveryLegacyMemberLandsWhereItBelongs) {
    WriteLegacy(R"({ "sound": false, "music": false, "money": 7, "RODOAccepted": true,
        "gameStartCounter": 12, "currentLevelTransitions": 2, "completedGamesNum": 40,
        "user_gender": 2, "displayed_interstital_ads_number": 9, "game_rated": true,
        "lang": "de", "currentLevelId": 21, "usedHint": 5, "currentWorld": 8,
        "infitnity_stars": true, "user_image": 4, "gameRuns": 99 })");
    PlayerData d = Start()->playerData;
    EXPECT_FALSE(d.sound);
    EXPECT_FALSE(d.music);
    EXPECT_EQ(d.money, 7);
    EXPECT_TRUE(d.RODOAccepted);
    EXPECT_EQ(d.gems, 12);
    EXPECT_EQ(d.currentLevelTransition, 2);
    EXPECT_EQ(d.completedGamesNumber, 40);
    EXPECT_EQ(d.playerGender, GENDER::FEMALE);
    EXPECT_EQ(d.displayedInterstitialAdsNumber, 9);
    EXPECT_TRUE(d.gameRated);
    EXPECT_EQ(d.language, "de");
    EXPECT_EQ(d.currentLevel, 21);
    EXPECT_EQ(d.usedHints, 5);
    EXPECT_EQ(d.currentWorld, 8);
    EXPECT_TRUE(d.infinityGems);
    EXPECT_EQ(d.playerAvatar, 4);
    EXPECT_EQ(d.gameRuns, 0);  // not a legacy member of ours
}

TEST_F(Preferences, LegacyMemberOfTheWrongTypeKeepsItsDefault) {
    // 4294967296 is 2 to the power of 32, which would become 0 if it were cut to 32 bits; the
    // member keeps its default of 1 instead. A 0 is not accepted as a boolean either. The bad
    // members do not stop user_image from being read, and all three together give one warning.
    WriteLegacy(R"({ "money": "lots", "currentWorld": 4294967296, "sound": 0, "user_image": 3 })");
    LogCapture log;
    PlayerData d = Start()->playerData;
    EXPECT_EQ(d.money, 0);
    EXPECT_EQ(d.currentWorld, 1);
    EXPECT_TRUE(d.sound);
    EXPECT_EQ(d.playerAvatar, 3);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

TEST_F(Preferences, LegacyWinsOverTheCurrentFileUntilItIsSaved) {
    // The two amounts tell which file a start has read: 42 is the current file, 500 the legacy
    // one.
    WriteRecord(Current(), 42);
    WriteLegacy(R"({ "money": 500 })");
    EXPECT_EQ(Start()->playerData.money, 500);
    // No save in between: the next start migrates again, to the same state.
    auto prefs = Start();
    EXPECT_EQ(prefs->playerData.money, 500);
    ASSERT_TRUE(prefs->Save());
    EXPECT_FALSE(fs::exists(Legacy()));
    EXPECT_EQ(MoneyIn(Current()), 500);
    EXPECT_EQ(MoneyIn(Backup()), 42);  // the file it replaced is kept
}

TEST_F(Preferences, LegacyPathIsIgnoredWhereThePlatformHasNone) {
    WriteRecord(Current(), 42);
    WriteLegacy(R"({ "money": 500 })");
    // The legacy file is neither read nor removed, so it is still there after the start.
    EXPECT_EQ(Start(false)->playerData.money, 42);
    EXPECT_TRUE(fs::exists(Legacy()));
#ifndef __ANDROID__
    EXPECT_TRUE(UserPreferences::PlatformLegacyFile().empty());
#endif
}

TEST_F(Preferences, UnusableLegacyFileIsSetAsideOnceAndTheCurrentFileRead) {
    struct Case {
        const char* what;
        std::string raw;  // the file's bytes, not encoded again
    };
    const Case cases[] = {
        {"not Base64", "this is *not* base64"},
        {"no JSON object", Base64::Encode("just text, {no object")},
        {"broken JSON", Base64::Encode("{ \"money\": 5")},
        {"empty", ""},
    };
    // Every case begins with an emptied folder, because the start before it renamed its legacy
    // file and would leave that copy behind.
    for (const auto& c : cases) {
        fs::remove_all(dir_.path());
        fs::create_directories(Legacy().parent_path());
        WriteRecord(Current(), 42);
        ASSERT_TRUE(Files::WriteAtomic(Legacy(), c.raw));
        LogCapture log;
        EXPECT_EQ(Start()->playerData.money, 42) << c.what;
        EXPECT_EQ(log.Count(LogLevel::Warning), 1) << c.what;
        EXPECT_FALSE(fs::exists(Legacy())) << c.what;
        // The file is renamed with its bytes unchanged, so its content can still be recovered. As
        // nothing is left at the legacy path, the second start goes straight to the current file.
        EXPECT_EQ(Files::ReadAll(fs::path(Legacy().string() + ".unreadable")), c.raw) << c.what;
        // Cleared so that the counts below cover the second start alone, which must be silent.
        log.Clear();
        EXPECT_EQ(Start()->playerData.money, 42) << c.what;
        EXPECT_FALSE(log.Contains("Loading Legacy Preferences")) << c.what;
        EXPECT_EQ(log.Count(LogLevel::Warning), 0) << c.what;
    }
}

TEST_F(Preferences, DamagedCurrentFileFallsBackToTheBackupThenTheDefaults) {
    PlayerData good;
    good.money = 77;
    const std::string goodBytes = nrbf::Write(good.ToNrbf());
    // Builds a well-formed stream whose class name is not ours. The layout is copied before the
    // rename because the graph only points to it.
    auto foreign = good.ToNrbf();
    auto cls = std::make_shared<nrbf::ClassInfo>(*foreign.Root()->cls);
    cls->name = "SomethingElse";
    foreign.objects[foreign.root].cls = cls;
    std::string flipped = goodBytes;
    // The stream header fills bytes 0 to 16 and byte 17 is the type of the library record, so the
    // four-byte id lies in bytes 18 to 21. Flipping this bit changes the id by 0x400000, and it no
    // longer matches the one the class refers to.
    flipped[20] = static_cast<char>(flipped[20] ^ 0x40);  // the library id

    struct Case {
        const char* what;
        std::string bytes;
    };
    // The oversized case begins with a whole valid record and is longer than the limit whatever
    // the limit is, so it shows that the size alone is enough to refuse a file.
    const Case cases[] = {
        {"empty", ""},
        {"truncated", goodBytes.substr(0, goodBytes.size() / 2)},
        {"bit flipped", flipped},
        {"oversized", goodBytes + std::string(CryptedFileSaver::kMaxFileSize, '\0')},
        {"foreign record", nrbf::Write(foreign)},
        {"not a stream", "<?xml version=\"1.0\"?><prefs/>"},
    };
    for (const auto& c : cases) {
        for (bool withBackup : {true, false}) {
            fs::remove_all(dir_.path());
            fs::create_directories(dir_.path());
            ASSERT_TRUE(Files::WriteAtomic(Current(), c.bytes));
            if (withBackup)
                WriteRecord(Backup(), 55);
            LogCapture log;
            auto prefs = Start();
            // 55 can only come from the backup and 0 only from the defaults, since the intact
            // record used to make the damaged ones holds 77.
            EXPECT_EQ(prefs->playerData.money, withBackup ? 55 : 0) << c.what;
            EXPECT_EQ(prefs->playerData.gems, 30) << c.what;
            // One warning is expected whether or not a backup can take over, so falling through to
            // the defaults must not add a second.
            EXPECT_EQ(log.Count(LogLevel::Warning), 1) << c.what << " " << withBackup;
            // The next save must not put the damaged file in the backup's place.
            ASSERT_TRUE(prefs->Save());
            if (withBackup) {
                EXPECT_EQ(MoneyIn(Backup()), 55) << c.what;
            }
            EXPECT_EQ(MoneyIn(Current()), withBackup ? 55 : 0) << c.what;
        }
    }
}

TEST_F(Preferences, SaveInterruptedAtAnyByteLeavesALoadableRecord) {
    // Three amounts mark the three states: 100 is in the backup, 200 in the current file, and 300
    // exists only as the bytes of a save that never finished.
    auto prefs = Start();
    prefs->playerData.money = 100;
    ASSERT_TRUE(prefs->Save());  // first good file
    prefs->playerData.money = 200;
    ASSERT_TRUE(prefs->Save());  // 100 is the backup now
    prefs->playerData.money = 300;
    const std::string next = nrbf::Write(prefs->playerData.ToNrbf());
    const std::string current = *Files::ReadAll(Current());
    const std::string backup = *Files::ReadAll(Backup());

    // Runs up to and including next.size(), so the last round has the complete file. In the first
    // half even a complete temporary file is not taken as the record, and 200 stands. In the
    // second half every shorter piece must be refused in favour of the backup, and only the full
    // length gives 300.
    for (size_t n = 0; n <= next.size(); ++n) {
        // Cut off while the temporary file was being written: the old file stands.
        Put(Current(), current);
        Put(Files::TemporaryFor(Current()), next.substr(0, n));
        EXPECT_EQ(Start()->playerData.money, 200) << n;
        // Worse: a torn current file (no atomic rename on some file system) beside the
        // backup, or the moment between keeping the backup and the rename.
        Put(Current(), next.substr(0, n));
        Put(Backup(), current);
        EXPECT_EQ(Start()->playerData.money, n == next.size() ? 300 : 200) << n;
    }
    // With the current file gone, a backup still counts as saved progress and not as a fresh
    // install. It is read with one warning, where a fresh install gives none.
    fs::remove(Current());
    ASSERT_TRUE(Files::WriteAtomic(Backup(), backup));
    LogCapture log;
    EXPECT_EQ(Start()->playerData.money, 100);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

// A process killed at any moment of a save leaves the current file a whole record:
// anything that reads it, not only our own start-up, finds it there.
TEST_F(Preferences, KilledSavesAlwaysLeaveAWholeCurrentRecord) {
    WriteRecord(Current(), 1);
    for (int trial = 0; trial < 400; ++trial) {
        // The child sends one byte after each finished save, which tells the parent how many have
        // been completed before it kills.
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(ready[0]);
            PreferencesStore store(Current(), {});
            PlayerData d = store.Load(kNow);
            // Has no end condition, so the child stays in here until it is killed and never
            // returns into the test runner.
            for (int32_t money = 2;; ++money) {
                d.money = money;
                store.Write(d);
                char done = 1;
                if (write(ready[1], &done, 1) != 1)
                    _exit(1);
            }
        }
        // The parent gives up its copy of the write end. Otherwise a read would wait for ever if
        // the child died early, because the pipe would still have a writer.
        close(ready[1]);
        // Killed after one to three whole saves, somewhere in the next.
        char done;
        for (int saves = 0; saves < 1 + trial % 3; ++saves)
            ASSERT_EQ(read(ready[0], &done, 1), 1);
        // Varies the delay so that the kills fall at different points of a save: trial 1 spins
        // 7919 times, trial 2 15838 times and trial 3 3757 times. The volatile counter keeps the
        // compiler from removing the empty loop.
        for (volatile int spin = 0; spin < (trial * 7919) % 20000; ++spin) {
        }
        kill(pid, SIGKILL);
        // The signal does not wait for the process to end. Without this the child might still be
        // writing while the file is checked, and ended children would pile up.
        waitpid(pid, nullptr, 0);
        close(ready[0]);
        ASSERT_GT(MoneyIn(Current()), 0) << "trial " << trial;
    }
    // What the killed writers left behind goes at the next start.
    Start();
    // Adds one for each file ending in .tmp; the start just before this must have removed them
    // all.
    size_t temporaries = 0;
    for (const auto& e : fs::directory_iterator(dir_.path()))
        temporaries += e.path().extension() == ".tmp";
    EXPECT_EQ(temporaries, 0u);
}

TEST_F(Preferences, TwoProcessesSavingAtOnceBothSucceed) {
    WriteRecord(Current(), 1);
    pid_t writers[2];
    for (int w = 0; w < 2; ++w) {
        writers[w] = fork();
        ASSERT_GE(writers[w], 0);
        if (writers[w] == 0) {
            PreferencesStore store(Current(), {});
            PlayerData d = store.Load(kNow);
            for (int i = 0; i < 100; ++i) {
                // The writers use separate ranges, 1000 to 1099 and 2000 to 2099. Whichever
                // process saves last ends on its own final value, so only 1099 or 2099 can remain.
                d.money = 1000 * (w + 1) + i;
                if (!store.Write(d))
                    _exit(1);
            }
            // Ends the child at once, so it does not go on to fork the second writer or run the
            // remaining tests.
            _exit(0);
        }
    }
    for (pid_t pid : writers) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    int32_t money = MoneyIn(Current());
    EXPECT_TRUE(money == 1099 || money == 2099) << money;  // one of the last saves wins
    // The backup must be a readable record from one of the writers: -1 would mean a damaged one,
    // and 1 the file from before they began.
    EXPECT_GT(MoneyIn(Backup()), 1000);
}

TEST_F(Preferences, SaveThatCannotWriteSaysSoAndKeepsTheRecord) {
    auto prefs = Start();
    // Makes a folder, with another inside it, at the path of the file itself, so no file can be
    // renamed over it. It is created after the start, so the load is not affected.
    fs::create_directories(Current() / "in-the-way");  // a folder where the file goes
    prefs->playerData.money = 9;
    LogCapture log;
    EXPECT_FALSE(prefs->Save());
    EXPECT_EQ(prefs->playerData.money, 9);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST(PreferencesService, ProgressIsPushedOnlyOnceLoggedIn) {
    test::TempDir dir;
    test::TestApp app;
    // The path and the clock are set before the first Instance call, because the service that call
    // creates loads and saves with them.
    PersistentData::SetPath(dir.path());
    LocalClock::SetSource([] { return kNow; });
    int pushes = 0;
    PlayerData pushed;
    // Takes a copy of the record, so the checks at the end see what was pushed and not what
    // playerData holds by then.
    Subscription s = UserPreferences::OnSaveProgress.Subscribe([&](const PlayerData& d) {
        ++pushes;
        pushed = d;
    });

    UserPreferences* prefs = UserPreferences::Instance();
    ASSERT_NE(prefs, nullptr);
    EXPECT_EQ(UserPreferences::Instance(), prefs);
    EXPECT_EQ(prefs->node()->name(), "Utilities");
    prefs->playerData.currentWorld = 4;
    ASSERT_TRUE(prefs->Save());
    EXPECT_EQ(pushes, 0);  // Globals does not even exist yet
    // The three services are components of one shared node, whichever of them is asked for first.
    Globals* globals = Globals::Instance();
    EXPECT_EQ(globals->node(), prefs->node());
    EXPECT_EQ(PersistentTimer::Instance()->node(), prefs->node());
    ASSERT_TRUE(prefs->Save());
    EXPECT_EQ(pushes, 0);
    EXPECT_TRUE(fs::exists(dir.path() / "userPreferences.dat"));

    // This flag alone decides on the push; the earlier saves succeeded and wrote the file without
    // one. The pushed record already has the new date, so the stamp comes before the push.
    globals->serverLoggedIn = true;
    ASSERT_TRUE(prefs->Save());
    EXPECT_EQ(pushes, 1);
    EXPECT_EQ(pushed.currentWorld, 4);
    EXPECT_EQ(pushed.saveDate, "06/01/2025 09:30:15");
    // The clock source is static and would otherwise stay fixed for later tests in this process.
    LocalClock::SetSource({});
}

}  // namespace
}  // namespace velmora
