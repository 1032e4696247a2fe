/*
 * Tests upper-casing and letter splitting for text that ends up on a board of tiles. The rule
 * throughout is that one character stays one character, because a result of another length would
 * no longer match the tiles. Invalid UTF-8 is dropped, and combining marks are merged into their
 * letter or removed.
 */
#include <gtest/gtest.h>

#include "game/localization/TextCase.h"

namespace velmora {
namespace {

struct CaseCase {
    const char* lang;
    const char* in;
    const char* out;
};

TEST(ToUpperLetter, FollowsTheLanguageOneLetterForOne) {
    // ß stays because its usual capital form is two letters. Greek vowels lose their accents, but
    // the rule covers Greek letters only: é under "el" still becomes É.
    const CaseCase cases[] = {
        {"tr", "i", "İ"}, {"tr", "ı", "I"}, {"tr", "ş", "Ş"}, {"tr", "ğ", "Ğ"}, {"en", "i", "I"},
        {"pl", "i", "I"}, {"de", "ß", "ß"}, {"de", "ä", "Ä"}, {"de", "ẞ", "ẞ"}, {"pl", "ż", "Ż"},
        {"ro", "ș", "Ș"}, {"ru", "ё", "Ё"}, {"bg", "ъ", "Ъ"}, {"el", "ά", "Α"}, {"el", "ς", "Σ"},
        {"el", "ώ", "Ω"}, {"el", "ή", "Η"}, {"el", "ΐ", "Ι"}, {"el", "Ϋ", "Υ"}, {"el", "ῷ", "Ω"},
        {"el", "é", "É"}, {"cs", "ů", "Ů"}, {"hu", "ő", "Ő"}, {"da", "å", "Å"}, {"en", "Q", "Q"},
        {"en", "7", "7"}, {"en", "ŉ", "ŉ"},  // would be two letters; stays
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToUpperLetter(c.in, c.lang), c.out) << c.lang << " " << c.in;
}

TEST(ToUpper, KeepsTheNumberOfCharacters) {
    const CaseCase cases[] = {
        {"tr", "istanbul ılık", "İSTANBUL ILIK"},
        {"en", "istanbul", "ISTANBUL"},
        {"de", "Straße#groß", "STRAßE#GROß"},
        {"el", "Αθήνα ή Πειραιάς; ναϊσκος", "ΑΘΗΝΑ Η ΠΕΙΡΑΙΑΣ; ΝΑΙΣΚΟΣ"},
        {"pl", "zażółć gęślą jaźń", "ZAŻÓŁĆ GĘŚLĄ JAŹŃ"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        std::string up = ToUpper(c.in, c.lang);
        EXPECT_EQ(up, c.out) << c.lang << " " << c.in;
        EXPECT_EQ(CountCharacters(up), CountCharacters(c.in)) << c.in;
    }
}

TEST(ToUpper, DropsInvalidUtf8) {
    // The literal is split because a hex escape takes in every hex digit after it, and the "b"
    // would become part of \xFF. The unfinished sequence at the end is dropped as well.
    EXPECT_EQ(ToUpper("a\xFF"
                      "b\xC3",
                      "en"),
              "AB");
    // Two bytes of a three-byte character leave nothing behind.
    EXPECT_EQ(ToUpper("\xE2\x82", "tr"), "");
    EXPECT_EQ(ToUpper("\xED\xA0\x80x", "en"), "X");  // an encoded surrogate is not a letter
}

TEST(SplitLetters, OneEntryPerBoardTile) {
    using V = std::vector<std::string>;
    EXPECT_EQ(SplitLetters("ŻÓŁW"), (V{"Ż", "Ó", "Ł", "W"}));
    EXPECT_EQ(SplitLetters("A B#C"), (V{"A", " ", "B", "#", "C"}));
    // Decomposed letters become the composed keys of the keyboards.
    EXPECT_EQ(SplitLetters("Z\xCC\x87"
                           "E\xCC\x81"),
              (V{"Ż", "É"}));
    // A stress mark over a Cyrillic vowel has no composed letter: the vowel stays.
    EXPECT_EQ(SplitLetters("МА\xCC\x81МА"), (V{"М", "А", "М", "А"}));
    // A combining mark with no letter before it has nothing to join and makes no tile of its own.
    EXPECT_EQ(SplitLetters("\xCC\x81"
                           "A"),
              (V{"A"}));
    EXPECT_EQ(SplitLetters("A\xFF\xFE"
                           "B"),
              (V{"A", "B"}));
    EXPECT_EQ(SplitLetters(""), V{});
    // A character outside the basic plane, four bytes long in UTF-8, is still one entry.
    EXPECT_EQ(SplitLetters("😀x"), (V{"😀", "x"}));
}

}  // namespace
}  // namespace velmora
