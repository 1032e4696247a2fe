#include "server/ServerLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "support/TestApp.h"

namespace velmora::server {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// A flood of refusals writes a line a second, each saying how many it stands for.
TEST(ServerLog, RefusalsAreCountedAndWrittenAtMostOnceASecond) {
    LogCapture log;
    const auto t = std::chrono::steady_clock::now() + std::chrono::hours(1);
    const uint64_t before = ServerLog::RefusedCount();
    for (int i = 0; i < 10000; ++i)
        ServerLog::Refused("refused " + std::to_string(i), t + milliseconds(i / 10));
    ServerLog::Refused("a second on", t + milliseconds(1000));
    ServerLog::Refused("half a second more", t + milliseconds(1500));
    ServerLog::Refused("two seconds on", t + milliseconds(2000));
    EXPECT_EQ(ServerLog::RefusedCount() - before, 10003u);
    auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "refused 0");
    EXPECT_EQ(lines[1].text, "a second on (and 9999 more refused since the last line)");
    EXPECT_EQ(lines[2].text, "two seconds on (and 1 more refused since the last line)");
}

// The log file never grows past its size; the older ones are kept as ".1", ".2", ...
TEST(ServerLog, TheLogFileRotatesAtItsSize) {
    velmora::test::TempDir dir;
    const fs::path file = dir.path() / "server.log";
    ASSERT_TRUE(ServerLog::ToFile(file, 4096, 3));
    const std::string line(100, 'x');
    for (int i = 0; i < 1000; ++i)
        ServerLog::Info(line + std::to_string(i));
    ServerLog::CloseFile();
    for (const char* name : {"server.log", "server.log.1", "server.log.2", "server.log.3"}) {
        ASSERT_TRUE(fs::exists(dir.path() / name)) << name;
        EXPECT_LE(fs::file_size(dir.path() / name), 4096u + 120u) << name;
    }
    EXPECT_FALSE(fs::exists(dir.path() / "server.log.4"));
    // The newest lines are in the current file.
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(line + "999"), std::string::npos);
    // Closed: nothing more goes there.
    ServerLog::Info("after closing");
    std::ifstream again(file);
    std::string after((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
    EXPECT_EQ(after.find("after closing"), std::string::npos);
}

}  // namespace
}  // namespace velmora::server
