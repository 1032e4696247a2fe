#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::tool {

// Collects the problems check-content prints, one line each.
class ContentReport {
  public:
    explicit ContentReport(std::ostream& out) : out_(out) {}
    void Problem(std::string_view file, std::string_view place, std::string_view problem);
    int problems() const { return problems_; }

  private:
    std::ostream& out_;
    int problems_ = 0;
};

// A subsystem's check of its shipped resources. Each registers itself from its own
// source file (wheels, strings, ...), so check-content grows with the content.
struct ContentCheck {
    std::string name;
    std::function<void(ContentReport&)> run;
};
bool RegisterContentCheck(std::string name, std::function<void(ContentReport&)> run);
const std::vector<ContentCheck>& ContentChecks();

}  // namespace velmora::tool
