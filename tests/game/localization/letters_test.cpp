/*
 * Tests the path from the alphabet file to the on-screen keyboards: parsing the letters of a
 * section, picking the language through the controller, looking up row lengths and dealing letters
 * into rows. The parser and layout are first tried on small inputs. The last test then
 * cross-checks the shipped alphabets, the row lengths and the upper-casing rules for every locale,
 * since these have to agree with one another.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/io/Resources.h"
#include "game/localization/KeyboardRows.h"
#include "game/localization/LanguageController.h"
#include "game/localization/LettersArrays.h"
#include "game/localization/Locales.h"
#include "game/localization/TextCase.h"

namespace velmora {
namespace {

using Letters = std::vector<std::string>;

// Packs the irregular input into one text: CRLF and LF endings, an equals sign without spaces, a
// double space, a tab, a trailing space, a second Polish line in the same section and a line with
// no equals sign.
constexpr std::string_view kFixture =
    "[Vowels]\r\n"
    "Polish (pl) = A Ą E\r\n"
    "Portuguese (pt) = A\n"
    "[Consonants]\n"
    "Polish (pl)=B  C\tĆ \n"
    "Polish (pl) = X\n"
    "Slovak (sk)\n"
    "[AllLetters]\n"
    "Polish (pl) = A Ą B C Ć E\n";

TEST(LettersArrays, ReadsTheLineOfTheDisplayNameInItsSection) {
    struct Case {
        std::string_view section, name;
        Letters letters;
    };
    // In the Polish consonant line "B  C\tĆ " the double and trailing spaces yield no empty
    // letters, while the tab becomes an entry of its own, giving four. Unknown sections, unknown
    // names and an empty name all give an empty list.
    const Case cases[] = {
        {"Vowels", "Polish (pl)", {"A", "Ą", "E"}},
        {"Vowels", "Portuguese (pt)", {"A"}},
        // The first matching line wins; tabs inside are letters of no keyboard and
        // are read as they stand.
        {"Consonants", "Polish (pl)", {"B", "C", "\t", "Ć"}},
        {"AllLetters", "Polish (pl)", {"A", "Ą", "B", "C", "Ć", "E"}},
        // The section ends at the next header: Portuguese has no consonant line.
        {"Consonants", "Portuguese (pt)", {}},
        {"Vowels", "Greek (el)", {}},
        {"Consonants", "Slovak (sk)", {}},  // a line without "="
        {"Missing", "Polish (pl)", {}},
        {"Vowels", "", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LettersArrays::ParseLetters(kFixture, c.section, c.name), c.letters)
            << c.section << " / " << c.name;
    EXPECT_EQ(LettersArrays::ParseLetters("", "Vowels", "Polish (pl)"), Letters{});
    // A line before any section header belongs to no section, so it is not found.
    EXPECT_EQ(LettersArrays::ParseLetters("Polish (pl) = A", "Vowels", "Polish (pl)"), Letters{});
}

TEST(LettersArrays, SelectedLanguageComesFromTheController) {
    LanguageController::ResetForTests();
    // The empty string table does no harm, because the letters are read from the shipped alphabet
    // file and the controller supplies only the language.
    LanguageController pl("pl", {}, {});
    pl.Start();
    EXPECT_EQ(LettersArrays::GetVowelsArray(),
              (Letters{"A", "Ą", "E", "Ę", "I", "O", "Ó", "U", "Y"}));
    // The counts fit together: 9 vowels and 23 consonants make the 32 letters of the full
    // alphabet.
    EXPECT_EQ(LettersArrays::GetConsonantsArray().size(), 23u);
    EXPECT_EQ(LettersArrays::GetAllLetters().size(), 32u);
    // GetLettersArray takes the language by name, so it can read Greek while Polish is selected.
    EXPECT_EQ(LettersArrays::GetLettersArray("Vowels", "Greek (el)").front(), "Α");
}

TEST(KeyboardRows, ByDisplayNameOrCode) {
    using R = std::vector<int>;
    // The row lengths add up to the number of keys: 7 + 9 + 7 = 23, the Polish consonants counted
    // above.
    EXPECT_EQ(KeyboardRows(KeyboardKind::Consonants, "Polish (pl)"), (R{7, 9, 7}));
    EXPECT_EQ(KeyboardRows(KeyboardKind::Consonants, "sk"), (R{9, 8, 7, 5}));
    EXPECT_EQ(KeyboardRows(KeyboardKind::Vowels, "English (en)"), (R{3, 3}));
    EXPECT_EQ(KeyboardRows(KeyboardKind::AllLetters, "Czech (cs)"), (R{9, 9, 9, 8, 6}));
    // An unknown or empty language gives no rows, with no fallback to another layout.
    EXPECT_EQ(KeyboardRows(KeyboardKind::AllLetters, "Klingon (tlh)"), R{});
    EXPECT_EQ(KeyboardRows(KeyboardKind::Vowels, ""), R{});

    Letters letters{"A", "B", "C", "D", "E"};
    using Grid = std::vector<Letters>;
    EXPECT_EQ(LayOutRows(letters, {2, 3}), (Grid{{"A", "B"}, {"C", "D", "E"}}));
    // Rows are filled in order and the last may stay short: five letters in rows of 4 and 4 leave
    // one letter in the second, with no padding.
    EXPECT_EQ(LayOutRows(letters, {4, 4}), (Grid{{"A", "B", "C", "D"}, {"E"}}));
}

// Every shipped alphabet fills its three keyboards exactly, every letter is a
// vowel or a consonant but not both, and both can be typed when solving.
TEST(ShippedAlphabets, FitTheKeyboardsOfEveryLanguage) {
    std::optional<std::string> text = Resources::Text(LettersArrays::kResource);
    ASSERT_TRUE(text);
    // Adds up the row lengths, which is the number of keys a keyboard has room for.
    auto sum = [](const std::vector<int>& rows) {
        int n = 0;
        for (int r : rows)
            n += r;
        return static_cast<size_t>(n);
    };
    for (const Locale& l : AllLocales()) {
        SCOPED_TRACE(std::string(l.displayName));
        Letters vowels = LettersArrays::ParseLetters(*text, "Vowels", l.displayName);
        Letters consonants = LettersArrays::ParseLetters(*text, "Consonants", l.displayName);
        Letters all = LettersArrays::ParseLetters(*text, "AllLetters", l.displayName);

        // Alphabets and row lengths are kept separately, so adding a letter to one means changing
        // the other as well.
        EXPECT_EQ(vowels.size(), sum(KeyboardRows(KeyboardKind::Vowels, l.displayName)));
        EXPECT_EQ(consonants.size(), sum(KeyboardRows(KeyboardKind::Consonants, l.displayName)));
        EXPECT_EQ(all.size(), sum(KeyboardRows(KeyboardKind::AllLetters, l.displayName)));

        // A set drops repeats, so a set smaller than its list gives away a letter listed twice.
        std::set<std::string> v(vowels.begin(), vowels.end());
        std::set<std::string> c(consonants.begin(), consonants.end());
        std::set<std::string> a(all.begin(), all.end());
        EXPECT_EQ(v.size(), vowels.size()) << "repeated vowel";
        EXPECT_EQ(c.size(), consonants.size()) << "repeated consonant";
        EXPECT_EQ(a.size(), all.size()) << "repeated letter";
        for (const std::string& x : v) {
            EXPECT_FALSE(c.count(x)) << x << " is both vowel and consonant";
            EXPECT_TRUE(a.count(x)) << x << " cannot be typed";
        }
        for (const std::string& x : c)
            EXPECT_TRUE(a.count(x)) << x << " cannot be typed";
        // The loops above show that vowels and consonants are all in the full alphabet. This one
        // closes the circle, so the full alphabet is exactly the two groups together.
        for (const std::string& x : a) {
            EXPECT_TRUE(v.count(x) || c.count(x)) << x << " can be neither bought nor named";
            // Upper-casing must leave the letter unchanged. It takes the locale's code because the
            // result can depend on it: "i" becomes "İ" in Turkish and "I" in English.
            EXPECT_EQ(ToUpperLetter(x, l.code), x) << x << " is not upper case";
        }
    }
}

}  // namespace
}  // namespace velmora
