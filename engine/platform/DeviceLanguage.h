#pragma once

#include <optional>
#include <string>

namespace velmora {

// The two-letter lower-case ISO 639-1 code of the user's language ("pl"), or ""
// when the system names none (the "C" locale, nothing set).
std::string DeviceLanguageCode();

// Replaces what the system says (tests, the desktop launcher); nullopt goes back
// to the system. The override is read like a locale name, so "pl_PL" gives "pl".
void SetDeviceLanguageOverride(std::optional<std::string> language);

}  // namespace velmora
