/*
 * Checks the INI reader and writer in memory and on disk: parsing text, typed reads with defaults,
 * edits, and saving. Keys before the first header belong to a section with an empty name. Bad
 * lines and unreadable values do not stop a read: the line is skipped with a warning, the value
 * replaced by the caller's default. Many write tests parse the written text again, so they check
 * what a later load would see and not the exact layout.
 */
#include "engine/formats/Ini.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/io/Resources.h"
#include "engine/io/io_test_dir.h"

namespace velmora {
namespace {

using test::ScratchDir;

// Holds the awkward but valid forms: both comment signs, a key with no blanks around '=', a second
// '=' inside a value, quotes, and a section without keys. The round-trip and save tests use it
// too.
const char* kSample =
    "; wheel layouts\n"
    "top = 1\n"
    "[wheel_default]\n"
    "type_0 = 100,200,300\n"
    "type_9999991=bankrupt\n"
    "\n"
    "[question_0]\n"
    "question_text = A = B, really\n"
    "hint = \"quoted\"\n"
    "[empty]\n"
    "[question_1]\n"
    "# another comment\n"
    "question_text = second\n";

TEST(IniParse, ReadsSectionsKeysAndTopLevelKeys) {
    LogCapture log;
    IniFile ini = IniFile::Parse(kSample, "sample");
    // None of these forms may count as malformed.
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    EXPECT_EQ(ini.GetString("", "top"), "1");
    EXPECT_EQ(ini.GetString("wheel_default", "type_0"), "100,200,300");
    EXPECT_EQ(ini.GetString("wheel_default", "type_9999991"), "bankrupt");
    // Split at the first '='; quotes are part of the value.
    EXPECT_EQ(ini.GetString("question_0", "question_text"), "A = B, really");
    EXPECT_EQ(ini.GetString("question_0", "hint"), "\"quoted\"");
    // A header alone creates the section, even with no keys under it.
    EXPECT_TRUE(ini.HasSection("empty"));
    EXPECT_TRUE(ini.Keys("empty").empty());
    EXPECT_FALSE(ini.HasSection("question_2"));
    EXPECT_FALSE(ini.HasSection("Question_0"));  // case-sensitive
    EXPECT_TRUE(ini.HasKey("question_1", "question_text"));
    EXPECT_FALSE(ini.HasKey("question_1", "hint"));
    EXPECT_FALSE(ini.HasKey("nowhere", "hint"));
    // Sections come in file order. The empty name is listed because "top" stands before the first
    // header.
    EXPECT_EQ(ini.Sections(),
              (std::vector<std::string>{"", "wheel_default", "question_0", "empty", "question_1"}));
}

TEST(IniParse, BomCrlfAndDuplicates) {
    // The text opens with a UTF-8 byte order mark. If it were kept, the first line would not begin
    // with '[' and the header would be lost.
    IniFile ini = IniFile::Parse(
        "\xEF\xBB\xBF[names]\r\nname_0 = ANNA\r\nname_1 = OLA\r\nname_0 = EWA\r\n[names]\r\nname_2 "
        "= "
        "ZOE\r\n");
    EXPECT_TRUE(ini.HasSection("names"));
    EXPECT_EQ(ini.GetString("names", "name_0"), "EWA");  // later duplicate wins
    EXPECT_EQ(ini.GetString("names", "name_2"), "ZOE");  // repeated header continues the section
    // A duplicate replaces the value but keeps the key's first position, so name_0 still leads.
    // The carriage returns must not end up in names or values either.
    EXPECT_EQ(ini.Keys("names"), (std::vector<std::string>{"name_0", "name_1", "name_2"}));
    EXPECT_EQ(ini.Sections().size(), 1u);
}

// The log names the source passed to Parse and the line, counted from 1: the text without '=' is
// the third line, so it is reported as bots:3.
TEST(IniParse, MalformedLinesSkippedWithOneWarningEach) {
    LogCapture log;
    IniFile ini = IniFile::Parse(
        "[ok]\n"
        "a = 1\n"
        "no equals sign here\n"
        "[unclosed\n"
        " = value without key\n"
        "b = 2\n",
        "bots");
    EXPECT_EQ(log.Count(LogLevel::Warning), 3);
    EXPECT_TRUE(log.Contains("bots:3"));
    EXPECT_TRUE(log.Contains("bots:4"));
    EXPECT_TRUE(log.Contains("bots:5"));
    // Reading goes on after a bad line, in the section it was in.
    EXPECT_EQ(ini.GetInt("ok", "a"), 1);
    // This key follows the broken header, which neither opens a section nor closes "ok".
    EXPECT_EQ(ini.GetInt("ok", "b"), 2);
    EXPECT_FALSE(ini.HasSection("unclosed"));
}

TEST(IniValues, NumbersAndDefaults) {
    IniFile ini = IniFile::Parse(
        "[v]\n"
        "int = 42\nneg = -7\nplus = +5\nmixed = 12abc\nempty =\nspace = 1 2\nbig = 99999999999\n"
        "float = 0.25\nexp = 1e3\nintf = 3\ncomma = 0,5\nnan = nan\n"
        "t = TRUE\nf = off\nmaybe = perhaps\n");
    // The default of -1 occurs in none of the texts, so getting it back shows that the value was
    // refused. A number must fill the whole value: "12abc" is not read as 12, and 99999999999 is
    // not cut down to fit an int.
    struct IntCase {
        const char* key;
        int expected;
    };
    for (auto [key, expected] : std::initializer_list<IntCase>{{"int", 42},
                                                               {"neg", -7},
                                                               {"plus", 5},
                                                               {"mixed", -1},
                                                               {"empty", -1},
                                                               {"space", -1},
                                                               {"big", -1},
                                                               {"float", -1},
                                                               {"missing", -1}})
        EXPECT_EQ(ini.GetInt("v", key, -1), expected) << key;
    EXPECT_EQ(ini.GetInt("nosection", "int", 9), 9);

    // Floats also accept whole numbers and exponents, but not a decimal comma or nan.
    struct FloatCase {
        const char* key;
        float expected;
    };
    for (auto [key, expected] : std::initializer_list<FloatCase>{{"float", 0.25f},
                                                                 {"exp", 1000.f},
                                                                 {"intf", 3.f},
                                                                 {"comma", -1.f},
                                                                 {"nan", -1.f},
                                                                 {"mixed", -1.f},
                                                                 {"empty", -1.f},
                                                                 {"missing", -1.f}})
        EXPECT_EQ(ini.GetFloat("v", key, -1.f), expected) << key;

    // Letter case does not matter for the words.
    EXPECT_TRUE(ini.GetBool("v", "t"));
    // The default is the opposite of the expected result, so this passes only if "off" was really
    // read.
    EXPECT_FALSE(ini.GetBool("v", "f", true));
    EXPECT_TRUE(ini.GetBool("v", "maybe", true));
    EXPECT_TRUE(ini.GetBool("v", "int", true));  // 42 is neither
    EXPECT_EQ(ini.GetString("v", "missing", "dflt"), "dflt");
    // For text, an empty value is an answer of its own. The number readers above fall back to the
    // default for the same key.
    EXPECT_EQ(ini.GetString("v", "empty", "dflt"), "");  // present but empty
    EXPECT_EQ(ini.Find("v", "missing"), std::nullopt);
}

TEST(IniValues, FloatsIgnoreTheProcessLocale) {
    // A locale with a decimal comma, when the machine has one.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string that old points to.
    std::string saved = old ? old : "C";
    // The second locale is tried only if the first is not installed.
    bool switched =
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "pl_PL.UTF-8");
    IniFile ini;
    ini.SetFloat("s", "f", 2.5f);
    EXPECT_EQ(ini.GetString("s", "f"), "2.5");
    EXPECT_EQ(IniFile::Parse("[s]\nf = 0.75\n").GetFloat("s", "f"), 0.75f);
    // Restored before the skip below, because GTEST_SKIP returns from the test.
    std::setlocale(LC_NUMERIC, saved.c_str());
    if (!switched)
        GTEST_SKIP() << "no decimal-comma locale installed; checked in C locale only";
}

TEST(IniWrite, RoundTripKeepsOrderAndValues) {
    IniFile first = IniFile::Parse(kSample);
    std::string text = first.ToString();
    IniFile second = IniFile::Parse(text);
    EXPECT_EQ(second.Sections(), first.Sections());
    for (const auto& section : first.Sections()) {
        // The key lists must match before values are compared; otherwise the loop below would
        // report one difference many times.
        ASSERT_EQ(second.Keys(section), first.Keys(section)) << section;
        for (const auto& key : first.Keys(section))
            EXPECT_EQ(second.Find(section, key), first.Find(section, key)) << section << "/" << key;
    }
    // Writing what was just read back gives the same text, so repeated load and save cycles do not
    // make it drift.
    EXPECT_EQ(second.ToString(), text);  // stable
}

TEST(IniWrite, SettersDeletionAndTopLevelKeysWrittenFirst) {
    IniFile ini =
        IniFile::Parse("[General]\nCurrent_Question_Index = 3\n[Questions]\nQuestion_0 = 5\n");
    ini.SetInt("General", "Current_Question_Index", 4);  // replaced in place
    ini.SetFloat("Questions", "ratio", 0.1f);
    // This must be written above the first header. Placed at the end, it would be read back as a
    // key of the last section, "Questions".
    ini.SetString("", "version", "2");  // added after the sections exist
    ini.DeleteKey("Questions", "Question_0");
    // Deleting something absent does nothing.
    ini.DeleteKey("Questions", "absent");
    ini.DeleteSection("absent");

    IniFile back = IniFile::Parse(ini.ToString());
    EXPECT_EQ(back.GetInt("General", "Current_Question_Index"), 4);
    EXPECT_EQ(back.GetFloat("Questions", "ratio"), 0.1f);
    EXPECT_FALSE(back.HasKey("Questions", "Question_0"));
    EXPECT_EQ(back.GetString("", "version"), "2");
    EXPECT_FALSE(back.HasKey("General", "version"));

    // Deleting a middle section keeps the ones after it reachable.
    back.SetInt("Later", "k", 11);
    // "Later" stands behind the deleted section, so anything that finds sections by position has
    // to be brought up to date.
    back.DeleteSection("Questions");
    EXPECT_EQ(back.GetInt("Later", "k"), 11);
    EXPECT_EQ(back.Sections(), (std::vector<std::string>{"", "General", "Later"}));
    back.DeleteSection("Later");
    back.DeleteSection("General");
    back.DeleteSection("Questions");
    EXPECT_FALSE(back.HasSection("General"));
    // Setting a key in a deleted section creates it anew, at the end and without its old keys.
    back.SetInt("General", "Current_Question_Index", 0);
    EXPECT_EQ(back.Sections(), (std::vector<std::string>{"", "General"}));
}

TEST(IniWrite, LineBreaksInWrittenTextCannotAddKeys) {
    // A house-ad button text comes from a server.
    IniFile ini;
    // Written as it is, this value would spread over three lines, repeat the header and set
    // tmp_ready to 1.
    ini.SetString("status", "button_text", "Play\n[status]\ntmp_ready = 1\r");
    ini.SetInt("status", "tmp_ready", 0);
    IniFile back = IniFile::Parse(ini.ToString());
    EXPECT_EQ(back.GetInt("status", "tmp_ready", -1), 0);
    EXPECT_EQ(back.Keys("status"), (std::vector<std::string>{"button_text", "tmp_ready"}));
    // The line breaks have become blanks, and the one at the end is gone after reading.
    EXPECT_EQ(back.GetString("status", "button_text"), "Play [status] tmp_ready = 1");
}

TEST(IniFiles, SaveLoadAndMissingFiles) {
    ScratchDir dir;
    LogCapture log;
    // TryLoad tells a missing file from an empty one; Load gives an empty IniFile for both.
    // Neither logs a missing file, as the count at the end of the test shows.
    EXPECT_EQ(IniFile::TryLoad(dir / "nothing"), std::nullopt);
    EXPECT_TRUE(IniFile::Load(dir / "nothing").Sections().empty());

    IniFile ini = IniFile::Parse(kSample);
    auto file = dir / "30" / "pl" / "status.ini";  // folders made on demand
    ASSERT_TRUE(ini.Save(file));
    // A save goes through a temporary file next to the target, and nothing of it may remain
    // afterwards.
    EXPECT_FALSE(std::filesystem::exists(Files::TemporaryFor(file)));
    auto loaded = IniFile::TryLoad(file);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->ToString(), ini.ToString());
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0);
}

TEST(IniFiles, FailedSaveKeepsOldContent) {
    ScratchDir dir;
    auto file = dir / "shuffled_1_pl";
    ASSERT_TRUE(Files::WriteAtomic(file, "[General]\nCurrent_Question_Index = 7\n"));
    // The target's own name is taken by a folder in the way of the .tmp file.
    std::filesystem::create_directory(Files::TemporaryFor(file));
    LogCapture log;
    IniFile changed;
    changed.SetInt("General", "Current_Question_Index", 8);
    EXPECT_FALSE(changed.Save(file));
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    // The old 7 is still there, not the 8 and not an empty file.
    EXPECT_EQ(IniFile::Load(file).GetInt("General", "Current_Question_Index"), 7);
}

TEST(IniFiles, FromResource) {
    ScratchDir dir;
    // The resource root is shared by the whole process, so it is put back at the end of the test.
    auto oldRoot = Resources::Root();
    Resources::SetRoot(dir.Path());
    ASSERT_TRUE(Files::WriteAtomic(dir / "worlds_bots" / "world_bots_3.ini",
                                   "[world_bots]\nmin_chance = 0.5\n"));
    LogCapture log;
    // Resource names are given without the ".ini" ending.
    EXPECT_EQ(
        IniFile::FromResource("worlds_bots/world_bots_3").GetFloat("world_bots", "min_chance"),
        0.5f);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    // Unlike a plain Load, a missing resource is logged, once, and the result is still an empty
    // IniFile.
    EXPECT_TRUE(IniFile::FromResource("worlds_bots/world_bots_4").Sections().empty());
    EXPECT_EQ(log.Count("Resource not found: worlds_bots/world_bots_4"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    Resources::SetRoot(oldRoot);
}

}  // namespace
}  // namespace velmora
