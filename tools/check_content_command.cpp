// velmora-tool check-content [--report] [RESOURCES_DIR]: checks every shipped resource the game
// reads and prints one line per problem, "file: place: problem". Exit 1 when anything
// is wrong, so CI stops content that would leave a player with an unplayable level.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <set>

#include "engine/core/Numbers.h"
#include "engine/formats/Ini.h"
#include "engine/io/Resources.h"
#include "game/content/QuestionFit.h"
#include "game/content/QuestionsData.h"
#include "game/content/QuestionsLoader.h"
#include "game/game_room/BotProfile.h"
#include "game/localization/KeyboardRows.h"
#include "game/localization/LettersArrays.h"
#include "game/localization/Locales.h"
#include "game/player_state/NamesManager.h"
#include "tools/Command.h"
#include "tools/ContentChecks.h"
#include "tools/QuestionsReport.h"

namespace velmora::tool {
namespace {

// Used for both the question files and the bot profiles, whose worlds are numbered from 1.
constexpr int kStoryWorlds = 29;
// Enough that a player does not meet the same puzzle again soon.
constexpr int kMinPuzzlesPerWorld = 12;
// More names than any level has opponents of one gender.
constexpr int kMinNames = 4;

// Compares the letters of each language with the keys of its keyboards, then the three lists with
// one another: vowels and consonants must not overlap, and both must be found among the full set
// of letters.
void CheckAlphabets(ContentReport& report) {
    const char* file = "Keyboards";
    if (!Resources::Exists(file)) {
        report.Problem(file, "", "missing");
        return;
    }
    const std::pair<KeyboardKind, std::string_view> kinds[] = {
        {KeyboardKind::Vowels, LettersArrays::kVowels},
        {KeyboardKind::Consonants, LettersArrays::kConsonants},
        {KeyboardKind::AllLetters, LettersArrays::kAllLetters}};
    for (const Locale& locale : AllLocales()) {
        std::map<KeyboardKind, std::vector<std::string>> lists;
        for (auto [kind, section] : kinds) {
            auto letters = LettersArrays::GetLettersArray(section, locale.displayName);
            auto rows = KeyboardRows(kind, locale.code);
            // The rows hold key counts, so their sum is the number of letters needed: rows of 10,
            // 9 and 7 want 26 letters.
            int keys = 0;
            for (int r : rows)
                keys += r;
            const std::string place = std::string(section) + " " + std::string(locale.displayName);
            if (static_cast<int>(letters.size()) != keys)
                report.Problem(file, place,
                               std::to_string(letters.size()) + " letters for " +
                                   std::to_string(keys) + " keys");
            // The set drops duplicates, so a smaller size than the list's means a repeated letter.
            // The count check above cannot tell, as a repeat may fill the place of a forgotten
            // letter.
            std::set<std::string> unique(letters.begin(), letters.end());
            if (unique.size() != letters.size())
                report.Problem(file, place, "a letter is listed twice");
            // The move leaves letters empty, so it has to follow the checks above. The lists are
            // kept because the comparisons below need the three kinds together.
            lists[kind] = std::move(letters);
        }
        const auto& all = lists[KeyboardKind::AllLetters];
        const auto& vowels = lists[KeyboardKind::Vowels];
        for (const auto& c : lists[KeyboardKind::Consonants]) {
            if (std::find(vowels.begin(), vowels.end(), c) != vowels.end())
                report.Problem(file, std::string(locale.displayName),
                               "'" + c + "' is both a vowel and a consonant");
            if (std::find(all.begin(), all.end(), c) == all.end())
                report.Problem(file, std::string(locale.displayName),
                               "consonant '" + c + "' cannot be typed");
        }
        for (const auto& v : vowels)
            if (std::find(all.begin(), all.end(), v) == all.end())
                report.Problem(file, std::string(locale.displayName),
                               "vowel '" + v + "' cannot be typed");
    }
}

// Expects the file to exist; CheckQuestions has tested that. The caller shares seen between the
// worlds of one language, so a puzzle repeated in a later world is reported there, against the
// later file.
void CheckQuestionFile(ContentReport& report, int world, const Locale& locale,
                       std::set<std::string>& seen) {
    const std::string name = QuestionsData::GetFileName(world, locale.code);
    const IniFile file = IniFile::FromResource(name);
    const auto questions = QuestionsLoader{}.LoadQuestions(file);
    if (questions.empty())
        report.Problem(name, "question_0", "no questions (the first section must be question_0)");
    else if (static_cast<int>(questions.size()) < kMinPuzzlesPerWorld)
        report.Problem(name, "",
                       std::to_string(questions.size()) + " puzzles; a world needs " +
                           std::to_string(kMinPuzzlesPerWorld));
    // Sections past a gap are never read: the author meant them to be.
    for (const std::string& section : file.Sections()) {
        const std::string_view prefix = QuestionsLoader::questionKeyPrefix;
        if (!section.starts_with(prefix))
            continue;
        // With 12 puzzles loaded, ids 0 to 11 are in use. If question_12 is missing, question_13
        // gives 13 >= 12 and is reported. A suffix that is no number is passed over.
        const auto n = ParseInt<int>(std::string_view(section).substr(prefix.size()));
        if (n && *n >= static_cast<int>(questions.size()))
            report.Problem(name, section, "comes after a gap in the numbering and is never read");
    }
    // Built once for the file, since it depends on the language alone.
    const auto alphabet = QuestionFit::Alphabet(locale.code);
    for (const Question& q : questions) {
        const std::string place =
            std::string(QuestionsLoader::questionKeyPrefix) + std::to_string(q.QuestionId());
        // Asks for the key itself, because the loaded text cannot tell a missing key from an empty
        // value.
        if (!file.HasKey(place, QuestionsLoader::questionKey))
            report.Problem(name, place, "no question_text");
        if (q.Hint().empty())
            report.Problem(name, place, "no hint");
        // An empty string from Problem means that the text fits.
        if (std::string problem = QuestionFit::Problem(q.Text(), locale.code, alphabet);
            !problem.empty())
            report.Problem(name, place, problem);
        // Empty texts stay out of the set, or the second puzzle without text would also be
        // reported as a repeat. The insert fails exactly when the text is already there.
        if (!q.Text().empty() && !seen.insert(q.Text()).second)
            report.Problem(name, place, "repeats an earlier puzzle: " + q.Text());
    }
}

// Finds how many worlds each language has, reports the first one missing from story mode, and
// checks the files that are there.
void CheckQuestions(ContentReport& report) {
    bool english = false;
    for (const Locale& locale : AllLocales()) {
        int worlds = 0;
        // Counts up to the first missing file. With worlds 1 to 10 and 12 present the count is 10:
        // world 11 is reported and world 12 is not opened.
        while (Resources::Exists(QuestionsData::GetFileName(worlds + 1, locale.code)))
            ++worlds;
        // Notes that English is in the list of languages, even if its files are missing; that case
        // is reported just below, like for other languages.
        english = english || locale.code == "en";
        if (worlds == 0) {
            // The player could still pick it, and would get English puzzles or, on a
            // board without Latin letters, none at all.
            report.Problem(QuestionsData::GetFileName(1, locale.code), "",
                           "missing: " + std::string(locale.englishName) +
                               " can be selected but has no puzzles of its own");
            continue;
        }
        if (worlds < kStoryWorlds)
            report.Problem(QuestionsData::GetFileName(worlds + 1, locale.code), "",
                           "missing: story mode needs " + std::to_string(kStoryWorlds) + " worlds");
        // A new set for each language, so the same text in two languages is no repeat.
        std::set<std::string> seen;
        for (int world = 1; world <= worlds; ++world)
            CheckQuestionFile(report, world, locale, seen);
    }
    if (!english)
        report.Problem(QuestionsData::GetFileName(1, "en"), "",
                       "missing: every language falls back to English");
}

// Each entry of pairs is a name without its prefix: "chance_to_buy_vowels" stands for the keys
// min_chance_to_buy_vowels and max_chance_to_buy_vowels. Both must be numbers from 0 to 1, and the
// two may be equal.
void CheckRanges(ContentReport& report, const std::string& name, const IniFile& file,
                 const std::string& section, const std::vector<std::string>& pairs) {
    for (const std::string& what : pairs) {
        float lo = 0, hi = 0;
        bool ok = true;
        // The second character tells the two prefixes apart further down: 'i' stores the value as
        // the lower bound, 'a' as the upper.
        for (const char* end : {"min_", "max_"}) {
            const std::string key = end + what;
            auto raw = file.Find(section, key);
            if (!raw) {
                report.Problem(name, section + "/" + key, "missing (reads as 1)");
                // Keeps the comparison after the loop from using a bound that was not read. With
                // min 0.2 and no max, hi is still 0 and would give a second, misleading problem.
                ok = false;
                continue;
            }
            // NAN as the default marks a value that does not parse. It needs its own test, as both
            // comparisons are false for NaN.
            float v = file.GetFloat(section, key, NAN);
            if (std::isnan(v) || v < 0 || v > 1) {
                report.Problem(name, section + "/" + key,
                               "'" + *raw + "' is not a chance between 0 and 1");
                ok = false;
            }
            (end[1] == 'i' ? lo : hi) = v;
        }
        if (ok && lo > hi)
            report.Problem(name, section + "/" + what, "min is above max");
    }
}

// Checks two sets of files: one per story world with the letter and vowel chances, and one per
// level type with the same chances plus the solving bands.
void CheckBotProfiles(ContentReport& report) {
    const std::vector<std::string> chances = {"chance_get_correct_letter", "chance_to_buy_vowels",
                                              "chance_to_get_correct_vowel"};
    for (int world = 1; world <= kStoryWorlds; ++world) {
        const std::string name = BotProfile::WorldResource(world);
        if (!Resources::Exists(name)) {
            report.Problem(name, "", "missing");
            continue;
        }
        CheckRanges(report, name, IniFile::FromResource(name), "world_bots", chances);
    }
    for (LevelType type : {LevelType::Normal, LevelType::MiniBoss, LevelType::Boss}) {
        const std::string name = BotProfile::TypeResource(type);
        if (!Resources::Exists(name)) {
            report.Problem(name, "", "missing");
            continue;
        }
        const IniFile file = IniFile::FromResource(name);
        CheckRanges(report, name, file, "bot_data", chances);
        int bands = 0;
        // Bands are numbered from 0 without gaps; the count ends at the first missing section, so
        // a band after a gap is not checked.
        while (file.HasSection("guessed_sentence_ratio_" + std::to_string(bands))) {
            const std::string section = "guessed_sentence_ratio_" + std::to_string(bands);
            CheckRanges(report, name, file, section,
                        {"guessed_sentence_ratio", "chance_to_guess_sentence",
                         "chance_to_get_correct_sentence"});
            ++bands;
        }
        if (bands == 0)
            report.Problem(name, "guessed_sentence_ratio_0",
                           "no solving bands: opponents only solve at the end");
    }
}

// Counts name_0, name_1 and so on up to the first missing key. With name_0 to name_2 and then
// name_4 the count is 3, which is below kMinNames and gets reported.
void CheckNameList(ContentReport& report, const std::string& name, const std::string& section) {
    if (!Resources::Exists(name)) {
        report.Problem(name, "", "missing");
        return;
    }
    const IniFile file = IniFile::FromResource(name);
    int count = 0;
    while (file.HasKey(section, "name_" + std::to_string(count))) {
        // An empty name is reported but still counted, so the names after it are checked too.
        if (file.GetString(section, "name_" + std::to_string(count)).empty())
            report.Problem(name, section + "/name_" + std::to_string(count), "empty name");
        ++count;
    }
    if (count < kMinNames)
        report.Problem(
            name, section,
            std::to_string(count) + " names; a level needs at least " + std::to_string(kMinNames));
}

void CheckNames(ContentReport& report) {
    // The shared lists are what a language without its own falls back to.
    CheckNameList(report, "NamesMale", "names");
    CheckNameList(report, "NamesFemale", "names");
    for (const Locale& locale : AllLocales()) {
        const std::string rotation = "Names/names_" + std::string(locale.code);
        // CheckNameList reports a missing file itself, but it is called twice for this one, for
        // two sections. Testing here gives one problem instead of two.
        if (!Resources::Exists(rotation)) {
            report.Problem(rotation, "", "missing");
        } else {
            CheckNameList(report, rotation, "female");
            CheckNameList(report, rotation, "male");
        }
        CheckNameList(report, AvatarNames::Resource("NamesMale", locale.code), "names");
        CheckNameList(report, AvatarNames::Resource("NamesFemale", locale.code), "names");
    }
}

// The server refuses nicks by these lists; one per game language, no other.
void CheckBadWords(ContentReport& report) {
    const std::string folder = "server/bad_words";
    for (const Locale& locale : AllLocales()) {
        const std::string name = folder + "/" + std::string(locale.code) + ".txt";
        std::ifstream in(Resources::Root() / name);
        if (!in.is_open()) {
            report.Problem(
                name, "",
                "missing: nicks in " + std::string(locale.englishName) + " are not checked");
            continue;
        }
        int words = 0;
        // Blank lines and lines starting with "#" are not words. In a file with Windows line ends
        // a blank line can arrive as a lone "\r", which must not count either.
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] != '#' && line != "\r")
                ++words;
        if (words == 0)
            report.Problem(name, "", "no words");
    }
    // With the error code, a folder that cannot be opened gives an empty loop instead of an
    // exception. The loop above has then already reported the missing lists.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(Resources::Root() / folder, ec)) {
        // The file name without its extension must be a language code, as in "hr" for hr.txt.
        // Files with other extensions are left alone.
        const std::string code = entry.path().stem().string();
        if (entry.path().extension() == ".txt" && !FindLocaleByCode(code))
            report.Problem(folder + "/" + entry.path().filename().string(), "",
                           "not a language of the game");
    }
}

void CheckStrings(ContentReport& report) {
    const std::string englishName = "Strings/en";
    if (!Resources::Exists(englishName)) {
        report.Problem(englishName, "", "missing: every language falls back to it");
        return;
    }
    const IniFile english = IniFile::FromResource(englishName);
    // Keys from the English sections are pooled, so a translation may keep a key under another
    // section. Keys that a translation lacks are not reported.
    std::set<std::string> keys;
    for (const std::string& section : english.Sections())
        for (const std::string& key : english.Keys(section))
            keys.insert(key);
    for (const Locale& locale : AllLocales()) {
        const std::string name = "Strings/" + std::string(locale.code);
        if (!Resources::Exists(name)) {
            report.Problem(name, "", "missing");
            continue;
        }
        const IniFile table = IniFile::FromResource(name);
        for (const std::string& section : table.Sections())
            for (const std::string& key : table.Keys(section))
                if (!keys.contains(key))
                    report.Problem(name, key, "not an English key: nothing looks it up");
    }
}

// Points the resources root at the given folder, runs the registered checks into one report, and
// puts the old root back before choosing the exit code.
int RunCheckContent(CommandContext& ctx) {
    // A copy, so that the flag can be taken out wherever it stands: both "--report DIR" and "DIR
    // --report" leave just the folder.
    std::vector<std::string> args = ctx.args;
    const auto reportFlag = std::find(args.begin(), args.end(), "--report");
    const bool withReport = reportFlag != args.end();
    if (withReport)
        args.erase(reportFlag);
    if (args.size() > 1) {
        ctx.err << "usage: velmora-tool check-content [--report] [RESOURCES_DIR]\n";
        return kUsage;
    }
    // The root is shared by the whole process, and RunTool is also called in-process, so later
    // calls must find it as it was.
    const std::filesystem::path oldRoot = Resources::Root();
    if (!args.empty()) {
        // Refused before the root is changed, so this return has nothing to restore. A misspelled
        // flag also ends here, taken for a folder name.
        if (!std::filesystem::is_directory(args[0])) {
            ctx.err << "velmora-tool check-content: not a folder: " << args[0] << "\n";
            return kUsage;
        }
        Resources::SetRoot(args[0]);
    }
    ContentReport report(ctx.out);
    std::string checked;
    for (const ContentCheck& check : ContentChecks()) {
        check.run(report);
        checked += (checked.empty() ? "" : ", ") + check.name;
    }
    // Read while the checked folder is still set, because the success line is printed after the
    // old root is back.
    const std::string root = Resources::Root().string();
    // Has to come before the root is restored, since it reads the folder that is set. Its findings
    // do not add to report.problems().
    if (withReport)
        WriteQuestionsReport(ctx.out);
    Resources::SetRoot(oldRoot);
    if (report.problems())
        return kProblems;
    // A silent success reads like nothing was looked at.
    ctx.out << "check-content: no problems in " << root << " (" << checked << ")\n";
    return kOk;
}

const bool registered =
    RegisterCommand("check-content", "check-content [--report] [RESOURCES_DIR]", RunCheckContent);
// Calling the lambda in the initialiser makes the registrations at static initialisation. Their
// order here is the order in which these checks print and are named in the success line. Checks
// from other source files join the same list, at a place that depends on which file initialises
// first.
const bool checks = [] {
    RegisterContentCheck("alphabets", CheckAlphabets);
    RegisterContentCheck("questions", CheckQuestions);
    RegisterContentCheck("bot profiles", CheckBotProfiles);
    RegisterContentCheck("names", CheckNames);
    RegisterContentCheck("strings", CheckStrings);
    RegisterContentCheck("bad words", CheckBadWords);
    return true;
}();

}  // namespace
}  // namespace velmora::tool
