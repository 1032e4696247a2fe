// Avatars by gender and id, first names in rotation across runs, and random names not
// yet taken in a level.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "engine/io/Files.h"
#include "engine/io/Resources.h"
#include "engine/io/Settings.h"
#include "game/player_state/AvatarsManager.h"
#include "game/player_state/NamesManager.h"
#include "support/TestApp.h"

namespace velmora {
namespace {

// Covers a known id, an id past the end of the list and lists with no entries. The size checks use
// ASSERT because the lines after them call front() and index [3], which need entries to be there.
TEST(AvatarsManagerTest, UnknownIdGivesTheFirstOfTheGendersList) {
    AvatarsManager avatars;
    ASSERT_GE(avatars.maleAvatars.size(), 12u);
    ASSERT_GE(avatars.femaleAvatars.size(), 12u);
    EXPECT_EQ(avatars.GetAvatar(GENDER::MALE, 99).sprite, avatars.maleAvatars.front().sprite);
    EXPECT_EQ(avatars.GetAvatar(GENDER::FEMALE, 3).sprite, avatars.femaleAvatars[3].sprite);
    // The same id names two pictures, one per gender.
    EXPECT_NE(avatars.GetAvatar(GENDER::MALE, 3).sprite,
              avatars.GetAvatar(GENDER::FEMALE, 3).sprite);
    test::TestApp app;
    // The set equals the list in size only if each avatar was drawn at least once and no two share
    // an id. With even draws from twelve avatars, 200 draws miss one about 3 times in ten million.
    std::set<int> drawn;
    for (int i = 0; i < 200; ++i)
        drawn.insert(avatars.GetRandom(GENDER::FEMALE).id);
    EXPECT_EQ(drawn.size(), avatars.femaleAvatars.size());
    // With both lists empty there is no first entry to fall back on, and the result must still
    // name a sprite.
    AvatarsManager empty({}, {});
    EXPECT_FALSE(empty.GetAvatar(GENDER::MALE, 1).sprite.empty());
}

// Points the process-wide resource and settings roots at two temporary folders. The old roots are
// taken in the initializer list, before the body replaces them. The destructor body puts them back
// before the members holding the folders are destroyed.
class NamesTest : public ::testing::Test {
  protected:
    NamesTest() : oldRoot_(Resources::Root()), oldPersistent_(PersistentData::Path()) {
        std::filesystem::create_directories(resources_.path() / "Names");
        Resources::SetRoot(resources_.path());
        PersistentData::SetPath(persistent_.path());
        Settings::Reload();
    }
    ~NamesTest() override {
        Resources::SetRoot(oldRoot_);
        PersistentData::SetPath(oldPersistent_);
        Settings::Reload();
    }
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // next line of a test reads it. No folder is created here; the constructor makes Names.
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(resources_.path() / name) << text;
    }
    test::TempDir resources_;
    test::TempDir persistent_;
    std::filesystem::path oldRoot_;
    std::filesystem::path oldPersistent_;
};

// The stored counter is not wrapped itself, only the index taken from it. Three female names used
// once each leave 3, which picks the first name again, and two calls on a single male name leave
// 2.
TEST_F(NamesTest, RotationGoesOnAcrossRunsAndWraps) {
    Write("Names/names_en.ini",
          "[female]\nname_0 = Ann\nname_1 = Bea\nname_2 = Cleo\n[male]\nname_0 = Al\n");
    {
        NamesManager names;
        EXPECT_EQ(names.GetName(GENDER::FEMALE), "Ann");
        EXPECT_EQ(names.GetName(GENDER::FEMALE), "Bea");
        EXPECT_EQ(names.GetName(GENDER::FEMALE), "Cleo");
    }
    Settings::Reload();  // a new run reads the counter back from the file
    EXPECT_EQ(Settings::GetInt("females_index"), 3);
    NamesManager names;
    EXPECT_EQ(names.GetName(GENDER::FEMALE), "Ann");
    EXPECT_EQ(names.GetName(GENDER::MALE), "Al");
    EXPECT_EQ(names.GetName(GENDER::MALE), "Al");
    EXPECT_EQ(Settings::GetInt("males_index"), 2);
}

// There is no file for "sk", so Resolve falls back to the "en" list. The English file has no male
// section, and that empty list must give an empty name instead of an index into nothing.
TEST_F(NamesTest, ALanguageWithoutListsUsesEnglishAndEmptyListsGiveNoName) {
    Write("Names/names_en.ini", "[female]\nname_0 = Ann\n");
    NamesManager names;
    EXPECT_EQ(names.femaleNames.Resolve("sk")[0], "Ann");
    EXPECT_EQ(names.GetName(GENDER::MALE), "");
}

// Reading counts up from name_0 and ends at the missing name_2, so name_3 is not reached. Entries
// outside the [names] section do not count, which leaves the female list empty.
TEST_F(NamesTest, NameFilesStopAtTheFirstGapAndAreUpperCased) {
    Write("NamesMale.ini", "[names]\nname_0 = Jan\nname_1 = Piotr\nname_3 = Lost\n");
    Write("NamesFemale.ini", "[other]\nname_0 = Nobody\n");
    AvatarNames names;
    EXPECT_EQ(names.maleNames, (std::vector<std::string>{"JAN", "PIOTR"}));
    EXPECT_TRUE(names.femaleNames.empty());
    EXPECT_EQ(names.GetRandomName(GENDER::FEMALE, nullptr), "");
}

// The fallback is decided for each gender separately: the male list has a German file, the female
// one does not, and only the latter is logged. "JÜRGEN" also shows that upper-casing goes beyond
// ASCII letters.
TEST_F(NamesTest, AvatarNamesAreReadForTheLanguageWithTheSharedListAsFallback) {
    Write("Names/NamesMale_de.ini", "[names]\nname_0 = Jürgen\nname_1 = Klaus\n");
    Write("NamesMale.ini", "[names]\nname_0 = Jan\n");
    Write("NamesFemale.ini", "[names]\nname_0 = Eva\n");
    LogCapture log;
    AvatarNames german("de");
    EXPECT_EQ(german.maleNames, (std::vector<std::string>{"JÜRGEN", "KLAUS"}));
    EXPECT_EQ(german.femaleNames, (std::vector<std::string>{"EVA"}));
    EXPECT_TRUE(log.Contains("No Names/NamesFemale_de list; using the shared NamesFemale"));
    EXPECT_FALSE(log.Contains("NamesMale_de"));
}

TEST(AvatarNamesTest, RandomNameAvoidsTheNamesAlreadyTaken) {
    test::TestApp app;
    AvatarNames names({"ADAM", "BORIS", "CYRIL"}, {"ANNA"});
    const std::vector<std::string> taken = {"ADAM", "CYRIL"};
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(names.GetRandomName(GENDER::MALE, &taken), "BORIS");
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i)
        seen.insert(names.GetRandomName(GENDER::MALE, nullptr));
    EXPECT_EQ(seen.size(), 3u);
    // Anything but MALE is the female list; a full level repeats rather than show none.
    const std::vector<std::string> all = {"ANNA"};
    EXPECT_EQ(names.GetRandomName(static_cast<GENDER>(0), &all), "ANNA");
}

// Uses no NamesTest fixture, so the resource root is not moved to a temporary folder.
TEST(ShippedNames, EveryListHasMoreNamesThanALevelHasOpponents) {
    AvatarNames names;
    EXPECT_GE(names.maleNames.size(), 12u);
    EXPECT_GE(names.femaleNames.size(), 12u);
    NamesManager rotation;
    for (const char* lang : {"en", "pl"}) {
        EXPECT_GE(rotation.femaleNames.Resolve(lang).Count(), 12) << lang;
        EXPECT_GE(rotation.maleNames.Resolve(lang).Count(), 12) << lang;
    }
}

}  // namespace
}  // namespace velmora
