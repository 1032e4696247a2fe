#include "engine/platform/CrashReport.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

namespace velmora {
namespace {

// Two buffers taken in turns: the handler reads the one published last while the
// other is being filled.
struct Buffer {
    std::string bytes;
};
Buffer gBuffers[2];
std::atomic<const Buffer*> gPublished{nullptr};
int gNext = 0;

char gReportPath[4096];
char gAttachmentPath[4096];
bool gInstalled = false;

void WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0)
            return;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

void WriteString(int fd, const char* text) {
    WriteAll(fd, text, std::strlen(text));
}

void OnFatalSignal(int signal) {
    const int report = ::open(gReportPath, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (report >= 0) {
        WriteString(report, "velmora ended on a fatal signal: ");
        const char* name = signal == SIGSEGV   ? "SIGSEGV"
                           : signal == SIGABRT ? "SIGABRT"
                           : signal == SIGFPE  ? "SIGFPE"
                           : signal == SIGILL  ? "SIGILL"
                           : signal == SIGBUS  ? "SIGBUS"
                                               : "another";
        WriteString(report, name);
        WriteString(report, "\nThe level being played is in crash_level.rec beside this file.\n");
        ::close(report);
    }
    if (const Buffer* b = gPublished.load(std::memory_order_acquire)) {
        const int file = ::open(gAttachmentPath, O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (file >= 0) {
            WriteAll(file, b->bytes.data(), b->bytes.size());
            ::close(file);
        }
    }
    // The usual end of the signal, with its exit status and core.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void CopyPath(char* to, const std::filesystem::path& path) {
    const std::string s = path.string();
    const std::size_t n = std::min(s.size(), sizeof gReportPath - 1);
    std::memcpy(to, s.data(), n);
    to[n] = '\0';
}

}  // namespace

void CrashReport::Install(const std::filesystem::path& folder) {
    CopyPath(gReportPath, folder / kReportFile);
    CopyPath(gAttachmentPath, folder / kAttachmentFile);
    for (int s : {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS})
        ::signal(s, OnFatalSignal);
    gInstalled = true;
}

bool CrashReport::Installed() {
    return gInstalled;
}

void CrashReport::SetAttachment(std::string_view text) {
    if (!gInstalled)
        return;
    // The buffer published last is the other one: a crash while this one is filled
    // still writes the text before.
    Buffer& b = gBuffers[gNext];
    b.bytes.assign(text);
    gPublished.store(&b, std::memory_order_release);
    gNext = 1 - gNext;
}

}  // namespace velmora
