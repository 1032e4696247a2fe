/*
 * Turns resource names into files below one root folder and reads them. A name first has to pass
 * CheckName; then the candidate extensions are tried in order and the first regular file wins.
 * Text and Exists share Resolve's fixed extensions, while FindFile takes its list from the caller.
 * The root is one static shared by all lookups, so SetRoot affects every later one.
 */
#include "engine/io/Resources.h"

#include <array>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/io/Files.h"

namespace velmora {
namespace fs = std::filesystem;

namespace {

fs::path& RootPath() {
    static fs::path root = VELMORA_RESOURCES_DIR;
    return root;
}

// Resource names can come from data files, so a name may only reach below the root.
bool SafeName(std::string_view name) {
    if (name.empty() || name.find('\0') != std::string_view::npos)
        return false;
    if (name.front() == '/' || name.front() == '\\')
        return false;
    // Each part between separators is checked on its own: "worlds/../x" is refused for its middle
    // part, while "a..b" passes. After a trailing separator, start equals the size; substr still
    // accepts that and gives an empty last part.
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = name.size();
        if (name.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

bool CheckName(std::string_view name) {
    if (SafeName(name))
        return true;
    Log::Warning("Resource name refused: " + std::string(name));
    return false;
}

// A folder with a matching name does not count, and a file system error reads as false instead of
// throwing.
bool IsFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

std::optional<fs::path> Resolve(std::string_view name) {
    for (std::string_view ext : {"", ".txt", ".ini"}) {
        fs::path p = RootPath() / (std::string(name) + std::string(ext));
        if (IsFile(p))
            return p;
    }
    return std::nullopt;
}

}  // namespace

void Resources::SetRoot(fs::path root) {
    RootPath() = std::move(root);
}

const fs::path& Resources::Root() {
    return RootPath();
}

std::optional<std::string> Resources::Text(std::string_view name) {
    if (!CheckName(name))
        return std::nullopt;
    std::optional<std::string> text;
    if (auto file = Resolve(name))
        text = Files::ReadAll(*file);
    if (!text)
        Log::Warning("Resource not found: " + std::string(name));
    return text;
}

bool Resources::Exists(std::string_view name) {
    return CheckName(name) && Resolve(name);
}

std::optional<fs::path> Resources::FindFile(std::string_view name,
                                            std::initializer_list<std::string_view> extensions) {
    if (!CheckName(name))
        return std::nullopt;
    for (std::string_view ext : extensions) {
        fs::path p = RootPath() / (std::string(name) + std::string(ext));
        if (IsFile(p))
            return p;
    }
    return std::nullopt;
}

}  // namespace velmora
