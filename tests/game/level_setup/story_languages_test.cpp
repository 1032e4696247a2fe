// A story level started in each of the game's languages plays that language's own
// puzzle, category and opponents: nothing falls back to English.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "engine/io/Resources.h"
#include "game/content/QuestionsData.h"
#include "game/content/QuestionsLoader.h"
#include "game/game_room/InGameBotLocal.h"
#include "game/level_setup/Fixture.h"
#include "game/localization/LanguageController.h"
#include "game/localization/Locales.h"
#include "game/localization/TextCase.h"
#include "game/player_state/NamesManager.h"

namespace velmora {
namespace {

std::vector<std::string> GameLanguages() {
    std::vector<std::string> codes;
    for (const Locale& locale : AllLocales())
        codes.emplace_back(locale.code);
    return codes;
}

class StoryInEveryLanguage : public ::testing::TestWithParam<std::string>,
                             public test::LevelFixture {
  protected:
    // The fixture's English run gives way to one in the language under test.
    StoryInEveryLanguage() {
        language.reset();
        language =
            std::make_unique<LanguageController>(GetParam(), StringTable::LoadAll(), IniFile{});
        language->Start();
    }
};

TEST_P(StoryInEveryLanguage, PuzzleCategoryAndOpponentsComeFromTheLanguagesOwnFiles) {
    const std::string lang = GetParam();
    SCOPED_TRACE(lang);
    ASSERT_EQ(LanguageController::Instance().Language(), lang);

    // A world from the middle of the story, with a full table of three opponents.
    constexpr int world = 15;
    Make(std::make_shared<StoryModeLevelData>(world, 3, LevelType::Normal, 0), "");
    Wake();

    const auto own = QuestionsLoader{}.LoadQuestions(QuestionsData(world, lang));
    ASSERT_FALSE(own.empty()) << "no " << QuestionsData::GetFileName(world, lang);
    const Question& q = setup->question;
    EXPECT_NE(std::find(own.begin(), own.end(), q), own.end())
        << q.Text() << " is not a puzzle of " << QuestionsData::GetFileName(world, lang);
    EXPECT_FALSE(q.Hint().empty());
    EXPECT_EQ(engine().GetGameInfo().sentence, ToUpper(q.Text(), lang));
    EXPECT_EQ(engine().GetGameInfo().hint, ToUpper(q.Hint(), lang));

    std::vector<std::string> names;
    for (const char* section : {"female", "male"}) {
        const StringsList list = ReadNameList("Names/names_" + lang, section);
        for (const std::string& name : list.items())
            names.push_back(ToUpper(name, lang));
    }
    ASSERT_EQ(engine().InGamePlayers().size(), 4u);
    for (size_t i = 1; i < engine().InGamePlayers().size(); ++i) {
        const std::string name = Seat(i)->PlayerName();
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end())
            << name << " is not a name of Names/names_" << lang;
    }

    // The random names drawn for the story map's opponents, too.
    const AvatarNames avatarNames(lang);
    EXPECT_FALSE(avatarNames.maleNames.empty());
    EXPECT_FALSE(avatarNames.femaleNames.empty());

    for (const LogLine& line : log.Lines())
        if (line.level == LogLevel::Warning || line.level == LogLevel::Error)
            EXPECT_TRUE(line.text.find("English") == std::string::npos &&
                        line.text.find("shared") == std::string::npos)
                << line.text;
}

INSTANTIATE_TEST_SUITE_P(GameLanguages, StoryInEveryLanguage, ::testing::ValuesIn(GameLanguages()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace velmora
