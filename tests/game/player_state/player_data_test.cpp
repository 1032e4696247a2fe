/*
 * Checks the player record in memory, as a binary stream and as the text of single members, along
 * with the date text it stores. Most stream cases go through ToNrbf, nrbf::Write and
 * CryptedFileSaver::FromBytes and compare the result with the start; others alter the graph in
 * between to imitate a different or older record. The name of the record library is process-wide
 * state, so the case that changes it also sets it back.
 */
#include <gtest/gtest.h>

#include "game/content/CryptedFileSaver.h"
#include "game/player_state/PlayerData.h"
#include "game/player_state/SaveDate.h"

namespace velmora {
namespace {

// The numbers run from 1 to 19 without a repeat, counting the digits in the two id strings and in
// 0.12, so two swapped numbers show up in a comparison. A member added to PlayerData needs a line
// here with a value other than its default, or the round trip below proves little about it.
PlayerData EveryMemberChanged() {
    PlayerData d;
    d.sound = false;
    d.music = false;
    d.displayedInterstitialAdsNumber = 1;
    d.watchedV4VCAdsNumber = 2;
    d.completedGamesNumber = 3;
    d.gameRuns = 4;
    d.indexOfNextGameAd = 5;
    d.gameRated = true;
    d.adsDisabled = true;
    d.money = 6;
    d.gems = 7;
    d.infinityGems = true;
    d.playerName = "nick";
    d.playerGender = GENDER::FEMALE;
    d.playerAvatar = 8;
    d.userId = "9";
    d.facebookId = "10";
    d.levelsUnlocked = 11;
    d.animateNewLevelUnlock = false;
    d.saveDate = "01/02/2003 04:05:06";
    d.storyModeMapNormalizedPosition = 0.12f;
    d.lastVisitedWorldId = 13;
    d.worldIdOfLastShownBadge = 14;
    d.localNotificationDelayStateId = 15;
    d.RODOAccepted = true;
    d.currentWorld = 16;
    d.currentLevel = 17;
    d.currentLevelTransition = 18;
    d.language = "de";
    d.usedHints = 19;
    return d;
}

TEST(PlayerData, FreshRecordHasTheDefaults) {
    PlayerData d = PlayerData::Create({2024, 3, 14, 17, 7, 9});
    EXPECT_EQ(d.gems, 30);
    EXPECT_EQ(d.money, 0);
    EXPECT_EQ(d.currentWorld, 1);
    EXPECT_EQ(d.currentLevel, 0);
    EXPECT_TRUE(d.sound);
    EXPECT_TRUE(d.music);
    EXPECT_EQ(d.playerGender, GENDER::MALE);
    EXPECT_EQ(d.playerAvatar, 1);
    EXPECT_TRUE(d.animateNewLevelUnlock);
    EXPECT_FALSE(d.language.has_value());
    EXPECT_EQ(d.saveDate, "03/14/1924 17:07:09");  // a century back: any server copy is newer
}

TEST(PlayerData, EveryMemberSurvivesTheStream) {
    // The default record carries a null language and the changed one a real string, so both forms
    // of the optional text pass through the stream.
    for (const PlayerData& d : {PlayerData{}, EveryMemberChanged()}) {
        auto back = CryptedFileSaver::FromBytes<PlayerData>(nrbf::Write(d.ToNrbf()));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, d);
    }
    // Each member on its own, so one that is dropped or swapped shows by name.
    const PlayerData changed = EveryMemberChanged();
    // Starts from a default record and copies one changed member into it by way of its text. This
    // finds what the whole record hides: sound and music are both false there, so swapping them
    // goes unseen, but with only sound changed a swap would turn music off instead.
    for (const auto& m : PlayerDataMembers()) {
        PlayerData d;
        ASSERT_TRUE(ParseMember(d, m, FormatMember(changed, m))) << m.name;
        auto back = CryptedFileSaver::FromBytes<PlayerData>(nrbf::Write(d.ToNrbf()));
        ASSERT_TRUE(back) << m.name;
        EXPECT_EQ(FormatMember(*back, m), FormatMember(changed, m)) << m.name;
        EXPECT_EQ(*back, d) << m.name;
    }
}

// Pins both the layout written to the stream and the PlayerDataMembers table to one order. Other
// code here relies on the positions, such as money at index 9.
TEST(PlayerData, MembersAreInRecordOrder) {
    const char* expected[] = {"sound",
                              "music",
                              "displayedInterstitialAdsNumber",
                              "watchedV4VCAdsNumber",
                              "completedGamesNumber",
                              "gameRuns",
                              "indexOfNextGameAd",
                              "gameRated",
                              "adsDisabled",
                              "money",
                              "gems",
                              "infinityGems",
                              "playerName",
                              "playerGender",
                              "playerAvatar",
                              "userId",
                              "facebookId",
                              "levelsUnlocked",
                              "animateNewLevelUnlock",
                              "saveDate",
                              "storyModeMapNormalizedPosition",
                              "lastVisitedWorldId",
                              "worldIdOfLastShownBadge",
                              "localNotificationDelayStateId",
                              "RODOAccepted",
                              "currentWorld",
                              "currentLevel",
                              "currentLevelTransition",
                              "language",
                              "usedHints"};
    auto graph = PlayerData{}.ToNrbf();
    const auto& members = graph.Root()->cls->members;
    // Must stop the test on a mismatch, since the loop runs to members.size() and would read past
    // the end of expected if the layout were longer.
    ASSERT_EQ(members.size(), std::size(expected));
    for (size_t i = 0; i < members.size(); ++i) {
        EXPECT_EQ(members[i].name, expected[i]);
        EXPECT_EQ(PlayerDataMembers()[i].name, expected[i]);
    }
}

TEST(PlayerData, ReadsWhateverLibraryTheStreamNames) {
    PlayerData d = EveryMemberChanged();
    // Set before ToNrbf and Write run, so that the bytes carry this name; the search for
    // "Some.Other.Build" confirms that they do.
    SetRecordLibraryName("Some.Other.Build, Version=3.1.0.0, Culture=neutral, PublicKeyToken=null");
    std::string bytes = nrbf::Write(d.ToNrbf());
    // An empty name brings the default back. The read below therefore happens under a different
    // library name from the one in the bytes, and later tests in this process find the default
    // again.
    SetRecordLibraryName("");
    EXPECT_EQ(RecordLibraryName(), kDefaultRecordLibrary);
    EXPECT_NE(bytes.find("Some.Other.Build"), std::string::npos);
    EXPECT_EQ(CryptedFileSaver::FromBytes<PlayerData>(bytes), d);
}

TEST(PlayerData, RefusesForeignRecordsAndKeepsDefaultsForMissingMembers) {
    auto graph = PlayerData{}.ToNrbf();
    // The layout is copied before it is edited, because copies of a graph share it through a
    // pointer. Renaming it in place would also rename the class in graph, which the later cases
    // still need unchanged.
    auto cls = std::make_shared<nrbf::ClassInfo>(*graph.Root()->cls);

    // Another class name: another record.
    nrbf::Graph renamed = graph;
    cls->name = "EnemyData";
    renamed.objects[graph.root].cls = cls;
    EXPECT_FALSE(PlayerData::FromNrbf(renamed));

    // A member of ours carrying another kind of value.
    nrbf::Graph wrongKind = graph;
    // Values lie in the same order as the layout's members. One value of the wrong kind refuses
    // the whole record; it does not just leave money at its default.
    wrongKind.objects[graph.root].values[9] = std::string("lots");  // money
    EXPECT_FALSE(PlayerData::FromNrbf(wrongKind));

    // A shorter layout (an older record): what is missing keeps its default.
    auto shorter = std::make_shared<nrbf::ClassInfo>(*graph.Root()->cls);
    // Keeps indexes 0 to 9, sound to money. The values are cut to the same length below so that
    // each still has its member. The first one dropped is gems at index 10, which then reads as
    // its default of 30.
    shorter->members.resize(10);
    nrbf::Graph older = graph;
    older.objects[graph.root].cls = shorter;
    older.objects[graph.root].values.resize(10);
    older.objects[graph.root].values[9] = std::int32_t{77};
    auto read = CryptedFileSaver::FromBytes<PlayerData>(nrbf::Write(older));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->money, 77);
    EXPECT_EQ(read->gems, 30);
    EXPECT_EQ(read->currentWorld, 1);
}

// One record is carried through all the steps, so each step starts from what the one before it
// left.
TEST(PlayerDataText, FormatsAndParsesMembers) {
    PlayerData d;
    const auto& gender = *FindPlayerDataMember("playerGender");
    const auto& name = *FindPlayerDataMember("playerName");
    const auto& language = *FindPlayerDataMember("language");
    const auto& position = *FindPlayerDataMember("storyModeMapNormalizedPosition");
    const auto& money = *FindPlayerDataMember("money");
    const auto& sound = *FindPlayerDataMember("sound");
    EXPECT_EQ(FindPlayerDataMember("nope"), nullptr);

    EXPECT_EQ(FormatMember(d, language), "null");
    // Quotes make the difference: quoted, this is a four-letter string, while the bare word clears
    // the member.
    EXPECT_TRUE(ParseMember(d, language, "\"null\""));
    EXPECT_EQ(d.language, "null");
    EXPECT_TRUE(ParseMember(d, language, "null"));
    EXPECT_FALSE(d.language.has_value());

    // Text without quotes is taken as it stands, and quoted text has its escapes decoded.
    // Formatting quotes in either case, so its output can be parsed back to the same string.
    EXPECT_TRUE(ParseMember(d, name, "plain text"));
    EXPECT_EQ(FormatMember(d, name), "\"plain text\"");
    EXPECT_TRUE(ParseMember(d, name, "\"line\\nbreak \\\"q\\\"\""));
    EXPECT_EQ(d.playerName, "line\nbreak \"q\"");
    EXPECT_EQ(FormatMember(d, name), "\"line\\nbreak \\\"q\\\"\"");

    EXPECT_TRUE(ParseMember(d, gender, "FEMALE"));
    EXPECT_EQ(FormatMember(d, gender), "FEMALE");
    // A number with no enum name is accepted and printed as digits, while an unknown word such as
    // "OTHER" is refused below.
    EXPECT_TRUE(ParseMember(d, gender, "7"));
    EXPECT_EQ(FormatMember(d, gender), "7");

    EXPECT_TRUE(ParseMember(d, position, "0.1"));
    // The text is the short form that reads back to the same float, not the digits of its nearest
    // binary value, 0.100000001.
    EXPECT_EQ(FormatMember(d, position), "0.1");

    struct Bad {
        const PlayerDataMember* member;
        const char* text;
    };
    // 2147483648 is one more than a 32-bit signed integer can hold. "nan" and "inf" are refused
    // although a float could store them.
    for (auto [member, text] : {Bad{&money, "12x"}, Bad{&money, ""}, Bad{&money, "2147483648"},
                                Bad{&sound, "yes"}, Bad{&gender, "OTHER"}, Bad{&position, "nan"},
                                Bad{&position, "inf"}, Bad{&name, "\"unterminated"}}) {
        // A refused text must leave the whole record as it was, so the comparison covers more than
        // the member being parsed.
        PlayerData before = d;
        EXPECT_FALSE(ParseMember(d, *member, text)) << member->name << " " << text;
        EXPECT_EQ(d, before);
    }
}

TEST(SaveDate, FormatsOnePatternAndParsesTheCommonOnes) {
    LocalDateTime t{2024, 3, 4, 17, 7, 9};
    EXPECT_EQ(FormatSaveDate(t), "03/04/2024 17:07:09");
    struct Case {
        const char* text;
        std::optional<LocalDateTime> expected;
    };
    // The separator decides the order: month first with slashes, day first with dots, year first
    // with dashes. Thus "3/4" and "4.3." are both 4 March. 12 AM is hour 0, 13 PM is refused,
    // missing seconds become 0, a two-digit year is taken literally as year 24, and a date without
    // a time is refused.
    const Case cases[] = {
        {"03/04/2024 17:07:09", t},
        {"3/4/2024 5:07:09 PM", t},
        {"3/4/2024 12:00:00 AM", LocalDateTime{2024, 3, 4, 0, 0, 0}},
        {"04.03.2024 17:07:09", t},
        {"4.3.2024 17:07", LocalDateTime{2024, 3, 4, 17, 7, 0}},
        {"2024-03-04 17:07:09", t},
        {"02/29/2023 10:00:00", std::nullopt},  // not a leap year
        {"13/01/2024 10:00:00", std::nullopt},
        {"3/4/2024 13:00:00 PM", std::nullopt},
        {"3/4/24 5:07:09 PM", LocalDateTime{24, 3, 4, 17, 7, 9}},
        {"yesterday", std::nullopt},
        {"", std::nullopt},
        {"03/04/2024", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseSaveDate(c.text), c.expected) << c.text;
    // 1924 is a leap year, so 29 February stays. 2023 is not, so the day is brought back to the
    // 28th.
    EXPECT_EQ(AddYears({2024, 2, 29, 1, 2, 3}, -100), (LocalDateTime{1924, 2, 29, 1, 2, 3}));
    EXPECT_EQ(AddYears({2024, 2, 29, 1, 2, 3}, -1), (LocalDateTime{2023, 2, 28, 1, 2, 3}));
    // The fresh record's date sorts before any real one.
    EXPECT_LT(*ParseSaveDate(FormatSaveDate(AddYears(t, -100))),
              *ParseSaveDate("1/1/2000 12:00:00 AM"));
}

}  // namespace
}  // namespace velmora
