/*
 * Converts the player record to and from an NRBF object graph, and converts single members to and
 * from text. One table, kMembers, ties a stored name and kind to a pointer to the matching field;
 * the conversions walk it or take one entry from it, then use std::visit to pick the branch for
 * the field's C++ type. Writing also needs class layouts, which are cached and depend on a
 * process-wide library name, so that name has to be set before ToNrbf for it to show in the graph.
 * Reading goes by member name and gives back either a complete record or nothing.
 */
#include "game/player_state/PlayerData.h"

#include <cmath>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/core/Numbers.h"

namespace velmora {
namespace {

using Kind = PlayerDataMember::Kind;
using P = PlayerData;

// The order here is the order of the written members, and the names are the keys used for reading,
// so renaming an entry makes stored values under the old name go unread. Kind and field must
// agree: Kind sets the type declared in the layout, while the field pointer decides the value that
// is written. The array size must follow the number of entries, since a shortfall would leave
// blank entries at the end.
constexpr std::array<PlayerDataMember, 30> kMembers{{
    {"sound", Kind::Bool, &P::sound},
    {"music", Kind::Bool, &P::music},
    {"displayedInterstitialAdsNumber", Kind::Int32, &P::displayedInterstitialAdsNumber},
    {"watchedV4VCAdsNumber", Kind::Int32, &P::watchedV4VCAdsNumber},
    {"completedGamesNumber", Kind::Int32, &P::completedGamesNumber},
    {"gameRuns", Kind::Int32, &P::gameRuns},
    {"indexOfNextGameAd", Kind::Int32, &P::indexOfNextGameAd},
    {"gameRated", Kind::Bool, &P::gameRated},
    {"adsDisabled", Kind::Bool, &P::adsDisabled},
    {"money", Kind::Int32, &P::money},
    {"gems", Kind::Int32, &P::gems},
    {"infinityGems", Kind::Bool, &P::infinityGems},
    {"playerName", Kind::Text, &P::playerName},
    {"playerGender", Kind::Gender, &P::playerGender},
    {"playerAvatar", Kind::Int32, &P::playerAvatar},
    {"userId", Kind::Text, &P::userId},
    {"facebookId", Kind::Text, &P::facebookId},
    {"levelsUnlocked", Kind::Int32, &P::levelsUnlocked},
    {"animateNewLevelUnlock", Kind::Bool, &P::animateNewLevelUnlock},
    {"saveDate", Kind::Text, &P::saveDate},
    {"storyModeMapNormalizedPosition", Kind::Float, &P::storyModeMapNormalizedPosition},
    {"lastVisitedWorldId", Kind::Int32, &P::lastVisitedWorldId},
    {"worldIdOfLastShownBadge", Kind::Int32, &P::worldIdOfLastShownBadge},
    {"localNotificationDelayStateId", Kind::Int32, &P::localNotificationDelayStateId},
    {"RODOAccepted", Kind::Bool, &P::RODOAccepted},
    {"currentWorld", Kind::Int32, &P::currentWorld},
    {"currentLevel", Kind::Int32, &P::currentLevel},
    {"currentLevelTransition", Kind::Int32, &P::currentLevelTransition},
    {"language", Kind::NullableText, &P::language},
    {"usedHints", Kind::Int32, &P::usedHints},
}};

// FromNrbf compares the root's class name with this, and CurrentLayouts writes it, so both
// directions depend on the same spelling.
constexpr std::string_view kClassName = "PlayerData";
constexpr std::string_view kGenderClass = "GENDER";
constexpr std::string_view kEnumValue = "value__";

// Held in a function-local static, so the name is built on first use and does not depend on the
// initialisation order of other globals.
std::string& LibraryName() {
    static std::string name(kDefaultRecordLibrary);
    return name;
}

// Text and NullableText declare the same stream type; whether a text is null shows only in the
// value. Gender names its class and library because its value is a nested object.
nrbf::MemberType TypeOf(Kind kind) {
    using nrbf::BinaryType;
    using nrbf::PrimitiveType;
    switch (kind) {
        case Kind::Bool:
            return {BinaryType::Primitive, PrimitiveType::Boolean, {}, {}};
        case Kind::Int32:
            return {BinaryType::Primitive, PrimitiveType::Int32, {}, {}};
        case Kind::Float:
            return {BinaryType::Primitive, PrimitiveType::Single, {}, {}};
        case Kind::Text:
        case Kind::NullableText:
            return {BinaryType::String, PrimitiveType::Int32, {}, {}};
        case Kind::Gender:
            return {BinaryType::Class, PrimitiveType::Int32, std::string(kGenderClass),
                    LibraryName()};
    }
    return {};
}

// The two layouts, rebuilt only when the library name changes.
struct Layouts {
    // The library name the two layouts were built with; CurrentLayouts compares it with the
    // current setting to see whether they are stale.
    std::string library;
    std::shared_ptr<const nrbf::ClassInfo> record;
    std::shared_ptr<const nrbf::ClassInfo> gender;
};

// The first call finds no record layout and builds both; later calls reuse them until
// SetRecordLibraryName changes the name. A rebuild makes new ClassInfo objects and leaves the old
// ones unmodified, so a graph made earlier keeps the layout it was given.
const Layouts& CurrentLayouts() {
    static Layouts layouts;
    if (!layouts.record || layouts.library != LibraryName()) {
        layouts.library = LibraryName();
        auto record = std::make_shared<nrbf::ClassInfo>();
        record->name = kClassName;
        record->library = layouts.library;
        // Walks the table in the same order as ToNrbf, which stores values without names: the
        // value at index n belongs to member n of this list.
        for (const auto& m : kMembers)
            record->members.push_back({std::string(m.name), TypeOf(m.kind)});
        auto gender = std::make_shared<nrbf::ClassInfo>();
        gender->name = kGenderClass;
        gender->library = layouts.library;
        gender->members.push_back(
            {std::string(kEnumValue),
             {nrbf::BinaryType::Primitive, nrbf::PrimitiveType::Int32, {}, {}}});
        layouts.record = std::move(record);
        layouts.gender = std::move(gender);
    }
    return layouts;
}

// An enum arrives as a nested object with one Int32 member; a bare Int32 is taken too.
std::optional<std::int32_t> EnumValue(const nrbf::Graph& graph, const nrbf::Value& v) {
    if (auto* i = std::get_if<std::int32_t>(&v))
        return *i;
    auto* ref = std::get_if<nrbf::ObjectRef>(&v);
    if (!ref)
        return std::nullopt;
    // A reference holds only an id, so the enum's object has to be looked up in the graph. An
    // unknown id, a missing inner member or an inner value that is not an Int32 each give no
    // result, which makes FromNrbf reject the record.
    const nrbf::Object* obj = graph.Get(ref->id);
    if (!obj)
        return std::nullopt;
    const nrbf::Value* inner = obj->Find(kEnumValue);
    if (!inner)
        return std::nullopt;
    if (auto* i = std::get_if<std::int32_t>(inner))
        return *i;
    return std::nullopt;
}

}  // namespace

// An empty name brings back the default. The cached layouts are not touched here; the next ToNrbf
// notices the difference.
void SetRecordLibraryName(std::string name) {
    LibraryName() = name.empty() ? std::string(kDefaultRecordLibrary) : std::move(name);
}
const std::string& RecordLibraryName() {
    return LibraryName();
}

const std::array<PlayerDataMember, 30>& PlayerDataMembers() {
    return kMembers;
}

// Exact, case-sensitive search. The pointer refers to the static table, so it stays valid for the
// whole run; an unknown name gives null.
const PlayerDataMember* FindPlayerDataMember(std::string_view name) {
    for (const auto& m : kMembers)
        if (m.name == name)
            return &m;
    return nullptr;
}

// With `now` in 2024 the save date falls in 1924. The other members keep the initialisers from the
// struct, so language starts as null.
PlayerData PlayerData::Create(const LocalDateTime& now) {
    PlayerData data;
    data.saveDate = FormatSaveDate(AddYears(now, -100));
    return data;
}

// Builds two objects: the record under id 1 and the gender under id 2. One value must be added for
// each table entry, null included, or the later values would shift against the layout.
nrbf::Graph PlayerData::ToNrbf() const {
    const Layouts& layouts = CurrentLayouts();
    constexpr std::int32_t kRoot = 1;
    constexpr std::int32_t kGender = 2;
    nrbf::Graph graph;
    graph.root = kRoot;
    nrbf::Object record;
    record.cls = layouts.record;
    record.values.reserve(kMembers.size());
    for (const auto& m : kMembers) {
        std::visit(
            [&](auto field) {
                const auto& value = this->*field;
                using T = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<T, std::optional<std::string>>) {
                    if (value)
                        record.values.emplace_back(*value);
                    else
                        record.values.emplace_back(nrbf::Null{});
                } else if constexpr (std::is_same_v<T, GENDER>) {
                    // Only the reference goes into the record; the object with this id is added to
                    // the graph after the loop.
                    record.values.emplace_back(nrbf::ObjectRef{kGender});
                } else {
                    record.values.emplace_back(value);
                }
            },
            m.field);
    }
    nrbf::Object gender;
    gender.cls = layouts.gender;
    gender.valueType = true;
    gender.values.emplace_back(static_cast<std::int32_t>(playerGender));
    graph.objects.emplace(kRoot, std::move(record));
    graph.objects.emplace(kGender, std::move(gender));
    return graph;
}

// Fills a local record and returns it only after the whole table has been walked, so a mismatch
// halfway never hands out a half-filled one.
std::optional<PlayerData> PlayerData::FromNrbf(const nrbf::Graph& graph) {
    const nrbf::Object* root = graph.Root();
    if (!root || !root->cls || root->cls->name != kClassName)
        return std::nullopt;
    PlayerData data;
    for (const auto& m : kMembers) {
        const nrbf::Value* v = root->Find(m.name);
        // A member absent from the stream is not an error, which lets a record with fewer members
        // load.
        if (!v)
            continue;
        bool ok = std::visit(
            [&](auto field) {
                auto& target = data.*field;
                using T = std::decay_t<decltype(target)>;
                if constexpr (std::is_same_v<T, std::optional<std::string>>) {
                    if (std::holds_alternative<nrbf::Null>(*v)) {
                        target.reset();
                        return true;
                    }
                    auto* s = std::get_if<std::string>(v);
                    if (s)
                        target = *s;
                    return s != nullptr;
                } else if constexpr (std::is_same_v<T, std::string>) {
                    // A null text reads as empty; the game never tells them apart.
                    if (std::holds_alternative<nrbf::Null>(*v)) {
                        target.clear();
                        return true;
                    }
                    auto* s = std::get_if<std::string>(v);
                    if (s)
                        target = *s;
                    return s != nullptr;
                } else if constexpr (std::is_same_v<T, GENDER>) {
                    // The number is not checked against the named values: a stored 7 is kept as 7,
                    // and ToNrbf writes it back unchanged.
                    auto e = EnumValue(graph, *v);
                    if (e)
                        target = static_cast<GENDER>(*e);
                    return e.has_value();
                } else {
                    // The stored type must match exactly, with no conversion: an Int32 found for a
                    // float member fails the whole read.
                    auto* x = std::get_if<T>(v);
                    if (x)
                        target = *x;
                    return x != nullptr;
                }
            },
            m.field);
        if (!ok)
            return std::nullopt;
    }
    return data;
}

std::string FormatMember(const PlayerData& data, const PlayerDataMember& member) {
    return std::visit(
        [&](auto field) -> std::string {
            const auto& value = data.*field;
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, bool>) {
                return value ? "true" : "false";
            } else if constexpr (std::is_same_v<T, std::int32_t>) {
                return std::to_string(value);
            } else if constexpr (std::is_same_v<T, float>) {
                char buffer[32];
                // to_chars adds no terminating zero, so the string is built from the end pointer
                // it returns. A value of 0.5 gives "0.5".
                auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
                return std::string(buffer, r.ptr);
            } else if constexpr (std::is_same_v<T, GENDER>) {
                if (value == GENDER::MALE)
                    return "MALE";
                if (value == GENDER::FEMALE)
                    return "FEMALE";
                return std::to_string(static_cast<std::int32_t>(value));
            } else {
                using nlohmann::json;
                const std::string* text;
                if constexpr (std::is_same_v<T, std::optional<std::string>>) {
                    // Unquoted null stands for no value, while a text that really reads null comes
                    // out in quotes, so ParseMember can tell the two apart.
                    if (!value)
                        return "null";
                    text = &*value;
                } else {
                    text = &value;
                }
                // Bytes that are not valid UTF-8 are replaced instead of making dump throw; other
                // non-ASCII characters stay unescaped.
                return json(*text).dump(-1, ' ', false, json::error_handler_t::replace);
            }
        },
        member.field);
}

namespace {

// Text without a leading quote is taken literally, the empty string included. With a leading quote
// it must be one complete JSON string: "abc" in quotes gives abc, but a missing closing quote
// gives no result, as parsing is told not to throw.
std::optional<std::string> ParseText(std::string_view text) {
    if (text.empty() || text.front() != '"')
        return std::string(text);
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_string())
        return std::nullopt;
    return j.get<std::string>();
}

}  // namespace

// Each branch parses first and assigns only on success, which is what keeps the member unchanged
// when the result is false.
bool ParseMember(PlayerData& data, const PlayerDataMember& member, std::string_view text) {
    return std::visit(
        [&](auto field) -> bool {
            auto& target = data.*field;
            using T = std::decay_t<decltype(target)>;
            if constexpr (std::is_same_v<T, bool>) {
                if (text == "true" || text == "1") {
                    target = true;
                } else if (text == "false" || text == "0") {
                    target = false;
                } else {
                    return false;
                }
                return true;
            } else if constexpr (std::is_same_v<T, std::int32_t>) {
                auto v = ParseInt<std::int32_t>(text);
                if (v)
                    target = *v;
                return v.has_value();
            } else if constexpr (std::is_same_v<T, float>) {
                auto v = ParseFloat<float>(text);
                if (v)
                    target = *v;
                return v.has_value();
            } else if constexpr (std::is_same_v<T, GENDER>) {
                if (text == "MALE") {
                    target = GENDER::MALE;
                } else if (text == "FEMALE") {
                    target = GENDER::FEMALE;
                } else if (auto v = ParseInt<std::int32_t>(text)) {
                    // Reached only when neither name matched: 2 gives FEMALE, and a number without
                    // a name, such as 7, is stored as it is, matching what FormatMember prints for
                    // it.
                    target = static_cast<GENDER>(*v);
                } else {
                    return false;
                }
                return true;
            } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
                // Tested before ParseText, which would otherwise store the four letters as text.
                // The plain string branch below has no such test, so there an unquoted null is
                // ordinary text.
                if (text == "null") {
                    target.reset();
                    return true;
                }
                auto s = ParseText(text);
                if (s)
                    target = std::move(*s);
                return s.has_value();
            } else {
                auto s = ParseText(text);
                if (s)
                    target = std::move(*s);
                return s.has_value();
            }
        },
        member.field);
}

}  // namespace velmora
