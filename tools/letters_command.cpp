// velmora-tool letters --lang CODE vowels|consonants|all
#include <ostream>

#include "game/localization/LettersArrays.h"
#include "game/localization/Locales.h"
#include "tools/Command.h"

namespace velmora::tool {
namespace {

// Prints one language's letters, all or only vowels or consonants, on a single line separated by
// spaces. RunLetters first sorts the arguments into a language and a letter group, in either
// order, then resolves the language through FindLocale and the group to a LettersArrays section,
// and only then fetches the letters.
constexpr const char* kUsageText = "letters --lang CODE vowels|consonants|all";

int RunLetters(CommandContext& ctx) {
    std::string lang;
    std::string which;
    for (size_t i = 0; i < ctx.args.size(); ++i) {
        const std::string& a = ctx.args[i];
        // The bound check guards the ++i read. A trailing --lang with no value fails it, is kept
        // out of the next branch by its dashes, and so ends as an unexpected argument.
        if (a == "--lang" && i + 1 < ctx.args.size()) {
            lang = ctx.args[++i];
        } else if (which.empty() && !a.starts_with("--")) {
            which = a;
        } else {
            ctx.err << "velmora-tool letters: unexpected argument '" << a
                    << "'\nusage: " << kUsageText << "\n";
            return kUsage;
        }
    }
    if (lang.empty() || which.empty()) {
        ctx.err << "usage: velmora-tool " << kUsageText << "\n";
        return kUsage;
    }
    const Locale* locale = FindLocale(lang);
    if (!locale) {
        ctx.err << "velmora-tool letters: unknown language '" << lang << "'\n";
        return kUsage;
    }
    std::string_view section;
    if (which == "vowels")
        section = LettersArrays::kVowels;
    else if (which == "consonants")
        section = LettersArrays::kConsonants;
    else if (which == "all")
        section = LettersArrays::kAllLetters;
    else {
        ctx.err << "velmora-tool letters: expected vowels, consonants or all, not '" << which
                << "'\n";
        return kUsage;
    }
    // The letters are looked up by the locale's display name, not by its code.
    std::vector<std::string> letters = LettersArrays::GetLettersArray(section, locale->displayName);
    for (size_t i = 0; i < letters.size(); ++i)
        ctx.out << (i ? " " : "") << letters[i];
    ctx.out << "\n";
    return kOk;
}

const bool registered = RegisterCommand("letters", kUsageText, RunLetters);

}  // namespace
}  // namespace velmora::tool
