/*
 * Checks the data behind the wheel without any screen: layouts read from the ini resource, the
 * catalogue that turns identities into pieces, and the amounts that depend on the language. A
 * layout is a list of identities separated by bars; the loader yields the numbers, and the manager
 * then resolves them to pieces with angles. Bad input ends in a fallback at each stage, so many
 * tests also watch the log to tell a real result from a default. Tests that replace the value
 * table restore it afterwards.
 */
#include <gtest/gtest.h>

#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/formats/Ini.h"
#include "game/common/GameType.h"
#include "game/localization/LanguageController.h"
#include "game/localization/Locales.h"
#include "game/wheel/WheelManager.h"
#include "game/wheel/WheelPiece.h"
#include "game/wheel/WheelValues.h"

namespace velmora {
namespace {

// Compared with the log as it stands, spelling included, so it has to change together with the
// loader's message.
constexpr const char* kParseError = "ERROR: Error occured while parsing wheel ini file";

float SumOfAngles(const std::vector<WheelPiece>& wheel) {
    // The start value must be a float: with a plain 0 the sum would be kept as an int and lose its
    // fraction at every step.
    return std::accumulate(wheel.begin(), wheel.end(), 0.f,
                           [](float s, const WheelPiece& p) { return s + p.angle; });
}

// Weighs losing pieces by width rather than by number, because width decides how often they are
// hit: 90 degrees of losing pieces give 0.25. Assumes that the layout fills the whole circle.
float LosingShare(const std::vector<WheelPiece>& wheel) {
    float losing = 0;
    for (const WheelPiece& p : wheel)
        if (WheelHelper::IsLoosingPiece(p))
            losing += p.angle;
    return losing / 360.f;
}

// Puts the lines under the section that the loader reads, so the tests supply only the keys.
IniFile Layouts(std::string_view body) {
    return IniFile::Parse("[wheel_default]\n" + std::string(body), "wheels");
}

TEST(WheelLayouts, EveryShippedLayoutIsInTheResourceAndClosesTheCircle) {
    IniFile wheels = IniFile::FromResource(WheelLoader::wheelsTypesFile);
    WheelManager manager;
    for (int type : {0, 1, 2, 3, 9999990, 9999991}) {
        SCOPED_TRACE(type);
        // Checked first because a missing key silently yields the default layout, which would pass
        // everything below without the resource being tested.
        ASSERT_TRUE(wheels.HasKey(WheelLoader::wheelSection, "type_" + std::to_string(type)));
        LogCapture log;
        std::vector<int> ids = WheelLoader::GetWheel(type);
        // A row that cannot be parsed also turns into the default layout, and this error line is
        // the sign of it.
        EXPECT_FALSE(log.Contains(kParseError));
        // Identities out of range resolve to the default piece, whose angle could still happen to
        // close the circle, so the sum alone would not expose them.
        for (int id : ids)
            EXPECT_TRUE(id >= 1 && id <= kWheelPieceTypeCount) << id;
        EXPECT_NEAR(SumOfAngles(manager.GetWheelPieces(ids)), 360.f, 1e-3f);
    }
    EXPECT_NEAR(SumOfAngles(manager.GetWheelPieces(WheelLoader::DefaultWheel())), 360.f, 1e-3f);
}

TEST(WheelLayouts, StoryWheelsGetHarderTowardsTheBoss) {
    WheelManager manager;
    // Types 1, 2 and 3 are compared by losing share, strictly: two equally hard wheels fail as
    // well.
    float normal = LosingShare(manager.LoadWheel(1));
    float miniBoss = LosingShare(manager.LoadWheel(2));
    float boss = LosingShare(manager.LoadWheel(3));
    EXPECT_LT(normal, miniBoss);
    EXPECT_LT(miniBoss, boss);
}

TEST(WheelLayouts, DefaultLayoutIsTheBuiltInOne) {
    // Order matters as much as content, since fields are placed around the circle in this
    // sequence. There are 22 of them, with identities repeated.
    std::vector<int> expected{1,  14, 19, 14, 1, 20, 6,  17, 6, 20, 18,
                              20, 2,  1,  10, 1, 2,  20, 4,  2, 7,  2};
    EXPECT_EQ(WheelLoader::DefaultWheel(), expected);
}

TEST(WheelLayouts, ParsingValues) {
    struct Case {
        const char* value;
        std::vector<int> ids;  // empty: the default layout with the error line
    };
    const std::vector<Case> cases{
        {"1|14|2", {1, 14, 2}},
        {" 1 | +14 |2 ", {1, 14, 2}},
        {"0|21|-3", {0, 21, -3}},  // kept; they resolve to the default piece
        {"1||2", {}},
        {"", {}},
        {"1|2|", {}},
        {"1|x|2", {}},
        {"1|2.5", {}},
        {"1|99999999999", {}},
        {"1|- 2", {}},
    };
    // One bad entry rejects the whole row: 1|x|2 gives the default layout, not 1 and 2. Spaces
    // around a number and a leading plus are accepted, but a space between sign and digit is not,
    // nor is a number too large for an int.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        LogCapture log;
        std::vector<int> got =
            WheelLoader::GetWheel(5, Layouts(std::string("type_5 = ") + c.value + "\n"));
        if (c.ids.empty()) {
            EXPECT_EQ(got, WheelLoader::DefaultWheel());
            // Exactly one line per row, however the row is broken.
            EXPECT_EQ(log.Count(kParseError), 1);
        } else {
            EXPECT_EQ(got, c.ids);
            EXPECT_FALSE(log.Contains(kParseError));
        }
    }
}

// An absent layout is an ordinary case, unlike a malformed one, so it must not log the parse
// error. The first call lacks the key, the second the section.
TEST(WheelLayouts, MissingSectionOrKeyGivesTheDefaultSilently) {
    LogCapture log;
    EXPECT_EQ(WheelLoader::GetWheel(7, Layouts("type_5 = 1|2\n")), WheelLoader::DefaultWheel());
    EXPECT_EQ(WheelLoader::GetWheel(5, IniFile::Parse("[other]\ntype_5 = 1|2\n")),
              WheelLoader::DefaultWheel());
    EXPECT_FALSE(log.Contains(kParseError));
}

TEST(WheelLayouts, WheelTypeByModeAndLevel) {
    struct Case {
        int gameType, levelType, typeId;
    };
    // In mode 1 the levels 1 to 3 choose the layout of the same number and other levels give 0.
    // Modes 4, 5 and 6 have a fixed layout whatever the level, and the remaining modes use 0.
    for (Case c : std::vector<Case>{{1, 1, 1},
                                    {1, 2, 2},
                                    {1, 3, 3},
                                    {1, 0, 0},
                                    {1, 4, 0},
                                    {4, 1, 9999990},
                                    {4, 3, 9999990},
                                    {5, 2, 9999991},
                                    {6, 0, 9999991},
                                    {2, 1, 0},
                                    {0, 3, 0}}) {
        EXPECT_EQ(WheelLoader::WheelTypeId(static_cast<GameType>(c.gameType),
                                           static_cast<LevelType>(c.levelType)),
                  c.typeId)
            << c.gameType << "/" << c.levelType;
    }
}

TEST(WheelCatalogue, OneDefinitionPerIdentityWithTheEffectItsNameSays) {
    WheelManager manager;
    ASSERT_EQ(manager.GetWheelPieces().size(), static_cast<size_t>(kWheelPieceTypeCount));
    std::map<CashType, std::vector<int>> byEffect;
    for (int id = 1; id <= kWheelPieceTypeCount; ++id) {
        const WheelPiece& p = manager.GetWheelPiece(id);
        EXPECT_EQ(static_cast<int>(p.Type()), id);
        // Identities are visited in rising order, so the lists below are sorted. An effect with no
        // piece yields an empty list, which shows up as a mismatch.
        byEffect[p.cashType].push_back(id);
    }
    EXPECT_EQ(byEffect[CashType::Cash], (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 20}));
    EXPECT_EQ(byEffect[CashType::MinusCash], (std::vector<int>{12, 13}));
    EXPECT_EQ(byEffect[CashType::Hint], (std::vector<int>{14}));
    EXPECT_EQ(byEffect[CashType::LoseTurn], (std::vector<int>{15, 18}));
    EXPECT_EQ(byEffect[CashType::Bankrupt], (std::vector<int>{16, 19}));
    EXPECT_EQ(byEffect[CashType::MinusPercent], (std::vector<int>{17}));
    // Pieces 15 and 18 share an effect, as do 3 and 20; width is what sets them apart, so the
    // catalogue must keep it different.
    EXPECT_LT(manager.GetWheelPiece(18).angle, manager.GetWheelPiece(15).angle);
    EXPECT_GT(manager.GetWheelPiece(20).angle, manager.GetWheelPiece(3).angle);
}

TEST(WheelCatalogue, UnknownIdentitiesResolveToTheDefaultPieceInPlace) {
    WheelManager manager;
    // Piece 7 is not among the requested identities, so wherever it appears it must have come from
    // the fallback.
    manager.defaultPiece = manager.GetWheelPiece(7);
    std::vector<WheelPiece> wheel = manager.GetWheelPieces({1, 0, 21, -4, 14});
    // Unknown entries are replaced, not dropped. Dropping them would shift the later fields and
    // leave a gap in the circle.
    ASSERT_EQ(wheel.size(), 5u);
    EXPECT_EQ(wheel[0].Type(), WheelPieceType::Cash100);
    for (int i : {1, 2, 3})
        EXPECT_EQ(wheel[static_cast<size_t>(i)].Type(), WheelPieceType::Cash2500);
    EXPECT_EQ(wheel[4].Type(), WheelPieceType::Hint);
}

TEST(WheelHelper, LosingPiecesAreThoseThatCostMoneyOrTheTurn) {
    struct Case {
        CashType type;
        bool losing;
    };
    for (Case c : {Case{CashType::Cash, false}, Case{CashType::Hint, false},
                   Case{CashType::Bankrupt, true}, Case{CashType::MinusPercent, true},
                   Case{CashType::MinusCash, true}, Case{CashType::LoseTurn, true}}) {
        WheelPiece p;
        p.cashType = c.type;
        EXPECT_EQ(WheelHelper::IsLoosingPiece(p), c.losing) << static_cast<int>(c.type);
    }
}

class WheelValuesTest : public ::testing::Test {
  protected:
    // The value table is shared by the process, so a table set in one test would otherwise leak
    // into the next.
    void TearDown() override { WheelValues::Reset(); }
};

TEST_F(WheelValuesTest, EveryShippedLanguageHasANumberForEveryField) {
    for (const Locale& locale : AllLocales())
        for (int id = 1; id <= kWheelPieceTypeCount; ++id)
            EXPECT_TRUE(WheelValues::Find(static_cast<WheelPieceType>(id), locale.code))
                << locale.code << " " << WheelPieceTypeName(static_cast<WheelPieceType>(id));
    EXPECT_EQ(WheelValues::Get(WheelPieceType::Cash2500, "pl"), 2500);
    EXPECT_EQ(WheelValues::Get(WheelPieceType::Lose50Percent, "hr"), 50);
}

TEST_F(WheelValuesTest, BrokenEntriesCountAsTheNominalAmountWithOneWarning) {
    WheelValues::SetTable(StringTable::FromTexts({{"en",
                                                   "Cash100 = 120\n"
                                                   "Cash250 = lots\n"
                                                   "Cash500 = -500\n"
                                                   "Cash1000 = 99999999999\n"
                                                   "Lose50Percent = 150\n"
                                                   "Lose1000 =\n"}}));
    // Starts after the table is set, so only warnings raised by the lookups are counted.
    LogCapture log;
    EXPECT_EQ(WheelValues::Get(WheelPieceType::Cash100, "en"), 120);
    EXPECT_EQ(WheelValues::Get(WheelPieceType::Cash250, "en"), 250);
    EXPECT_EQ(WheelValues::Get(WheelPieceType::Cash500, "en"), 500);
    EXPECT_EQ(WheelValues::Get(WheelPieceType::Cash1000, "en"), 1000);
    // A percentage above 100 is refused just like text, a negative, an overflowing or an empty
    // value.
    EXPECT_EQ(WheelValues::Get(WheelPieceType::Lose50Percent, "en"), 50);
    EXPECT_EQ(WheelValues::Get(WheelPieceType::Lose1000, "en"), 1000);
    EXPECT_EQ(WheelValues::Get(WheelPieceType::Cash7000, "en"), 7000);  // missing
    EXPECT_EQ(WheelValues::Get(WheelPieceType::Hint, "de"), 1);         // no table at all
    EXPECT_EQ(WheelValues::Get(WheelPieceType::Bankrupt, "de"), 0);
    // Five broken entries, one missing from the English table and two from a language without a
    // table make 8. The valid Cash100 adds none.
    EXPECT_EQ(log.Count(LogLevel::Warning), 8);
    // Asking again for a field already warned about stays quiet, so the log does not grow with
    // each redraw.
    WheelValues::Get(WheelPieceType::Cash250, "en");
    EXPECT_EQ(log.Count(LogLevel::Warning), 8);
}

TEST_F(WheelValuesTest, AmountsFollowTheLanguageOfTheRun) {
    WheelValues::SetTable(
        StringTable::FromTexts({{"en", "Cash2500 = 2500\n"}, {"pl", "Cash2500 = 3000\n"}}));
    WheelManager manager;
    // The same reference is read under both languages: the amount is looked up on each call and
    // not stored in the piece.
    const WheelPiece& piece = manager.GetWheelPiece(7);
    {
        LanguageController pl("pl", StringTable{}, IniFile{});
        pl.Start();
        EXPECT_EQ(piece.Value(), 3000);
    }
    LanguageController en("en", StringTable{}, IniFile{});
    en.Start();
    EXPECT_EQ(piece.Value(), 2500);
}

TEST(MoneySuffix, CroatianShowsTheEuroSignWhateverItsTableSays) {
    StringTable table = StringTable::FromTexts({{"en", "currency_suffix = ^USD#\n"},
                                                {"hr", "currency_suffix = kn\n"},
                                                {"pl", "currency_suffix = zł\n"}});
    // Croatian ignores its own table entry, while Polish returns its entry unchanged. In the
    // English one the caret becomes a space and the hash a line break, so ^USD# reads as a space,
    // USD and a new line.
    EXPECT_EQ(LanguageController("hr", table, IniFile{}).MoneySuffix(), "€");
    EXPECT_EQ(LanguageController("pl", table, IniFile{}).MoneySuffix(), "zł");
    EXPECT_EQ(LanguageController("en", table, IniFile{}).MoneySuffix(), " USD\n");
}

}  // namespace
}  // namespace velmora
