/*
 * Runs one house-ad administration command against the ad store and turns the outcome into an exit
 * status. The arguments are split into options and plain words, the store is opened from `--db`,
 * and the first argument then picks the branch to run. `add` and `import` both build a campaign
 * from the same option map, one from the command line and one from INI sections, so both obey the
 * same defaults and checks. Status 2 means the command was written wrongly, 1 that it was
 * understood but failed.
 */
#include "server/AdsCommand.h"

#include <filesystem>
#include <map>

#include "engine/core/Numbers.h"
#include "engine/formats/Ini.h"
#include "engine/io/Files.h"
#include "server/AdsService.h"
#include "server/AdsStore.h"
#include "server/Store.h"

namespace velmora::server {
namespace {

constexpr const char* kUsage =
    "usage: velmora-server ads COMMAND [--db URL]\n"
    "  add --name NAME --picture FILE.png --click URL [--placement 1..4] [--type 1..3]\n"
    "      [--button-text TEXT] [--button-color #RRGGBB] [--weight N] [--start YYYY-MM-DD]\n"
    "      [--end YYYY-MM-DD] [--language xx|*] [--platform 0..2] [--app N]\n"
    "  list\n"
    "  remove ID\n"
    "  report [--since YYYY-MM-DD]   views, clicks and closes per campaign\n"
    "  import FILE.ini               adds the campaigns of the file not stored yet\n";

using Options = std::map<std::string, std::string>;

// Sorts the arguments from index `from` on into `options` and `words`, in either order.
// `--weight=5` and `--weight 5` both store "5" under "weight", and a repeated option keeps its
// last value.
bool Split(const std::vector<std::string>& args, size_t from, Options& options,
           std::vector<std::string>& words, std::ostream& err) {
    for (size_t i = from; i < args.size(); ++i) {
        if (!args[i].starts_with("--")) {
            words.push_back(args[i]);
            continue;
        }
        std::string name = args[i].substr(2), value;
        if (auto eq = name.find('='); eq != std::string::npos) {
            // The value is copied out before `resize` cuts it off the name. The split is at the
            // first '=', so `--click=u?a=b` gives the value "u?a=b".
            value = name.substr(eq + 1);
            name.resize(eq);
        } else if (i + 1 < args.size()) {
            // Takes the next argument whatever it looks like and steps past it, so it isn't read
            // again as a word or an option.
            value = args[++i];
        } else {
            err << "--" << name << " needs a value\n";
            return false;
        }
        options[name] = value;
    }
    return true;
}

// The default stands in only for an absent key; an option given with empty text comes back empty.
std::string Get(const Options& o, const std::string& key, const std::string& def = "") {
    auto it = o.find(key);
    return it == o.end() ? def : it->second;
}

// A campaign from option-like values; `pictureBase` resolves a relative picture path.
bool CampaignFrom(const Options& o, const std::filesystem::path& pictureBase, AdCampaign& c,
                  std::string& why) {
    // Unlike `Get` alone, this treats empty text like a missing option and uses the default. It
    // checks only that the text is a number; ranges are left to `CheckCampaign`.
    auto number = [&](const char* key, int def, int& field) {
        std::string text = Get(o, key);
        if (text.empty()) {
            field = def;
            return true;
        }
        auto n = ParseInt<int>(text);
        if (!n) {
            why = std::string("--") + key + ": not a number: " + text;
            return false;
        }
        field = *n;
        return true;
    };
    c.name = Get(o, "name");
    c.clickUrl = Get(o, "click");
    c.buttonText = Get(o, "button-text");
    c.buttonColor = Get(o, "button-color", "#ff8806");
    c.language = Get(o, "language", "*");
    c.starts = Get(o, "start", "2000-01-01");
    c.ends = Get(o, "end", "2099-12-31");
    // The `||` chain stops at the first bad number, so `why` names that option and isn't
    // overwritten by a later one.
    if (!number("placement", 1, c.placement) || !number("type", 1, c.adType) ||
        !number("weight", 1, c.weight) || !number("platform", 0, c.platform) ||
        !number("app", 30, c.appId))
        return false;
    std::filesystem::path picture = Get(o, "picture");
    // Tested before the join below, because joining an empty path to the base would yield the
    // folder itself.
    if (picture.empty()) {
        why = "--picture is needed";
        return false;
    }
    if (picture.is_relative())
        picture = pictureBase / picture;
    std::error_code ec;
    // The size is asked for before reading, so an oversized file is refused without being loaded
    // into memory. The `error_code` form reports a missing file through `ec` instead of throwing.
    auto size = std::filesystem::file_size(picture, ec);
    if (ec) {
        why = "cannot read " + picture.string();
        return false;
    }
    if (size > kMaxCampaignPictureBytes) {
        why = "the picture is larger than " + std::to_string(kMaxCampaignPictureBytes) + " bytes";
        return false;
    }
    auto bytes = Files::ReadAll(picture);
    if (!bytes) {
        why = "cannot read " + picture.string();
        return false;
    }
    c.picture = std::move(*bytes);
    // `CheckCampaign` returns an empty text for a fit campaign, so `why` is both the verdict and
    // the message. The id stays unset here; the store assigns it in `Add`.
    why = CheckCampaign(c);
    return why.empty();
}

}  // namespace

int RunAdsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // A bare call is a usage error, printed to `err` with status 2. Asked-for help goes to `out`
    // with status 0, and neither opens the database.
    if (args.empty() || args[0] == "--help" || args[0] == "help") {
        (args.empty() ? err : out) << kUsage;
        return args.empty() ? 2 : 0;
    }
    Options options;
    std::vector<std::string> words;
    if (!Split(args, 1, options, words, err))
        return 2;
    const std::string& command = args[0];
    std::unique_ptr<AdsStore> store;
    try {
        // This comes before the command word is compared, so every command that gets this far
        // needs a database that opens.
        store = OpenAdsStore(Get(options, "db", "sqlite:velmora.db"));
    } catch (const std::exception& e) {
        err << "cannot open the database: " << e.what() << "\n";
        return 1;
    }
    try {
        if (command == "add") {
            AdCampaign c;
            std::string why;
            if (!CampaignFrom(options, std::filesystem::current_path(), c, why)) {
                err << "campaign refused: " << why << "\n";
                return 1;
            }
            out << "added campaign " << store->Add(c) << " (" << c.name << ")\n";
            return 0;
        }
        if (command == "list") {
            for (const auto& c : store->List())
                out << c.id << "  " << c.name << "  app " << c.appId << "  " << c.language
                    << "  platform " << c.platform << "  placement " << c.placement << "  type "
                    << c.adType << "  weight " << c.weight << "  " << c.starts << ".." << c.ends
                    << "  " << c.clickUrl << "\n";
            return 0;
        }
        if (command == "remove") {
            // Anything but exactly one word that parses as a number leaves `id` empty and prints
            // the usage.
            auto id = words.size() == 1 ? ParseInt<int64_t>(words[0]) : std::nullopt;
            if (!id) {
                err << kUsage;
                return 2;
            }
            if (!store->Remove(*id)) {
                err << "no campaign " << *id << "\n";
                return 1;
            }
            out << "removed campaign " << *id << "\n";
            return 0;
        }
        if (command == "report") {
            std::string since = Get(options, "since");
            // An empty `since` is let through and means all events. Otherwise the form matters,
            // because the store compares days as text.
            if (!since.empty() && !IsDay(since)) {
                err << "--since: a day written YYYY-MM-DD, not " << since << "\n";
                return 2;
            }
            out << "campaign  id  views  clicks  closes\n";
            for (const auto& line : store->Report(since))
                out << line.name << "  " << line.campaignId << "  " << line.views << "  "
                    << line.clicks << "  " << line.closes << "\n";
            return 0;
        }
        if (command == "import") {
            if (words.size() != 1) {
                err << kUsage;
                return 2;
            }
            auto ini = IniFile::TryLoad(words[0]);
            if (!ini) {
                err << "cannot read " << words[0] << "\n";
                return 1;
            }
            // Names already stored are collected once, so running the same import again adds only
            // the sections that are still absent.
            std::map<std::string, bool> stored;
            for (const auto& c : store->List())
                stored[c.name] = true;
            int added = 0, failed = 0;
            // Relative pictures are looked up beside the INI file, not in the current directory:
            // `ads/list.ini` with `picture = a.png` reads `ads/a.png`.
            const auto base = std::filesystem::path(words[0]).parent_path();
            for (const auto& section : ini->Sections()) {
                if (section.empty())
                    continue;
                Options o;
                o["name"] = section;
                // INI keys are the option names without the dashes, which lets `CampaignFrom` read
                // both sources.
                for (const auto& key : ini->Keys(section))
                    o[key] = ini->GetString(section, key);
                // Skipped before `CampaignFrom`, so the picture of a stored campaign needn't exist
                // any more.
                if (stored.count(section))
                    continue;
                AdCampaign c;
                std::string why;
                if (!CampaignFrom(o, base, c, why)) {
                    err << section << ": campaign refused: " << why << "\n";
                    // A refused section doesn't stop the others. With three good sections and one
                    // refused, three are stored and the status is 1.
                    ++failed;
                    continue;
                }
                store->Add(c);
                ++added;
            }
            out << "imported " << added << " campaigns\n";
            return failed ? 1 : 0;
        }
    } catch (const StoreError& e) {
        // A store failure ends the command at once. Campaigns an import added before it stay
        // stored, since no transaction spans the loop.
        err << e.what() << "\n";
        return 1;
    }
    err << kUsage;
    return 2;
}

}  // namespace velmora::server
