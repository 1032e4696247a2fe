// Any bytes as the earlier generation's preferences file (Base64 of text holding a
// JSON object), and as scrambled server text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/formats/Base64.h"
#include "game/content/DES.h"
#include "game/player_state/PreferencesStore.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    velmora::Log::AddSink([](velmora::LogLevel, std::string_view) {});  // keep runs quiet
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    velmora::PlayerData record;
    std::string problem;
    if (!velmora::PreferencesStore::ApplyLegacy(text, record, &problem) && problem.empty())
        __builtin_trap();  // a refusal always says why
    // The same bytes as already-decoded text, so the JSON side is reached too.
    velmora::PlayerData decoded;
    if (!velmora::PreferencesStore::ApplyLegacy(velmora::Base64::Encode(text), decoded, &problem) &&
        problem.empty())
        __builtin_trap();
    (void)velmora::DES::DecryptBase64(text);
    return 0;
}
