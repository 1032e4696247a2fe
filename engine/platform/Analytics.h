#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

enum class ProgressionStatus { Start, Complete, Fail };
std::string_view ProgressionStatusName(ProgressionStatus status);

// What the game reports to the analytics service: design events by name (with an
// optional value) and progression events of a level. A platform build sends them to
// its analytics SDK; the desktop keeps them as JSON lines in the persistent folder.
class IAnalytics {
  public:
    virtual ~IAnalytics() = default;
    virtual void DesignEvent(std::string_view name, std::optional<float> value) = 0;
    virtual void ProgressionEvent(ProgressionStatus status, std::string_view progression01,
                                  std::string_view progression02) = 0;
};

// One JSON object per line, appended to a file:
//   {"type":"progression","status":"start","progression01":"...","progression02":"..."}
// A line that cannot be written is dropped with a warning; analytics never stops a game.
class JsonLinesAnalytics final : public IAnalytics {
  public:
    explicit JsonLinesAnalytics(std::filesystem::path file) : file_(std::move(file)) {}
    void DesignEvent(std::string_view name, std::optional<float> value) override;
    void ProgressionEvent(ProgressionStatus status, std::string_view progression01,
                          std::string_view progression02) override;
    const std::filesystem::path& file() const { return file_; }

  private:
    void Append(const std::string& line);
    std::filesystem::path file_;
    bool warned_ = false;
};

// The run's analytics service. Until a platform installs its own, events go to
// "analytics.jsonl" in the persistent data folder.
class Analytics {
  public:
    static IAnalytics& Service();
    // Null puts the desktop default back.
    static void Install(std::unique_ptr<IAnalytics> service);
};

}  // namespace velmora
