#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

enum class LogLevel { Info, Warning, Error };

// The one log of the program. Three levels; Debug() lines are Info lines that only
// exist when debug logging is on (debug builds by default, or switched on by a tool).
// Sinks receive every line; the default sink writes to standard error.
class Log {
  public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Debug(std::string_view text);

    static bool DebugEnabled();
    static void SetDebugEnabled(bool on);

    // Returns an id for RemoveSink. While any sink is installed the standard-error
    // sink stays quiet unless SetEchoToStderr(true).
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
    static void SetEchoToStderr(bool on);
};

struct LogLine {
    LogLevel level;
    std::string text;
};

// Collects log lines while it lives; for tests and tools.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // A copy: the server's threads may still be adding lines.
    std::vector<LogLine> Lines() const;
    // Lines whose text contains `needle`.
    int Count(std::string_view needle) const;
    int Count(LogLevel level) const;
    bool Contains(std::string_view needle) const { return Count(needle) > 0; }
    void Clear();

  private:
    mutable std::mutex mutex_;
    std::vector<LogLine> lines_;
    int id_;
};

}  // namespace velmora
