#pragma once

#include <filesystem>
#include <string_view>

namespace velmora {

// On a crash (a fatal signal) the program leaves "crash_report.txt" in a folder and,
// beside it, the text last handed in as the attachment (the level being played, as
// recorded so far), so that a bug report carries what led to it. Only
// async-signal-safe calls run in the handler: the files are opened and written from
// paths and bytes prepared beforehand.
class CrashReport {
  public:
    static constexpr std::string_view kReportFile = "crash_report.txt";
    static constexpr std::string_view kAttachmentFile = "crash_level.rec";

    // Installs the handlers; reports go to `folder`.
    static void Install(const std::filesystem::path& folder);
    static bool Installed();
    // The text written beside the report if the program crashes from now on.
    static void SetAttachment(std::string_view text);
};

}  // namespace velmora
