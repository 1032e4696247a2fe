#include "server/NickRules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace velmora::server {
namespace {

TEST(NickRules, VerdictsForTypedNicks) {
    NickRules rules({"bad", "rotten"});
    const std::pair<const char*, NickVerdict> cases[] = {
        {"Ala", NickVerdict::Ok},
        {"Żółw_99", NickVerdict::Ok},
        {"Άλφα", NickVerdict::Ok},
        {"Ёжик", NickVerdict::Ok},
        {"Jan Kowalski", NickVerdict::Ok},
        {"a.b-c", NickVerdict::Ok},
        {"Jo", NickVerdict::Malformed},         // too short
        {"Sixteen_chars_ok", NickVerdict::Ok},  // 16: the longest allowed
        {"Seventeen_chars_x", NickVerdict::Malformed},
        {"ŻŻŻŻŻŻŻŻŻŻŻŻŻŻŻŻ", NickVerdict::Ok},  // counted in characters, not bytes
        {" Ala", NickVerdict::Malformed},
        {"Ala ", NickVerdict::Malformed},
        {"A  la", NickVerdict::Malformed},
        {"1234", NickVerdict::Malformed},  // at least one letter
        {"Ala\tMa", NickVerdict::Malformed},
        {"Ala<b>", NickVerdict::Malformed},
        {"Ala\xff", NickVerdict::Malformed},          // not UTF-8
        {"Ala\xe2\x80\x8b", NickVerdict::Malformed},  // zero-width space
        {"😀Ala", NickVerdict::Malformed},
        {"\u0410la", NickVerdict::Malformed},  // a Cyrillic capital among Latin letters
        {"Ivan_\u0418\u0432\u0430\u043d", NickVerdict::Malformed},  // two alphabets
        {"Ala\u200f", NickVerdict::Malformed},                      // a right-to-left mark
        {"bad", NickVerdict::Offensive},
        {"BAD_boy", NickVerdict::Offensive},
        {"b.a.d", NickVerdict::Offensive},
        {"Badminton", NickVerdict::Ok},  // short word inside a longer one
        {"ROTTEN", NickVerdict::Offensive},
        {"soRotten1", NickVerdict::Offensive},  // longer words anywhere
        {"r_o_t_t_e_n", NickVerdict::Offensive},
        // One script a nick; digits, marks and separators go with any.
        {"\xd0\x90lice", NickVerdict::Malformed},   // a Cyrillic "А" among Latin letters
        {"Pay\xce\xa1al", NickVerdict::Malformed},  // a Greek "Ρ"
        {"Ёжик_2", NickVerdict::Ok},
        {"ひらがなカタカナ漢字", NickVerdict::Ok},  // Japanese writes with three
        {"한국漢字", NickVerdict::Ok},
        {"ひらがな한국", NickVerdict::Malformed},
    };
    for (const auto& [nick, verdict] : cases)
        EXPECT_EQ(rules.Check(nick), verdict) << nick;
}

TEST(NickRules, KeysIgnoreCaseAndUnicodeForm) {
    EXPECT_EQ(NickRules::Key("Ala"), NickRules::Key("aLA"));
    EXPECT_EQ(NickRules::Key("ŻÓŁW"), NickRules::Key("żółw"));
    EXPECT_EQ(NickRules::Key("Straße"), NickRules::Key("STRASSE"));
    // "é" typed as one character or as "e" and a combining accent.
    EXPECT_EQ(NickRules::Key("Andr\xc3\xa9"), NickRules::Key("Andre\xcc\x81"));
    EXPECT_NE(NickRules::Key("Ala"), NickRules::Key("Ała"));
}

// Nicks that look the same have one key, whatever script or letters they are made of.
TEST(NickRules, LookAlikesShareAKey) {
    const std::pair<const char*, const char*> same[] = {
        {"COKE", "\xd0\xa1\xd0\x9e\xd0\x9a\xd0\x95"},  // all Cyrillic
        {"coke", "\xd1\x81\xd0\xbe\xd0\xba\xd0\xb5"},  // and in small letters
        {"Cola", "C0la"},                              // a zero for the "o"
        {"Alice", "AIice"},                            // an "I" for the "l"
    };
    for (const auto& [a, b] : same)
        EXPECT_EQ(NickRules::Key(a), NickRules::Key(b)) << a << " / " << b;
    EXPECT_NE(NickRules::Key("Alice"), NickRules::Key("Alicia"));
}

TEST(NickRules, ShippedListsCoverTheirLanguages) {
    NickRules rules = NickRules::LoadFrom(std::string(VELMORA_SERVER_RESOURCES_DIR) + "/bad_words");
    EXPECT_GT(rules.WordCount(), 50u);
    for (const char* nick :
         {"FUCKER", "Kurwa_Mac", "СУКА", "Cabrones", "Scheisse1", "cazzone", "Røvhul",
          // Greek capitals and a final sigma, Turkish dotted capitals.
          "ΜΑΛΑΚΑΣ", "SİKTİR", "Курва_1", "perkele"})
        EXPECT_EQ(rules.Check(nick), NickVerdict::Offensive) << nick;
    // Ordinary words that hold a short rude syllable.
    for (const char* nick : {"Marysia", "Команда", "Γιώργος", "Sikke", "Pekka"})
        EXPECT_EQ(rules.Check(nick), NickVerdict::Ok) << nick;
}

// A word of one language's list can hide inside a common name of another; the
// opponents' names of every language are nicks a player may well choose.
TEST(NickRules, NoShippedFirstNameIsRefused) {
    const std::filesystem::path resources(VELMORA_SERVER_RESOURCES_DIR);
    NickRules rules = NickRules::LoadFrom(resources / "bad_words");
    int names = 0;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(resources.parent_path())) {
        const std::string file = entry.path().filename().string();
        if (entry.path().extension() != ".ini" ||
            !file.starts_with("Names") && !file.starts_with("names_"))
            continue;
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            if (!line.starts_with("name_") || line.find('=') == std::string::npos)
                continue;
            std::string name = line.substr(line.find('=') + 1);
            name.erase(0, name.find_first_not_of(' '));
            ++names;
            EXPECT_NE(rules.Check(name), NickVerdict::Offensive) << name << " in " << file;
        }
    }
    EXPECT_GT(names, 100);
}

}  // namespace
}  // namespace velmora::server
