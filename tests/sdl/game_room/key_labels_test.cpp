// The key labels of the game room's buttons fit their boxes in every language, set in
// the game's own font.
#include <gtest/gtest.h>

#include "engine/backend/sdl/Fonts.h"
#include "game/localization/Locales.h"
#include "game/localization/StringTable.h"
#include "game/room_panels/RoomKeys.h"

namespace velmora {
namespace {

TEST(KeyLabels, FitTheirBoxesInEveryLanguage) {
    FontLibrary fonts;
    SdlTextMeasurer measure(fonts);
    const StringTable table = StringTable::LoadAll();
    for (const Locale& locale : AllLocales()) {
        SCOPED_TRACE(std::string(locale.code));
        const std::string* line = table.Find(locale.code, "gameroom_keys");
        ASSERT_NE(line, nullptr);
        const std::vector<std::string> names = RoomKeys::KeyNames(*line);
        ASSERT_EQ(names.size(), 4u);
        for (std::size_t i = 0; i < names.size(); ++i) {
            const float width = i == 3 ? RoomKeys::kHintLabelWidth : RoomKeys::kButtonLabelWidth;
            const Vec2 size = measure.Measure(names[i], RoomKeys::kLabelFontSize, false);
            EXPECT_LE(size.x, width) << names[i];
            EXPECT_LE(size.y, 22) << names[i];
        }
        // The three letter keys differ, or one would shadow another.
        EXPECT_NE(names[1], names[2]);
        EXPECT_NE(names[1], names[3]);
        EXPECT_NE(names[2], names[3]);
    }
}

}  // namespace
}  // namespace velmora
