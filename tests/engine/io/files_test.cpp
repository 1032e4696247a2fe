/*
 * Exercises whole-file reads and atomic writes, then the choice of the persistent data folder,
 * against real files in scratch folders. The write tests look at the target and at its temporary
 * neighbour, so both the content and the clean-up are checked. The folder tests change
 * process-wide state (the data path and two environment variables), so they save it first and put
 * it back before their scratch folder is removed.
 */
#include "engine/io/Files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "engine/core/Log.h"
#include "engine/io/io_test_dir.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::ScratchDir;

TEST(Files, WriteAtomicReplacesAndLeavesNoTemporary) {
    ScratchDir dir;
    auto file = dir / "a" / "b" / "userPreferences.dat";
    ASSERT_TRUE(Files::WriteAtomic(file, "first"));
    // The explicit length 7 keeps the zero byte and what follows it; a plain literal would be cut
    // to "se". It shows that content is handled by size, not as a C string.
    ASSERT_TRUE(Files::WriteAtomic(file, std::string("se\0cond", 7)));
    EXPECT_EQ(Files::ReadAll(file), std::string("se\0cond", 7));
    EXPECT_TRUE(Files::Exists(file));
    EXPECT_FALSE(Files::Exists(Files::TemporaryFor(file)));
    ASSERT_TRUE(Files::WriteAtomic(file, ""));
    EXPECT_EQ(Files::ReadAll(file), "");
}

TEST(Files, ReadAllOfMissingOrFolderIsNullopt) {
    ScratchDir dir;
    // A missing file gives nullopt, while the empty file in the test above gives an empty string,
    // so callers can tell the two apart.
    EXPECT_EQ(Files::ReadAll(dir / "missing"), std::nullopt);
    EXPECT_EQ(Files::ReadAll(dir.Path()), std::nullopt);
    EXPECT_FALSE(Files::Exists(dir / "missing"));
}

// Each case breaks the write a different way; the old file must survive whole.
TEST(Files, FailedWriteKeepsOldFileAndLogsError) {
    struct Case {
        const char* name;
        std::function<fs::path(const ScratchDir&)> setUp;  // returns the target
        bool needsNonRoot;
    };
    const Case cases[] = {
        {"target is a folder",
         [](const ScratchDir& d) {
             // A file cannot be renamed over a folder, so the final step of the write has to fail
             // here.
             fs::create_directories(d / "target" / "inside");
             return d / "target";
         },
         false},
        {"temporary name taken by a folder",
         [](const ScratchDir& d) {
             fs::create_directory(Files::TemporaryFor(d / "target"));
             return d / "target";
         },
         false},
        {"parent is a file", [](const ScratchDir& d) { return d / "old" / "child"; }, false},
        {"folder is read-only",
         [](const ScratchDir& d) {
             // The target already exists, but creating a temporary beside it needs write
             // permission on the folder. ScratchDir gives the permission back when it cleans up.
             fs::permissions(d.Path(), fs::perms::owner_read | fs::perms::owner_exec);
             return d / "old";
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsNonRoot && ::geteuid() == 0)
            continue;  // root writes anyway
        ScratchDir dir;
        ASSERT_TRUE(Files::WriteAtomic(dir / "old", "old content"));
        fs::path target = c.setUp(dir);
        // Capture starts after the set-up, so the single error counted below can come only from
        // the failing write.
        LogCapture log;
        EXPECT_FALSE(Files::WriteAtomic(target, "new content"));
        EXPECT_EQ(log.Count(LogLevel::Error), 1);
        EXPECT_EQ(Files::ReadAll(dir / "old"), "old content");
        // The second case puts a folder at the temporary name on purpose, so this asks for a
        // regular file rather than for mere existence.
        EXPECT_FALSE(fs::is_regular_file(Files::TemporaryFor(target)));  // no leftover
    }
}

TEST(PersistentData, SetPathCreatesFolderOnUse) {
    ScratchDir dir;
    auto old = PersistentData::Path();
    PersistentData::SetPath(dir / "player2");
    EXPECT_EQ(PersistentData::Path(), dir / "player2");
    // Path() has already been called by now, so the folder may be created either by SetPath or on
    // first use.
    EXPECT_TRUE(fs::is_directory(dir / "player2"));
    PersistentData::SetPath(old);
}

TEST(PersistentData, DefaultFollowsXdgThenHome) {
    ScratchDir dir;
    auto old = PersistentData::Path();
    std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    const char* oldXdgRaw = std::getenv("XDG_DATA_HOME");
    std::optional<std::string> oldXdg =
        oldXdgRaw ? std::optional<std::string>(oldXdgRaw) : std::nullopt;

    ::setenv("HOME", (dir / "home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
    // An empty path selects the default folder. The call is repeated after each change of the
    // variables, so the default is worked out from their new values.
    PersistentData::SetPath({});
    EXPECT_EQ(PersistentData::Path(), dir / "xdg" / "velmora");
    EXPECT_TRUE(fs::is_directory(dir / "xdg" / "velmora"));

    for (const char* ignored : {"", "relative/dir"}) {
        ::setenv("XDG_DATA_HOME", ignored, 1);
        PersistentData::SetPath({});
        EXPECT_EQ(PersistentData::Path(), dir / "home" / ".local" / "share" / "velmora") << ignored;
    }

    ::setenv("HOME", oldHome.c_str(), 1);
    if (oldXdg)
        ::setenv("XDG_DATA_HOME", oldXdg->c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    PersistentData::SetPath(old);
}

}  // namespace
}  // namespace velmora
