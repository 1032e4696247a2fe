// velmora-tool layout [--lang CODE] TEXT
//
// Shows where the board puts a sentence: one line per tile in reading order, the slot
// number (0..47), a tab and the tile's character. A "#" in the text breaks the line. The text is
// upper-cased by the language's rules first, as the game room does before handing it to the board.
#include <ostream>

#include "game/common/SentenceLayout.h"
#include "game/localization/Locales.h"
#include "game/localization/TextCase.h"
#include "tools/Command.h"

namespace velmora::tool {
namespace {

constexpr const char* kUsageText = "layout [--lang CODE] TEXT   (a \"#\" in TEXT breaks the line)";

int RunLayout(CommandContext& ctx) {
    std::string lang = "en";
    std::string text;
    bool haveText = false;
    for (size_t i = 0; i < ctx.args.size(); ++i) {
        const std::string& a = ctx.args[i];
        if (a == "--lang") {
            if (i + 1 >= ctx.args.size()) {
                ctx.err << "velmora-tool layout: --lang needs a language code\nusage: velmora-tool "
                        << kUsageText << "\n";
                return kUsage;
            }
            lang = ctx.args[++i];
        } else if (!haveText && (!a.starts_with("--") || a == "--")) {
            // "--" lets a sentence that starts with dashes through.
            if (a == "--") {
                if (i + 1 >= ctx.args.size())
                    break;
                text = ctx.args[++i];
            } else {
                text = a;
            }
            haveText = true;
        } else {
            ctx.err << "velmora-tool layout: unexpected argument '" << a
                    << "'\nusage: velmora-tool " << kUsageText << "\n";
            return kUsage;
        }
    }
    if (!haveText) {
        ctx.err << "usage: velmora-tool " << kUsageText << "\n";
        return kUsage;
    }
    const Locale* locale = FindLocale(lang);
    if (!locale) {
        ctx.err << "velmora-tool layout: unknown language '" << lang << "'\n";
        return kUsage;
    }

    const SentenceLayout layout = LayOutSentence(ToUpper(text, locale->code));
    if (!layout.fits()) {
        ctx.err << "velmora-tool layout: the sentence does not fit the board: " << layout.error
                << "\n";
        return kUsage;
    }
    for (const LaidOutTile& tile : layout.tiles)
        ctx.out << tile.slot << '\t' << tile.character << '\n';
    return kOk;
}

const bool registered = RegisterCommand("layout", kUsageText, RunLayout);

}  // namespace
}  // namespace velmora::tool
