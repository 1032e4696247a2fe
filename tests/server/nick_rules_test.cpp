#include "server/NickRules.h"

#include <gtest/gtest.h>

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
        {"bad", NickVerdict::Offensive},
        {"BAD_boy", NickVerdict::Offensive},
        {"b.a.d", NickVerdict::Offensive},
        {"Badminton", NickVerdict::Ok},  // short word inside a longer one
        {"ROTTEN", NickVerdict::Offensive},
        {"soRotten1", NickVerdict::Offensive},  // longer words anywhere
        {"r_o_t_t_e_n", NickVerdict::Offensive},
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

TEST(NickRules, ShippedListsCoverTheirLanguages) {
    NickRules rules = NickRules::LoadFrom(std::string(VELMORA_SERVER_RESOURCES_DIR) + "/bad_words");
    EXPECT_GT(rules.WordCount(), 50u);
    for (const char* nick : {"FUCKER", "Kurwa_Mac", "СУКА", "Merdeux", "Scheisse1", "cazzone"})
        EXPECT_EQ(rules.Check(nick), NickVerdict::Offensive) << nick;
    EXPECT_EQ(rules.Check("Marysia"), NickVerdict::Ok);
}

}  // namespace
}  // namespace velmora::server
