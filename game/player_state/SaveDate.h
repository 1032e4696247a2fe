#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/LocalClock.h"

namespace velmora {

// Same day and time `years` earlier or later; 29 February falls back to the 28th.
LocalDateTime AddYears(const LocalDateTime& t, int years);

// The record's save date as text: "MM/dd/yyyy HH:mm:ss". One fixed pattern with a
// four-digit year, so two dates compare the same whatever the device's language.
std::string FormatSaveDate(const LocalDateTime& t);

// Reads our own pattern and the general patterns an earlier build may have stored:
// "M/d/yyyy h:mm:ss AM|PM", "d.M.yyyy H:mm:ss", "yyyy-MM-dd HH:mm:ss" (seconds
// optional). None for anything else or an impossible date.
std::optional<LocalDateTime> ParseSaveDate(std::string_view text);

}  // namespace velmora
