// velmora-tool prefs dump FILE
// velmora-tool prefs write FILE name=value...
// velmora-tool descramble TEXT
// velmora-tool sha1 TEXT
#include <ostream>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/formats/Base64.h"
#include "engine/io/Files.h"
#include "engine/platform/LocalClock.h"
#include "game/content/CryptedFileSaver.h"
#include "game/content/DES.h"
#include "game/content/HashStringGenerator.h"
#include "game/player_state/PlayerData.h"
#include "tools/Command.h"

namespace velmora::tool {
namespace {

constexpr const char* kPrefsUsage = "prefs dump FILE | prefs write FILE name=value...";
constexpr const char* kDescrambleUsage = "descramble TEXT";
constexpr const char* kSha1Usage = "sha1 TEXT";

// Returns the exit code, so a caller can print the usage and leave in one statement.
int Usage(CommandContext& ctx, const char* usage) {
    ctx.err << "usage: velmora-tool " << usage << "\n";
    return kUsage;
}

// Each step that fails leaves its reason in why and the record empty, so one message below serves
// them all. The size is checked before the read, so an oversized file is never loaded.
int Dump(CommandContext& ctx, const std::string& file) {
    std::error_code ec;
    // With an error code given, a missing file sets ec instead of throwing, and the size then
    // means nothing, so ec is tested first.
    auto size = std::filesystem::file_size(file, ec);
    std::string why;
    std::optional<PlayerData> record;
    if (ec) {
        why = "cannot open it";
    } else if (size > CryptedFileSaver::kMaxFileSize) {
        why = "it is too large";
    } else if (auto bytes = Files::ReadAll(file)) {
        record = CryptedFileSaver::FromBytes<PlayerData>(*bytes, &why);
    } else {
        why = "cannot read it";
    }
    if (!record) {
        ctx.err << "velmora-tool prefs dump: " << file << " is not a readable player record ("
                << why << ")\n";
        return kUsage;
    }
    for (const auto& m : PlayerDataMembers())
        ctx.out << m.name << "=" << FormatMember(*record, m) << "\n";
    return kOk;
}

// Starts from a newly created record, not from what the file holds, so members not named on the
// command line get their initial values. Nothing is written until every argument has been
// accepted.
int Write(CommandContext& ctx, const std::string& file) {
    PlayerData record = PlayerData::Create(LocalClock::Now());
    // The first two arguments are the word "write" and the file name.
    for (size_t i = 2; i < ctx.args.size(); ++i) {
        const std::string& a = ctx.args[i];
        // Only the first equals sign splits, so "a=b=c" sets a to "b=c", and "a=" passes an empty
        // value on to ParseMember.
        auto eq = a.find('=');
        if (eq == std::string::npos) {
            ctx.err << "velmora-tool prefs write: expected name=value, not '" << a << "'\n";
            return kUsage;
        }
        const PlayerDataMember* member = FindPlayerDataMember(a.substr(0, eq));
        if (!member) {
            ctx.err << "velmora-tool prefs write: '" << a.substr(0, eq)
                    << "' is not a member of the player record\n";
            return kUsage;
        }
        if (!ParseMember(record, *member, std::string_view(a).substr(eq + 1))) {
            ctx.err << "velmora-tool prefs write: '" << a.substr(eq + 1) << "' does not fit member "
                    << member->name << "\n";
            return kUsage;
        }
    }
    LogCapture log;  // the write's own error line goes to err below
    if (!CryptedFileSaver::SaveFileWithBinaryFormater(file, record)) {
        ctx.err << "velmora-tool prefs write: could not write " << file << "\n";
        for (const auto& line : log.Lines())
            ctx.err << "  " << line.text << "\n";
        return kUsage;
    }
    return kOk;
}

// A write needs no assignments: "write FILE" alone stores a newly created record. A dump takes
// exactly one file.
int RunPrefs(CommandContext& ctx) {
    if (ctx.args.size() == 2 && ctx.args[0] == "dump")
        return Dump(ctx, ctx.args[1]);
    if (ctx.args.size() >= 2 && ctx.args[0] == "write")
        return Write(ctx, ctx.args[1]);
    return Usage(ctx, kPrefsUsage);
}

int RunDescramble(CommandContext& ctx) {
    if (ctx.args.size() != 1)
        return Usage(ctx, kDescrambleUsage);
    // Must exist before the decoding starts, because bad Base64 is recognised by the message it
    // logs and not by the returned text.
    LogCapture log;
    std::string plain = DES::DecryptBase64(ctx.args[0]);
    if (log.Contains(Base64::kInvalidMessage)) {
        ctx.err << "velmora-tool descramble: " << Base64::kInvalidMessage << "\n";
        return kUsage;
    }
    ctx.out << plain << "\n";
    return kOk;
}

int RunSha1(CommandContext& ctx) {
    if (ctx.args.size() != 1)
        return Usage(ctx, kSha1Usage);
    ctx.out << HashStringGenerator::GenerateSHA1Hash(ctx.args[0]) << "\n";
    return kOk;
}

// Runs while the program's statics are initialised, before main. The chain stops at the first
// registration that returns false, leaving the later commands out.
const bool registered = RegisterCommand("prefs", kPrefsUsage, RunPrefs) &&
                        RegisterCommand("descramble", kDescrambleUsage, RunDescramble) &&
                        RegisterCommand("sha1", kSha1Usage, RunSha1);

}  // namespace
}  // namespace velmora::tool
