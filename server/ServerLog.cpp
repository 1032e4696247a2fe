/*
 * Passes log lines from many threads to the engine's log one at a time, under one mutex, and can
 * add a sink that writes them to a rotating file. ToFile and CloseFile take the same mutex, so the
 * file's state does not change in the middle of a line. Refusals are counted atomically and
 * thinned out under a mutex of their own before they reach Warning.
 */
#include "server/ServerLog.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

#include "engine/core/Log.h"

namespace velmora::server {

namespace {

std::mutex& LogMutex() {
    static std::mutex mutex;
    return mutex;
}

struct RefusalState {
    std::mutex mutex;
    std::chrono::steady_clock::time_point lastLine{};
    // Lets the first refusal through whatever the clock reads, as the zero `lastLine` may lie less
    // than a second back.
    bool any = false;
    uint64_t unsaid = 0;  // refused since the last line
};
RefusalState& Refusals() {
    static RefusalState state;
    return state;
}
std::atomic<uint64_t> refusedCount{0};

// The log file with its rotation; a sink of the engine's log while open.
struct LogFile {
    std::filesystem::path path;
    std::FILE* file = nullptr;
    uint64_t size = 0;
    uint64_t maxBytes = 0;
    int keep = 1;
    int sink = 0;

    // Needs an open file and LogMutex held.
    void Rotate() {
        std::fclose(file);
        file = nullptr;
        std::error_code ec;
        auto numbered = [&](int n) {
            return std::filesystem::path(path.string() + "." + std::to_string(n));
        };
        // Works from the oldest down so that no rename overwrites a file still needed. With keep =
        // 3: ".3" is removed, ".2" becomes ".3", ".1" becomes ".2", the live file ".1". Missing
        // files only set `ec`.
        std::filesystem::remove(numbered(keep), ec);
        for (int n = keep - 1; n >= 1; --n)
            std::filesystem::rename(numbered(n), numbered(n + 1), ec);
        std::filesystem::rename(path, numbered(1), ec);
        file = std::fopen(path.c_str(), "a");
        size = 0;
    }
    void Write(LogLevel level, std::string_view text) {
        if (!file)
            return;
        const char* tag = level == LogLevel::Error ? "E" : level == LogLevel::Warning ? "W" : "I";
        // The precision is needed because a string_view need not end in a null byte.
        int n = std::fprintf(file, "[%s] %.*s\n", tag, static_cast<int>(text.size()), text.data());
        std::fflush(file);
        if (n > 0)
            size += static_cast<uint64_t>(n);
        if (size >= maxBytes)
            Rotate();
    }
};
LogFile& TheFile() {
    static LogFile file;
    return file;
}

}  // namespace

void ServerLog::Info(std::string_view text) {
    std::lock_guard lock(LogMutex());
    Log::Info(text);
}
void ServerLog::Warning(std::string_view text) {
    std::lock_guard lock(LogMutex());
    Log::Warning(text);
}
void ServerLog::Error(std::string_view text) {
    std::lock_guard lock(LogMutex());
    Log::Error(text);
}

void ServerLog::Refused(std::string_view text) {
    Refused(text, std::chrono::steady_clock::now());
}

// Refusals at 0.0, 0.2, 0.5 and 1.1 seconds write two lines, the second adding "2 more".
void ServerLog::Refused(std::string_view text, std::chrono::steady_clock::time_point now) {
    refusedCount.fetch_add(1, std::memory_order_relaxed);
    uint64_t unsaid = 0;
    {
        RefusalState& s = Refusals();
        std::lock_guard lock(s.mutex);
        if (s.any && now - s.lastLine < std::chrono::seconds(1)) {
            ++s.unsaid;
            return;
        }
        s.any = true;
        s.lastLine = now;
        unsaid = s.unsaid;
        s.unsaid = 0;
    }
    // Written after the lock is released, so slow output does not hold up other refusals.
    std::string line(text);
    if (unsaid > 0)
        line += " (and " + std::to_string(unsaid) + " more refused since the last line)";
    Warning(line);
}

uint64_t ServerLog::RefusedCount() {
    return refusedCount.load(std::memory_order_relaxed);
}

bool ServerLog::ToFile(const std::filesystem::path& path, uint64_t maxBytes, int keep) {
    // Must precede the lock: CloseFile takes the same non-recursive mutex.
    CloseFile();
    std::lock_guard lock(LogMutex());
    LogFile& f = TheFile();
    f.file = std::fopen(path.c_str(), "a");
    if (!f.file)
        return false;
    f.path = path;
    std::error_code ec;
    // Appending keeps old content, so it counts towards the limit.
    f.size = std::filesystem::file_size(path, ec);
    f.maxBytes = std::max<uint64_t>(1024, maxBytes);
    f.keep = std::max(1, keep);
    // Under LogMutex, as every line the server writes is.
    f.sink =
        Log::AddSink([](LogLevel level, std::string_view text) { TheFile().Write(level, text); });
    return true;
}

void ServerLog::CloseFile() {
    std::lock_guard lock(LogMutex());
    LogFile& f = TheFile();
    if (!f.file)
        return;
    Log::RemoveSink(f.sink);
    std::fclose(f.file);
    f.file = nullptr;
}

}  // namespace velmora::server
