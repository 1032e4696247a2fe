/*
 * Maps subcommand names to their usage and function, and runs the one named by the first argument.
 * RegisterCommand fills the map, typically from static initialisers, so it must have run before
 * RunTool looks a name up.
 */
#include "tools/Command.h"

#include <map>
#include <ostream>

namespace velmora::tool {
namespace {

struct Entry {
    std::string usage;
    CommandFn fn;
};

// Being a local static, the map is built on first use, whatever order the source files initialise
// in. It sorts by name, and so does the usage.
std::map<std::string, Entry>& Registry() {
    static std::map<std::string, Entry> registry;
    return registry;
}

void PrintUsage(std::ostream& to) {
    to << "usage: velmora-tool COMMAND [ARGS...]\ncommands:\n";
    for (const auto& [name, entry] : Registry())
        to << "  " << entry.usage << "\n";
}

}  // namespace

bool RegisterCommand(std::string name, std::string usage, CommandFn fn) {
    Registry()[std::move(name)] = Entry{std::move(usage), std::move(fn)};
    return true;
}

int RunTool(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
    if (argv.empty()) {
        PrintUsage(err);
        return kUsage;
    }
    if (argv[0] == "--help" || argv[0] == "-h" || argv[0] == "help") {
        PrintUsage(out);
        return kOk;
    }
    auto it = Registry().find(argv[0]);
    if (it == Registry().end()) {
        err << "velmora-tool: unknown command '" << argv[0] << "'\n";
        PrintUsage(err);
        return kUsage;
    }
    CommandContext ctx{std::vector<std::string>(argv.begin() + 1, argv.end()), out, err};
    try {
        return it->second.fn(ctx);
    } catch (const std::exception& e) {
        // A command may report bad input by throwing; it ends as code 2.
        err << "velmora-tool " << argv[0] << ": " << e.what() << "\n";
        return kUsage;
    }
}

}  // namespace velmora::tool
