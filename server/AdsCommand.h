#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace velmora::server {

// "velmora-server ads add|list|remove|report|import ..." (the words after "ads"): the
// campaigns and reports of the house-ad service. Returns the exit status.
int RunAdsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace velmora::server
