// A program that crashes leaves its report and the attachment handed in last in the
// folder it was given; the signal still ends it as before.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "engine/io/Files.h"
#include "engine/platform/CrashReport.h"
#include "support/TestApp.h"

namespace velmora {
namespace {

TEST(CrashReport, AFatalSignalLeavesTheReportAndTheLastAttachment) {
    test::TempDir dir;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CrashReport::Install(dir.path());
        CrashReport::SetAttachment("first\n");
        CrashReport::SetAttachment("the level so far\n");
        ::raise(SIGSEGV);
        ::_exit(0);  // not reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the crash still ends the program";
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    const auto report = Files::ReadAll(dir.path() / CrashReport::kReportFile);
    ASSERT_TRUE(report);
    EXPECT_NE(report->find("SIGSEGV"), std::string::npos) << *report;
    EXPECT_EQ(Files::ReadAll(dir.path() / CrashReport::kAttachmentFile).value_or(""),
              "the level so far\n");
}

}  // namespace
}  // namespace velmora
