// Any bytes as a preferences file: the reader refuses or gives a graph, never reads
// past the end, never hangs, never allocates beyond a small multiple of the input.
// What reads as a record must write and read back to the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/formats/Nrbf.h"
#include "game/content/CryptedFileSaver.h"
#include "game/player_state/PlayerData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto result = velmora::nrbf::Read(bytes);
    if (!result.graph) {
        if (result.error.empty())
            std::abort();  // a refusal always says why
        return 0;
    }
    (void)velmora::nrbf::Write(*result.graph);
    auto record = velmora::PlayerData::FromNrbf(*result.graph);
    if (!record)
        return 0;
    std::string written = velmora::nrbf::Write(record->ToNrbf());
    auto again = velmora::CryptedFileSaver::FromBytes<velmora::PlayerData>(written);
    if (!again || velmora::nrbf::Write(again->ToNrbf()) != written)
        std::abort();
    return 0;
}
