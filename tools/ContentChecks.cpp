/*
 * Counts and prints content problems, and keeps the list of checks in the order they register.
 */
#include "tools/ContentChecks.h"

#include <ostream>

namespace velmora::tool {

void ContentReport::Problem(std::string_view file, std::string_view place,
                            std::string_view problem) {
    out_ << file;
    if (!place.empty())
        out_ << ": " << place;
    out_ << ": " << problem << "\n";
    ++problems_;
}

namespace {
// A local static, so a check registering from another file's static initialiser finds the list
// already built.
std::vector<ContentCheck>& Registry() {
    static std::vector<ContentCheck> checks;
    return checks;
}
}  // namespace

bool RegisterContentCheck(std::string name, std::function<void(ContentReport&)> run) {
    Registry().push_back({std::move(name), std::move(run)});
    return true;
}

const std::vector<ContentCheck>& ContentChecks() {
    return Registry();
}

}  // namespace velmora::tool
