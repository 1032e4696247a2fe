/*
 * Tests a process-wide key-value store that keeps values in memory and writes them to
 * settings.json in the persistent folder on Flush. The fixture moves that folder to a scratch one,
 * so the user's own settings stay untouched. Reload plays the part of a new process: it drops what
 * is in memory and reads the file again. The later tests cover damaged files, a memory-only mode
 * and a change of folder while running.
 */
#include "engine/io/Settings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/io/io_test_dir.h"

namespace velmora {
namespace {

using test::ScratchDir;

class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        old_ = PersistentData::Path();
        PersistentData::SetPath(dir_.Path());
    }
    // Runs before dir_ is destroyed, so the store never points at a removed folder.
    void TearDown() override { PersistentData::SetPath(old_); }
    std::filesystem::path File() const { return dir_ / "settings.json"; }

    ScratchDir dir_;
    std::filesystem::path old_;
};

TEST_F(SettingsTest, ValuesSurviveANewProcessWithTheirTypes) {
    EXPECT_FALSE(Settings::HasKey("females_index"));
    EXPECT_EQ(Settings::GetInt("females_index"), 0);
    Settings::SetInt("females_index", 3);
    // The smallest int is written as a subtraction because 2147483648 does not fit in an int, so
    // negating it directly would give a wider type.
    Settings::SetInt("big", -2147483647 - 1);
    Settings::SetFloat("MusicVolume", -12.5f);
    Settings::SetFloat("EffectsVolume", 0.1f);
    Settings::SetString("nick", "Zażółć");
    // These bytes are not valid UTF-8. The test asks only that Flush succeeds and the key
    // survives, not that the value comes back unchanged.
    Settings::SetString("bad utf8", "\xff\xfe");
    ASSERT_TRUE(Settings::Flush());
    EXPECT_FALSE(std::filesystem::exists(Files::TemporaryFor(dir_ / "settings.json")));

    Settings::Reload();
    EXPECT_EQ(Settings::GetInt("females_index"), 3);
    EXPECT_EQ(Settings::GetInt("big"), -2147483647 - 1);
    EXPECT_EQ(Settings::GetFloat("MusicVolume"), -12.5f);
    // Unlike -12.5, 0.1f has no exact binary form, so exact equality shows that enough digits are
    // stored to restore the same float.
    EXPECT_EQ(Settings::GetFloat("EffectsVolume"), 0.1f);
    EXPECT_EQ(Settings::GetString("nick"), "Zażółć");
    EXPECT_TRUE(Settings::HasKey("bad utf8"));
    // A key read as another type gives the default (an int reads as a float).
    EXPECT_EQ(Settings::GetInt("MusicVolume", -1), -1);
    EXPECT_EQ(Settings::GetString("females_index", "x"), "x");
    EXPECT_EQ(Settings::GetFloat("females_index"), 3.f);
    EXPECT_EQ(Settings::GetInt("nick", 7), 7);
}

TEST_F(SettingsTest, UnflushedChangesAreLostAndDeletesPersistAfterFlush) {
    Settings::SetInt("firstShown", 1);
    Settings::SetInt("RodoPanelAccepted", 1);
    ASSERT_TRUE(Settings::Flush());
    Settings::SetInt("showConsentFirstTime", 1);  // never flushed
    Settings::DeleteKey("RodoPanelAccepted");
    // Both the new key and the deletion were only in memory, so the reload undoes them: the first
    // is gone and "RodoPanelAccepted" is 1 again.
    Settings::Reload();
    EXPECT_FALSE(Settings::HasKey("showConsentFirstTime"));
    EXPECT_EQ(Settings::GetInt("RodoPanelAccepted"), 1);

    Settings::DeleteKey("RodoPanelAccepted");
    ASSERT_TRUE(Settings::Flush());
    Settings::Reload();
    EXPECT_FALSE(Settings::HasKey("RodoPanelAccepted"));
    EXPECT_TRUE(Settings::HasKey("firstShown"));

    Settings::DeleteAll();
    ASSERT_TRUE(Settings::Flush());
    Settings::Reload();
    EXPECT_FALSE(Settings::HasKey("firstShown"));
}

TEST_F(SettingsTest, UnreadableFileGivesDefaultsOneWarningAndIsKeptUntilFlush) {
    // "[1, 2, 3]" is valid JSON but not an object with keys, so it must be treated like text that
    // does not parse.
    for (const char* garbage : {"{not json", "[1, 2, 3]", "\x00\x01", ""}) {
        SCOPED_TRACE(garbage);
        ASSERT_TRUE(Files::WriteAtomic(File(), garbage));
        LogCapture log;
        // Also discards the 0 that the previous round set without flushing, so the default of -80
        // applies again.
        Settings::Reload();
        EXPECT_EQ(Settings::GetInt("MasterVolume", -80), -80);
        EXPECT_FALSE(Settings::HasKey("MasterVolume"));
        Settings::SetInt("MasterVolume", 0);
        // Counted after several reads and a write, so the warning belongs to the load and is not
        // repeated on each access.
        EXPECT_EQ(log.Count(LogLevel::Warning), 1);
        EXPECT_EQ(Files::ReadAll(File()), garbage);  // only Flush replaces it
    }
    // Memory still holds the 0 set in the last round, and this write replaces the unreadable
    // content with it.
    ASSERT_TRUE(Settings::Flush());
    Settings::Reload();
    EXPECT_EQ(Settings::GetInt("MasterVolume", -80), 0);
}

TEST_F(SettingsTest, SettingsFileAsFolderGivesDefaultsAndFlushFails) {
    std::filesystem::create_directory(File());
    LogCapture log;
    Settings::Reload();
    // Checked before any key is touched, so Reload has to read the file at once rather than on
    // first access.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    Settings::SetInt("x", 1);
    EXPECT_FALSE(Settings::Flush());
    EXPECT_EQ(Settings::GetInt("x"), 1);  // memory kept
}

// A simulation's store: the player's file is neither read nor written, and switching
// back finds it as it was.
TEST_F(SettingsTest, MemoryOnlyStoreLeavesTheFileAlone) {
    Settings::SetInt("males_index", 5);
    ASSERT_TRUE(Settings::Flush());
    const auto before = Files::ReadAll(File());

    Settings::UseMemoryOnly(true);
    EXPECT_FALSE(Settings::HasKey("males_index"));  // starts empty
    Settings::SetInt("males_index", 77);
    // Succeeds although nothing is written, so callers need no special case for this mode.
    EXPECT_TRUE(Settings::Flush());
    EXPECT_EQ(Settings::GetInt("males_index"), 77);
    ScratchDir other;
    PersistentData::SetPath(other.Path());  // a folder change does not drop it either
    EXPECT_EQ(Settings::GetInt("males_index"), 77);
    EXPECT_FALSE(Files::Exists(other / "settings.json"));
    // The path must leave `other` before that folder is removed at the end of the test, and the
    // player's file has to be in reach for the switch back.
    PersistentData::SetPath(dir_.Path());
    EXPECT_EQ(Files::ReadAll(File()), before);

    Settings::UseMemoryOnly(false);
    EXPECT_FALSE(Settings::MemoryOnly());
    // The 77 was dropped with the memory-only store, and 5 is read from the file again.
    EXPECT_EQ(Settings::GetInt("males_index"), 5);
}

TEST_F(SettingsTest, FollowsThePersistentFolder) {
    Settings::SetInt("males_index", 5);
    ASSERT_TRUE(Settings::Flush());

    ScratchDir other;
    // No Reload follows: changing the folder is enough for the store to switch to that folder's
    // file.
    PersistentData::SetPath(other.Path());
    EXPECT_FALSE(Settings::HasKey("males_index"));  // second player starts empty
    Settings::SetInt("males_index", 9);
    ASSERT_TRUE(Settings::Flush());

    PersistentData::SetPath(dir_.Path());
    // Each folder keeps its own value, 5 here and 9 in the other, because both were flushed before
    // the switch.
    EXPECT_EQ(Settings::GetInt("males_index"), 5);
    PersistentData::SetPath(other.Path());
    EXPECT_EQ(Settings::GetInt("males_index"), 9);
    PersistentData::SetPath(dir_.Path());
}

}  // namespace
}  // namespace velmora
