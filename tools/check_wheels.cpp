// check-content's look at the wheels: every layout the game asks for parses, names
// known fields and closes the circle; every language prices every field.
#include <cmath>

#include "engine/core/Numbers.h"
#include "engine/formats/Ini.h"
#include "engine/io/Resources.h"
#include "game/localization/Locales.h"
#include "game/wheel/WheelManager.h"
#include "tools/ContentChecks.h"

namespace velmora::tool {
namespace {

// Walks each "|"-separated list of field numbers and adds up the angles of the fields, which must
// make a full circle.
void CheckLayouts(ContentReport& report) {
    const std::string file(WheelLoader::wheelsTypesFile);
    if (!Resources::Exists(file)) {
        report.Problem(file, "", "missing (every wheel would be the built-in one)");
        return;
    }
    const IniFile wheels = IniFile::FromResource(file);
    // Field numbers in the layouts start at 1, so number 1 is pieces[0] and the highest valid
    // number is the size of this list.
    const std::vector<WheelPiece> pieces = AuthoredWheelPieces();
    for (const char* type :
         {"type_0", "type_1", "type_2", "type_3", "type_9999990", "type_9999991"}) {
        const std::string place = std::string(WheelLoader::wheelSection) + "/" + type;
        auto value = wheels.Find(WheelLoader::wheelSection, type);
        if (!value) {
            report.Problem(file, place, "missing");
            continue;
        }
        float total = 0;
        bool parsed = true;
        size_t start = 0;
        // The <= lets an empty value, or what follows a trailing "|", be looked at as a field too.
        // After the last field start is size + 1, which ends the loop.
        while (start <= value->size()) {
            size_t end = value->find('|', start);
            if (end == std::string::npos)
                end = value->size();
            // Text that does not parse becomes 0, which the range test below refuses together with
            // numbers out of range.
            const int id =
                ParseInt<int>(std::string_view(*value).substr(start, end - start)).value_or(0);
            if (id < 1 || id > static_cast<int>(pieces.size())) {
                report.Problem(file, place,
                               "'" + value->substr(start, end - start) + "' is not a field number");
                parsed = false;
                break;
            }
            total += pieces[static_cast<size_t>(id - 1)].angle;
            start = end + 1;
        }
        // A list cut short by a bad number has just a partial sum, so it is not judged. The
        // tolerance absorbs rounding from adding floats.
        if (parsed && std::fabs(total - 360.f) > 0.01f)
            report.Problem(file, place,
                           "fields cover " + std::to_string(total) + " degrees, not 360");
    }
}

// Looks in each language's table for an amount under the type name of every authored field,
// outside any section.
void CheckValues(ContentReport& report) {
    for (const Locale& locale : AllLocales()) {
        const std::string file = "WheelValues/" + std::string(locale.code);
        if (!Resources::Exists(file)) {
            report.Problem(file, "", "missing");
            continue;
        }
        const IniFile table = IniFile::FromResource(file);
        for (const WheelPiece& piece : AuthoredWheelPieces()) {
            const std::string key(WheelPieceTypeName(piece.Type()));
            auto raw = table.Find("", key);
            if (!raw) {
                report.Problem(file, key, "missing");
                continue;
            }
            // The -1 makes text that does not parse fail like a negative amount; 0 is accepted.
            if (ParseInt<int>(*raw).value_or(-1) < 0)
                report.Problem(file, key, "'" + *raw + "' is not a whole amount");
        }
    }
}

const bool registered = RegisterContentCheck("wheels", [](ContentReport& report) {
    CheckLayouts(report);
    CheckValues(report);
});

}  // namespace
}  // namespace velmora::tool
