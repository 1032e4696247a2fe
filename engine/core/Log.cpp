/*
 * Passes each log line to the installed sinks, and to standard error when there are none or echo
 * is on. The Log functions share one LogState and send their lines through Emit, which calls the
 * sinks on the logging thread. LogCapture is such a sink: it registers itself when built, stores
 * lines under its own mutex and unregisters when destroyed.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace velmora {
namespace {

// The game logs from one thread; the server from many (through ServerLog) while a test
// adds and removes sinks, so the sinks are guarded.
struct LogState {
    std::mutex mutex;
    std::map<int, Log::Sink> sinks;
    int nextId = 1;
    bool echo = false;
#ifdef NDEBUG
    bool debug = false;
#else
    bool debug = true;
#endif
};

LogState& State() {
    // Built on first use, so logging also works while other static objects are still being
    // initialised.
    static LogState state;
    return state;
}

void Emit(LogLevel level, std::string_view text) {
    LogState& s = State();
    std::map<int, Log::Sink> sinks;
    bool echo;
    {
        std::lock_guard lock(s.mutex);
        // Copy: a sink may remove itself while we iterate.
        sinks = s.sinks;
        echo = s.echo;
    }
    if (sinks.empty() || echo) {
        const char* tag = level == LogLevel::Error ? "E" : level == LogLevel::Warning ? "W" : "I";
        // The length is passed because a string_view need not end in a null character.
        std::fprintf(stderr, "[%s] %.*s\n", tag, static_cast<int>(text.size()), text.data());
    }
    // Called with the mutex released, so a sink can log or call AddSink and RemoveSink without
    // deadlock. The map is ordered by id, so sinks run in the order they were added.
    for (auto& [id, sink] : sinks)
        sink(level, text);
}

}  // namespace

void Log::Info(std::string_view text) {
    Emit(LogLevel::Info, text);
}
void Log::Warning(std::string_view text) {
    Emit(LogLevel::Warning, text);
}
void Log::Error(std::string_view text) {
    Emit(LogLevel::Error, text);
}
void Log::Debug(std::string_view text) {
    if (State().debug)
        Emit(LogLevel::Info, text);
}
bool Log::DebugEnabled() {
    return State().debug;
}
void Log::SetDebugEnabled(bool on) {
    State().debug = on;
}

int Log::AddSink(Sink sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    int id = s.nextId++;
    s.sinks.emplace(id, std::move(sink));
    return id;
}
void Log::RemoveSink(int id) {
    std::lock_guard lock(State().mutex);
    State().sinks.erase(id);
}
void Log::SetEchoToStderr(bool on) {
    std::lock_guard lock(State().mutex);
    State().echo = on;
}

LogCapture::LogCapture() {
    id_ = Log::AddSink([this](LogLevel level, std::string_view text) {
        // Emit holds no lock while it calls sinks, so several threads can arrive here at once.
        std::lock_guard lock(mutex_);
        lines_.push_back({level, std::string(text)});
    });
}
LogCapture::~LogCapture() {
    // The sink captured `this`, so it is taken out before the members are destroyed.
    Log::RemoveSink(id_);
}

std::vector<LogLine> LogCapture::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}
void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

int LogCapture::Count(std::string_view needle) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& l : lines_)
        if (l.text.find(needle) != std::string::npos)
            ++n;
    return n;
}
int LogCapture::Count(LogLevel level) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& l : lines_)
        if (l.level == level)
            ++n;
    return n;
}

}  // namespace velmora
