// The desktop analytics stand-in: one JSON object per line, text kept intact.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/platform/Analytics.h"
#include "support/TestApp.h"

namespace velmora {
namespace {

std::vector<nlohmann::json> ReadLines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line));
    return lines;
}

TEST(JsonLinesAnalyticsTest, EventsAppendAsJsonLines) {
    test::TempDir dir;
    JsonLinesAnalytics analytics(dir.path() / "sub" / "analytics.jsonl");
    analytics.ProgressionEvent(ProgressionStatus::Start, "SINGLEPLAYER-1-0",
                               "pl-SINGLEPLAYER-ZOLW");
    analytics.DesignEvent("GTPR_shown", std::nullopt);
    analytics.DesignEvent("volume", 0.5f);
    analytics.ProgressionEvent(ProgressionStatus::Fail, "a\"b\nc", "\xff");
    auto lines = ReadLines(analytics.file());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["status"], "start");
    EXPECT_EQ(lines[0]["progression02"], "pl-SINGLEPLAYER-ZOLW");
    EXPECT_FALSE(lines[1].contains("value"));
    EXPECT_EQ(lines[2]["value"], 0.5);
    EXPECT_EQ(lines[3]["progression01"], "a\"b\nc")
        << "quotes and line breaks stay inside one line";
    EXPECT_EQ(lines[3]["status"], "fail");
}

TEST(JsonLinesAnalyticsTest, AnUnwritableFileDropsEventsWithOneWarning) {
    test::TempDir dir;
    std::ofstream(dir.path() / "file") << "x";
    JsonLinesAnalytics analytics(dir.path() / "file" / "analytics.jsonl");
    LogCapture log;
    analytics.DesignEvent("a", std::nullopt);
    analytics.DesignEvent("b", std::nullopt);
    EXPECT_EQ(log.Count("Analytics: cannot write"), 1);
}

}  // namespace
}  // namespace velmora
