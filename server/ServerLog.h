#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace velmora::server {

// The engine's log belongs to the game's one thread; the server logs from its worker
// threads through here, one line at a time.
namespace ServerLog {
void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);

// A refused request. A flood of them must not fill the disk: at most one line a
// second is written, saying how many more were refused since the last one.
void Refused(std::string_view text);
void Refused(std::string_view text, std::chrono::steady_clock::time_point now);
// Refusals counted since the process started.
uint64_t RefusedCount();

// Writes the log to `file` (besides nothing else) from now on; once it holds
// `maxBytes`, it becomes "<file>.1" (the older ones "<file>.2" and so on, `keep` in
// all) and a new one is begun. False when the file cannot be opened.
bool ToFile(const std::filesystem::path& file, uint64_t maxBytes, int keep);
// Back to the standard error stream.
void CloseFile();
}  // namespace ServerLog

}  // namespace velmora::server
