#include "engine/core/Log.h"

#include <cstdio>
#include <map>

namespace velmora {
namespace {

struct LogState {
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
    static LogState state;
    return state;
}

void Emit(LogLevel level, std::string_view text) {
    LogState& s = State();
    if (s.sinks.empty() || s.echo) {
        const char* tag = level == LogLevel::Error ? "E" : level == LogLevel::Warning ? "W" : "I";
        std::fprintf(stderr, "[%s] %.*s\n", tag, static_cast<int>(text.size()), text.data());
    }
    // Copy: a sink may remove itself while we iterate.
    auto sinks = s.sinks;
    for (auto& [id, sink] : sinks) sink(level, text);
}

}  // namespace

void Log::Info(std::string_view text) { Emit(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Emit(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Emit(LogLevel::Error, text); }
void Log::Debug(std::string_view text) {
    if (State().debug) Emit(LogLevel::Info, text);
}
bool Log::DebugEnabled() { return State().debug; }
void Log::SetDebugEnabled(bool on) { State().debug = on; }

int Log::AddSink(Sink sink) {
    LogState& s = State();
    int id = s.nextId++;
    s.sinks.emplace(id, std::move(sink));
    return id;
}
void Log::RemoveSink(int id) { State().sinks.erase(id); }
void Log::SetEchoToStderr(bool on) { State().echo = on; }

LogCapture::LogCapture() {
    id_ = Log::AddSink([this](LogLevel level, std::string_view text) {
        lines_.push_back({level, std::string(text)});
    });
}
LogCapture::~LogCapture() { Log::RemoveSink(id_); }

int LogCapture::Count(std::string_view needle) const {
    int n = 0;
    for (const auto& l : lines_)
        if (l.text.find(needle) != std::string::npos) ++n;
    return n;
}
int LogCapture::Count(LogLevel level) const {
    int n = 0;
    for (const auto& l : lines_)
        if (l.level == level) ++n;
    return n;
}

}  // namespace velmora
