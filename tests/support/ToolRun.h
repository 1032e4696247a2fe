#pragma once
// Runs velmora-tool in-process and keeps what it printed, for the tool tests.
#include <sstream>
#include <string>
#include <vector>

#include "tools/Command.h"

namespace velmora::test {

struct ToolResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline ToolResult RunTool(const std::vector<std::string>& argv) {
    std::ostringstream out;
    std::ostringstream err;
    ToolResult r;
    r.exitCode = tool::RunTool(argv, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

}  // namespace velmora::test
