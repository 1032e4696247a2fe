/*
 * Turns game events into JSON lines and appends them to a file, with a hold in between. Both event
 * methods build an object and pass its text to Emit, which appends it at once or, while levelOpen_
 * is set, collects it in held_. A Start opens the hold; Complete, Fail, another Start and the
 * destructor release it through WriteHeld. Service() creates this file-backed service on first use
 * unless another was installed.
 */
#include "engine/platform/Analytics.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/io/Files.h"

namespace velmora {

std::string_view ProgressionStatusName(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Start:
            return "start";
        case ProgressionStatus::Complete:
            return "complete";
        case ProgressionStatus::Fail:
            return "fail";
    }
    return "unknown";
}

void JsonLinesAnalytics::DesignEvent(std::string_view name, std::optional<float> value) {
    nlohmann::json j{{"type", "design"}, {"name", name}};
    if (value)
        j["value"] = *value;
    // The replace handler puts a replacement character where the text is not valid UTF-8; the
    // default handler would throw here.
    Emit(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

JsonLinesAnalytics::~JsonLinesAnalytics() {
    WriteHeld();
}

void JsonLinesAnalytics::ProgressionEvent(ProgressionStatus status, std::string_view progression01,
                                          std::string_view progression02) {
    nlohmann::json j{{"type", "progression"},
                     {"status", ProgressionStatusName(status)},
                     {"progression01", progression01},
                     {"progression02", progression02}};
    // The order matters: WriteHeld clears levelOpen_, so the flag is set after it and before Emit,
    // which holds the start line too. An end line is emitted before the release, so it leaves in
    // the same write as its start.
    if (status == ProgressionStatus::Start) {
        WriteHeld();  // a level left without an end
        levelOpen_ = true;
    }
    Emit(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    if (status != ProgressionStatus::Start)
        WriteHeld();
}

void JsonLinesAnalytics::Emit(std::string line) {
    line += '\n';
    if (levelOpen_)
        held_ += line;
    else
        Append(line);
}

void JsonLinesAnalytics::WriteHeld() {
    levelOpen_ = false;
    if (held_.empty())
        return;
    Append(held_);
    held_.clear();
}

void JsonLinesAnalytics::Append(const std::string& lines) {
    std::error_code ec;
    std::filesystem::create_directories(file_.parent_path(), ec);
    std::ofstream out(file_, std::ios::app | std::ios::binary);
    out << lines;
    out.flush();
    if (!out && !warned_) {
        warned_ = true;
        Log::Warning("Analytics: cannot write " + file_.string());
    }
}

namespace {
std::unique_ptr<IAnalytics>& Installed() {
    static std::unique_ptr<IAnalytics> service;
    return service;
}
}  // namespace

IAnalytics& Analytics::Service() {
    auto& service = Installed();
    if (!service)
        service = std::make_unique<JsonLinesAnalytics>(PersistentData::Path() / "analytics.jsonl");
    return *service;
}

// Replacing a service destroys the old one, so references taken from Service() earlier must not be
// kept across this call.
void Analytics::Install(std::unique_ptr<IAnalytics> service) {
    Installed() = std::move(service);
}

}  // namespace velmora
