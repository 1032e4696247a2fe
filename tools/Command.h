#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::tool {

// Exit codes shared by every subcommand.
constexpr int kOk = 0;
constexpr int kProblems = 1;  // the command ran and found problems (check-content)
constexpr int kUsage = 2;     // bad arguments or unreadable input

struct CommandContext {
    std::vector<std::string> args;  // the arguments after the subcommand's name
    std::ostream& out;
    std::ostream& err;
};

using CommandFn = std::function<int(CommandContext&)>;

// Subcommands register themselves from their own source file:
//   static const bool registered = RegisterCommand("sha1", "sha1 TEXT", RunSha1);
bool RegisterCommand(std::string name, std::string usage, CommandFn fn);

// Runs `velmora-tool ARGS...` in-process; what main() and the tests call.
int RunTool(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err);

}  // namespace velmora::tool
