// The desktop analytics stand-in: one JSON object per line, text kept intact.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/platform/Analytics.h"
#include "support/TestApp.h"

namespace velmora {
namespace {

// The parser throws on a broken or half-written line, so reading the file also checks that every
// line is a complete JSON object.
std::vector<nlohmann::json> ReadLines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line));
    return lines;
}

TEST(JsonLinesAnalyticsTest, EventsAppendAsJsonLines) {
    test::TempDir dir;
    // The "sub" folder does not exist yet and has to be made by the writer.
    JsonLinesAnalytics analytics(dir.path() / "sub" / "analytics.jsonl");
    analytics.ProgressionEvent(ProgressionStatus::Start, "SINGLEPLAYER-1-0",
                               "pl-SINGLEPLAYER-ZOLW");
    analytics.DesignEvent("GTPR_shown", std::nullopt);
    analytics.DesignEvent("volume", 0.5f);
    // "\xff" is not valid UTF-8. The event must still be written as a line that parses.
    analytics.ProgressionEvent(ProgressionStatus::Fail, "a\"b\nc", "\xff");
    // Read while the writer is still alive, so finished events may not wait in a buffer.
    auto lines = ReadLines(analytics.file());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["status"], "start");
    EXPECT_EQ(lines[0]["progression02"], "pl-SINGLEPLAYER-ZOLW");
    // An event without a value leaves the key out and does not write null.
    EXPECT_FALSE(lines[1].contains("value"));
    EXPECT_EQ(lines[2]["value"], 0.5);
    EXPECT_EQ(lines[3]["progression01"], "a\"b\nc")
        << "quotes and line breaks stay inside one line";
    EXPECT_EQ(lines[3]["status"], "fail");
}

// The start event names the level's sentence: nothing of a level is in the file
// before the level has ended.
TEST(JsonLinesAnalyticsTest, ALevelsEventsReachTheFileWhenItEnds) {
    test::TempDir dir;
    const auto file = dir.path() / "analytics.jsonl";
    {
        // The inner scope ends the writer's life before the last check, which depends on its
        // destructor.
        JsonLinesAnalytics analytics(file);
        analytics.DesignEvent("menu_opened", std::nullopt);
        EXPECT_EQ(ReadLines(file).size(), 1u) << "outside a level, at once";
        analytics.ProgressionEvent(ProgressionStatus::Start, "SINGLEPLAYER-1-0",
                                   "en-SINGLEPLAYER-GOOD MORNING");
        analytics.DesignEvent("hint_used", 1.f);
        EXPECT_EQ(ReadLines(file).size(), 1u) << "the sentence must not be readable yet";
        analytics.ProgressionEvent(ProgressionStatus::Complete, "SINGLEPLAYER-1-0", "");
        auto lines = ReadLines(file);
        // The end event releases what was held, in the order it came: one line from before, then
        // start, hint and complete.
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[1]["progression02"], "en-SINGLEPLAYER-GOOD MORNING");
        EXPECT_EQ(lines[2]["name"], "hint_used");
        EXPECT_EQ(lines[3]["status"], "complete");

        // A level started again without an end: the open one is written then.
        analytics.ProgressionEvent(ProgressionStatus::Start, "SINGLEPLAYER-1-1", "en-A");
        analytics.ProgressionEvent(ProgressionStatus::Start, "SINGLEPLAYER-1-1", "en-A");
        // The second start writes out the first, 4 + 1 = 5, and is itself held until the writer is
        // destroyed, which makes 6.
        EXPECT_EQ(ReadLines(file).size(), 5u);
    }
    EXPECT_EQ(ReadLines(file).size(), 6u) << "and what is held when the program ends";
}

TEST(JsonLinesAnalyticsTest, AnUnwritableFileDropsEventsWithOneWarning) {
    test::TempDir dir;
    // A plain file stands where the writer needs a folder, so the path below it cannot be created
    // or opened.
    std::ofstream(dir.path() / "file") << "x";
    JsonLinesAnalytics analytics(dir.path() / "file" / "analytics.jsonl");
    LogCapture log;
    analytics.DesignEvent("a", std::nullopt);
    analytics.DesignEvent("b", std::nullopt);
    // Two events are lost but one warning is logged, so a bad path does not flood the log.
    EXPECT_EQ(log.Count("Analytics: cannot write"), 1);
}

}  // namespace
}  // namespace velmora
