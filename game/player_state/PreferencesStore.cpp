#include "game/player_state/PreferencesStore.h"

#include <limits>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "game/content/CryptedFileSaver.h"
#include "game/content/DES.h"

namespace velmora {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The earlier generation's members, with their defaults, and where each one goes.
struct LegacyMember {
    const char* name;
    enum Kind { Bool, Int, Text } kind;
    json fallback;
};

const std::vector<LegacyMember>& LegacyMembers() {
    static const std::vector<LegacyMember> members = {
        {"sound", LegacyMember::Bool, true},
        {"music", LegacyMember::Bool, true},
        {"money", LegacyMember::Int, 0},
        {"RODOAccepted", LegacyMember::Bool, false},
        {"gameStartCounter", LegacyMember::Int, 0},
        {"currentLevelTransitions", LegacyMember::Int, 0},
        {"completedGamesNum", LegacyMember::Int, 0},
        {"user_gender", LegacyMember::Int, 1},
        {"displayed_interstital_ads_number", LegacyMember::Int, 0},
        {"game_rated", LegacyMember::Bool, false},
        {"lang", LegacyMember::Text, "pl"},
        {"currentLevelId", LegacyMember::Int, 0},
        {"usedHint", LegacyMember::Int, 0},
        {"currentWorld", LegacyMember::Int, 1},
        {"infitnity_stars", LegacyMember::Bool, false},
        {"user_image", LegacyMember::Int, 0},
    };
    return members;
}

bool Fits(const json& v, LegacyMember::Kind kind) {
    switch (kind) {
        case LegacyMember::Bool:
            return v.is_boolean();
        case LegacyMember::Text:
            return v.is_string();
        case LegacyMember::Int:
            if (v.is_number_unsigned())
                return v.get<std::uint64_t>() <= std::numeric_limits<std::int32_t>::max();
            if (v.is_number_integer()) {
                auto i = v.get<std::int64_t>();
                return i >= std::numeric_limits<std::int32_t>::min() &&
                       i <= std::numeric_limits<std::int32_t>::max();
            }
            return false;
    }
    return false;
}

std::string Dump(const json& j) {
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

PreferencesStore::PreferencesStore(fs::path currentFile, fs::path legacyFile)
    : currentFile_(std::move(currentFile)), legacyFile_(std::move(legacyFile)) {}

fs::path PreferencesStore::backupFile() const {
    fs::path p = currentFile_;
    p += ".bak";
    return p;
}

fs::path PreferencesStore::setAsideLegacyFile() const {
    fs::path p = legacyFile_;
    p += ".unreadable";
    return p;
}

std::optional<PlayerData> PreferencesStore::ReadRecord(const fs::path& file,
                                                       std::string* why) const {
    std::error_code ec;
    auto size = fs::file_size(file, ec);
    if (ec) {
        *why = "cannot open";
        return std::nullopt;
    }
    if (size > CryptedFileSaver::kMaxFileSize) {
        *why = "file is too large";
        return std::nullopt;
    }
    auto bytes = Files::ReadAll(file);
    if (!bytes) {
        *why = "cannot read";
        return std::nullopt;
    }
    return CryptedFileSaver::FromBytes<PlayerData>(*bytes, why);
}

PlayerData PreferencesStore::Load(const LocalDateTime& now) {
    PlayerData data = PlayerData::Create(now);
    currentGood_ = false;
    legacyPending_ = false;
    Log::Info("Testing for existsing legacy preferences");
    if (!legacyFile_.empty() && CryptedFileSaver::IsFileExists(legacyFile_)) {
        if (Migrate(data) == Migration::Migrated)
            return data;
        data = PlayerData::Create(now);  // nothing usable came from it
    }

    Files::RemoveStaleTemporaries(currentFile_);
    Files::RemoveStaleTemporaries(backupFile());
    const bool haveCurrent = CryptedFileSaver::IsFileExists(currentFile_);
    const bool haveBackup = CryptedFileSaver::IsFileExists(backupFile());
    if (!haveCurrent && !haveBackup) {
        Log::Debug("User Preferences not exists");
        return data;
    }
    std::string why = "missing";
    if (haveCurrent) {
        if (auto record = ReadRecord(currentFile_, &why)) {
            currentGood_ = true;
            return std::move(*record);
        }
    }
    // A save that was cut short, or a damaged file: the last good copy is the backup.
    std::string backupWhy = "missing";
    if (haveBackup) {
        if (auto record = ReadRecord(backupFile(), &backupWhy)) {
            Log::Warning("User Preferences file " + currentFile_.string() + " unusable (" + why +
                         "); loaded the backup");
            return std::move(*record);
        }
    }
    Log::Warning("User Preferences file " + currentFile_.string() + " unusable (" + why +
                 ") and no usable backup (" + backupWhy + "); starting from the defaults");
    return data;
}

bool PreferencesStore::ApplyLegacy(std::string_view base64Text, PlayerData& data,
                                   std::string* problem) {
    std::string text = DES::FromBase64(base64Text);
    if (text.empty()) {
        *problem = "not Base64 text";
        return false;
    }
    auto start = text.find("{ \"");
    if (start == std::string::npos) {
        *problem = "no JSON object in it";
        return false;
    }
    json object;
    try {
        // Reads one value and leaves whatever follows it alone.
        std::istringstream in(text.substr(start));
        in >> object;
    } catch (const json::exception& e) {
        *problem = std::string("bad JSON: ") + e.what();
        return false;
    }
    if (!object.is_object()) {
        *problem = "no JSON object in it";
        return false;
    }

    json legacy = json::object();
    std::string wrong;
    for (const auto& m : LegacyMembers()) {
        auto it = object.find(m.name);
        if (it != object.end() && Fits(*it, m.kind)) {
            legacy[m.name] = *it;
        } else {
            if (it != object.end())
                wrong += std::string(wrong.empty() ? "" : ", ") + m.name;
            legacy[m.name] = m.fallback;
        }
    }
    Log::Info(Dump(legacy));
    if (!wrong.empty())
        Log::Warning("Legacy preferences: members of the wrong type kept their defaults: " + wrong);

    auto i = [&](const char* name) { return legacy[name].get<std::int32_t>(); };
    auto b = [&](const char* name) { return legacy[name].get<bool>(); };
    data.sound = b("sound");
    data.music = b("music");
    data.money = i("money");
    data.RODOAccepted = b("RODOAccepted");
    data.gems = i("gameStartCounter");  // the earlier build kept the hint count here
    data.currentLevelTransition = i("currentLevelTransitions");
    data.completedGamesNumber = i("completedGamesNum");
    data.playerGender = static_cast<GENDER>(i("user_gender"));
    data.displayedInterstitialAdsNumber = i("displayed_interstital_ads_number");
    data.gameRated = b("game_rated");
    data.language = legacy["lang"].get<std::string>();
    data.currentLevel = i("currentLevelId");
    data.usedHints = i("usedHint");
    data.currentWorld = i("currentWorld");
    data.infinityGems = b("infitnity_stars");
    data.playerAvatar = i("user_image");
    return true;
}

PreferencesStore::Migration PreferencesStore::Migrate(PlayerData& data) {
    Log::Info("Loading Legacy Preferences");
    std::string problem;
    bool ok = false;
    std::error_code ec;
    auto size = fs::file_size(legacyFile_, ec);
    if (ec) {
        problem = "cannot open";
    } else if (size > CryptedFileSaver::kMaxFileSize) {
        problem = "file is too large";
    } else if (auto text = Files::ReadAll(legacyFile_)) {
        ok = ApplyLegacy(*text, data, &problem);
    } else {
        problem = "cannot read";
    }

    if (!ok) {
        // Left in place it would hide the current file at every start; set it aside
        // once so it is still there for a look but no longer read.
        fs::rename(legacyFile_, setAsideLegacyFile(), ec);
        if (ec)
            fs::remove(legacyFile_, ec);
        Log::Warning("Legacy preferences " + legacyFile_.string() + " unusable (" + problem +
                     "); set aside, using the current file" +
                     (ec ? " (could not move it: " + ec.message() + ")" : std::string()));
        return Migration::Unreadable;
    }

    // The legacy file goes only once the migrated record is on disk (the next save):
    // deleting it now would lose the player's state to a crash before that save. Until
    // then every start migrates it again, to the same record. A readable current file
    // is kept as the backup when the migrated record replaces it.
    legacyPending_ = true;
    if (CryptedFileSaver::IsFileExists(currentFile_)) {
        std::string why;
        currentGood_ = ReadRecord(currentFile_, &why).has_value();
    }
    return Migration::Migrated;
}

bool PreferencesStore::Write(const PlayerData& data) {
    if (currentGood_ && CryptedFileSaver::IsFileExists(currentFile_)) {
        // The last good record becomes the backup by a second name, before the new one
        // is renamed over it: the current file is a whole record at every moment, for
        // this game and for anything else that reads it.
        if (!Files::KeepCopy(currentFile_, backupFile()))
            Log::Warning("Could not keep a backup of " + currentFile_.string());
    }
    if (!CryptedFileSaver::SaveFileWithBinaryFormater(currentFile_, data))
        return false;
    currentGood_ = true;
    if (legacyPending_)
        DropLegacy();
    return true;
}

void PreferencesStore::DropLegacy() {
    std::error_code ec;
    fs::remove(legacyFile_, ec);
    if (!ec) {
        legacyPending_ = false;
        return;
    }
    // Left behind it would win over the current file again at the next start.
    std::error_code moved;
    fs::rename(legacyFile_, setAsideLegacyFile(), moved);
    if (!moved) {
        legacyPending_ = false;
        return;
    }
    Log::Warning("Could not delete legacy preferences " + legacyFile_.string() + ": " +
                 ec.message());
}

}  // namespace velmora
