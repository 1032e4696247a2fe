// Any text as an INI file (settings, string tables, status.ini, the wheel values): the
// reader takes what it can and never fails, and what it gives can be written out and
// read again. (Not to the same text for any input: a stray byte-order mark inside a
// section name, for one, is read as part of the name.)
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/formats/Ini.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static velmora::LogCapture quiet;  // warnings about bad lines are expected here
    quiet.Clear();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    velmora::IniFile ini = velmora::IniFile::Parse(text, "fuzz");
    for (const auto& section : ini.Sections())
        for (const auto& key : ini.Keys(section)) {
            (void)ini.GetString(section, key);
            (void)ini.GetInt(section, key);
        }
    (void)velmora::IniFile::Parse(ini.ToString(), "again");
    return 0;
}
