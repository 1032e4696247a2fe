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
// A level's start event names its sentence, and the file is on the player's own disk:
// from a start until that level completes or fails, events are held back and then
// written together, so the answer is never there to read while the level is played.
// Held events are written when a new level starts without an end, and when the
// object goes. A line that cannot be written is dropped with a warning; analytics
// never stops a game.
class JsonLinesAnalytics final : public IAnalytics {
  public:
    explicit JsonLinesAnalytics(std::filesystem::path file) : file_(std::move(file)) {}
    ~JsonLinesAnalytics() override;
    JsonLinesAnalytics(const JsonLinesAnalytics&) = delete;
    JsonLinesAnalytics& operator=(const JsonLinesAnalytics&) = delete;
    void DesignEvent(std::string_view name, std::optional<float> value) override;
    void ProgressionEvent(ProgressionStatus status, std::string_view progression01,
                          std::string_view progression02) override;
    const std::filesystem::path& file() const { return file_; }

  private:
    void Emit(std::string line);
    void WriteHeld();
    void Append(const std::string& lines);
    std::filesystem::path file_;
    bool levelOpen_ = false;
    std::string held_;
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
