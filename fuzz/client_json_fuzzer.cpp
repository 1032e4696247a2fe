// Any text as a server's answer, through both JSON readers of the client (the tolerant
// one and the general one) for every record the client reads: no crash, and the
// tolerant reader always gives a record.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "game/server_client/NetworkMessages.h"

namespace {

template <class T>
void ReadAs(std::string_view text) {
    T record = velmora::JsonDecoder::FromJson<T>(text);
    (void)record;
    auto general = velmora::FromGeneralJson<T>(text);
    (void)general;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    ReadAs<velmora::NetworkUserPreferences>(text);
    ReadAs<velmora::NetworkNicknameError>(text);
    ReadAs<velmora::NetworkRankingList>(text);
    ReadAs<velmora::NetworkRankingUser>(text);
    return 0;
}
