/*
 * Reads the puzzle files of each locale and prints a report: worlds, puzzle counts, the shortest
 * and longest text of each world, how often each keyboard letter occurs, and texts that are the
 * same as an English one. The English files are read first to build a map from text to its place;
 * every locale is then read and checked against that map. The letter counts come from the laid-out
 * tiles, not from the raw text. A locale with no first world file gets its summary line and
 * nothing more.
 */
#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "engine/io/Resources.h"
#include "game/common/SentenceLayout.h"
#include "game/content/QuestionsData.h"
#include "game/content/QuestionsLoader.h"
#include "game/localization/LettersArrays.h"
#include "game/localization/Locales.h"
#include "game/localization/TextCase.h"
#include "tools/QuestionsReport.h"

namespace velmora::tool {
namespace {

// English puzzles under this category are proper names of places, which the other
// languages may well share ("ROMA", "PARIS").
constexpr std::string_view kEnglishPlaceHint = "Place";

struct Puzzle {
    int world = 0;
    int id = 0;
    std::string text;  // upper-cased, lines joined by spaces
    std::vector<std::string> letters;
};

// Worlds are tried from 1 upwards until a file is missing, so a gap ends the reading: with files
// 1, 2 and 4, only 1 and 2 are read. When hints is given, it receives one entry per puzzle in
// reading order, running on across worlds.
std::vector<std::vector<Puzzle>> ReadLanguage(const Locale& locale,
                                              std::vector<std::string>* hints = nullptr) {
    std::vector<std::vector<Puzzle>> worlds;
    QuestionsLoader loader;
    for (int world = 1; Resources::Exists(QuestionsData::GetFileName(world, locale.code));
         ++world) {
        std::vector<Puzzle>& puzzles = worlds.emplace_back();
        for (const Question& q :
             loader.LoadQuestions(QuestionsData(world, std::string(locale.code)))) {
            Puzzle p{world, q.QuestionId(), ToUpper(q.Text(), locale.code), {}};
            for (const LaidOutTile& tile : LayOutSentence(p.text).tiles)
                p.letters.push_back(tile.character);
            // This must follow the layout above, which is given the text with its line separators
            // still in it.
            std::replace(p.text.begin(), p.text.end(), BoardGeometry::lineSeparator, ' ');
            puzzles.push_back(std::move(p));
            if (hints)
                hints->push_back(q.Hint());
        }
    }
    return worlds;
}

// The number is the count of tiles, which is also what the shortest and longest puzzles are chosen
// by.
std::string Quoted(const Puzzle& p) {
    return p.text + " (" + std::to_string(p.letters.size()) + ")";
}

// Walks the keyboard, not the counts, so a key that never occurs still shows with 0 and is listed
// again on a second line. A letter that is counted but is not among the keys is not printed.
void WriteKeyboard(std::ostream& out, const char* name, const std::vector<std::string>& keys,
                   const std::map<std::string, int>& counts) {
    out << "  " << name << ":";
    std::vector<std::string> unused;
    for (const std::string& key : keys) {
        auto it = counts.find(key);
        const int n = it == counts.end() ? 0 : it->second;
        out << " " << key << " " << n;
        if (n == 0)
            unused.push_back(key);
    }
    out << "\n";
    if (!unused.empty()) {
        out << "  " << name << " no puzzle uses:";
        for (const std::string& key : unused)
            out << " " << key;
        out << "\n";
    }
}

}  // namespace

void WriteQuestionsReport(std::ostream& out) {
    // English texts other languages should not copy, and where they stand.
    std::map<std::string, std::string> english;
    {
        std::vector<std::string> hints;
        const auto worlds = ReadLanguage(EnglishLocale(), &hints);
        // Runs on across worlds to stay in step with the flat list of hints, so it must advance
        // for each puzzle, skipped or not. When a text occurs twice, emplace keeps the first
        // place.
        size_t i = 0;
        for (const auto& puzzles : worlds)
            for (const Puzzle& p : puzzles)
                if (hints[i++] != kEnglishPlaceHint)
                    english.emplace(p.text, QuestionsData::GetFileName(p.world, "en") +
                                                " question_" + std::to_string(p.id));
    }

    for (const Locale& locale : AllLocales()) {
        const auto worlds = ReadLanguage(locale);
        int total = 0;
        for (const auto& puzzles : worlds)
            total += static_cast<int>(puzzles.size());
        out << locale.displayName << ": " << worlds.size() << " worlds, " << total << " puzzles\n";
        if (worlds.empty())
            continue;
        std::map<std::string, int> counts;
        std::vector<std::string> copies;
        for (const auto& puzzles : worlds) {
            if (puzzles.empty()) {
                // An empty world has no puzzle to take its number from, so the number comes from
                // its position: index 2 is world 3.
                out << "  world " << (&puzzles - worlds.data()) + 1 << ": 0 puzzles\n";
                continue;
            }
            // Among equal sizes, minmax_element gives the first as shortest and the last as
            // longest. It needs a puzzle to point at, hence the skip of empty worlds above.
            auto bySize = [](const Puzzle& a, const Puzzle& b) {
                return a.letters.size() < b.letters.size();
            };
            auto [shortest, longest] = std::minmax_element(puzzles.begin(), puzzles.end(), bySize);
            out << "  world " << puzzles.front().world << ": " << puzzles.size()
                << " puzzles, shortest " << Quoted(*shortest) << ", longest " << Quoted(*longest)
                << "\n";
            for (const Puzzle& p : puzzles) {
                for (const std::string& letter : p.letters)
                    ++counts[letter];
                // English is left out because its own texts would match themselves.
                if (locale.code != "en")
                    if (auto it = english.find(p.text); it != english.end())
                        copies.push_back(QuestionsData::GetFileName(p.world, locale.code) +
                                         " question_" + std::to_string(p.id) + " " + p.text +
                                         " is " + it->second);
            }
        }
        WriteKeyboard(out, "vowels",
                      LettersArrays::GetLettersArray(LettersArrays::kVowels, locale.displayName),
                      counts);
        WriteKeyboard(
            out, "consonants",
            LettersArrays::GetLettersArray(LettersArrays::kConsonants, locale.displayName), counts);
        for (const std::string& copy : copies)
            out << "  same as English: " << copy << "\n";
    }
}

}  // namespace velmora::tool
