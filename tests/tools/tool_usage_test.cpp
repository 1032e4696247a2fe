// velmora-tool's own usage: asked for, it is the answer (standard output, exit 0);
// not asked for, it goes with the refusal.
#include <gtest/gtest.h>

#include "support/ToolRun.h"

namespace velmora {
namespace {

using test::RunTool;

TEST(ToolUsage, HelpPrintsEveryCommandAndSucceeds) {
    for (const char* help : {"--help", "-h", "help"}) {
        SCOPED_TRACE(help);
        test::ToolResult r = RunTool({help});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(r.err.empty()) << r.err;
        EXPECT_TRUE(r.out.starts_with("usage: velmora-tool COMMAND")) << r.out;
        for (const char* command : {"check-content", "layout", "simulate", "wheel", "prefs"})
            EXPECT_NE(r.out.find(std::string("\n  ") + command), std::string::npos) << command;
        // A "#" in the sentence breaks its line on the board; the usage says so.
        EXPECT_NE(r.out.find("\"#\""), std::string::npos) << r.out;
    }
}

TEST(ToolUsage, NoOrAnUnknownCommandIsRefusedWithTheUsage) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, std::vector<std::string>{"no-such-command"}}) {
        test::ToolResult r = RunTool(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_NE(r.err.find("usage: velmora-tool COMMAND"), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace velmora
