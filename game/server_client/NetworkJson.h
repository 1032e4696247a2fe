#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace velmora {

// Text fields of server messages may hold no value, which the two writers render
// differently ("" or null).
using JsonText = std::optional<std::string>;

// Message records list their fields once, in declaration order (envelope first):
//
//   template <typename V> void Fields(V& v) { NetworkJson::Fields(v); v("name", name); }
//
// and the writers and readers below walk that list. Keys are the field names.
namespace json_detail {

template <typename T>
concept Record = requires(T& t, int& v) {
    t.Fields(v);
};

using Ordered = nlohmann::ordered_json;

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <bool Plain>
struct Writer {
    Ordered out = Ordered::object();

    template <typename T>
    static Ordered Value(const T& field) {
        if constexpr (std::is_same_v<T, JsonText>) {
            if (field)
                return *field;
            return Plain ? Ordered("") : Ordered(nullptr);
        } else if constexpr (std::is_same_v<T, std::string>) {
            return field;
        } else if constexpr (std::is_same_v<T, bool>) {
            return field;
        } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
            return static_cast<std::int64_t>(field);
        } else if constexpr (std::is_same_v<T, Ordered>) {
            return field;
        } else if constexpr (std::is_same_v<T, nlohmann::json>) {
            // A value of any kind goes out as what it holds at run time.
            return Ordered::parse(field.dump());
        } else if constexpr (IsOptional<T>::value) {
            if (field)
                return Value(*field);
            return Ordered(nullptr);
        } else if constexpr (Record<T>) {
            Writer inner;
            const_cast<T&>(field).Fields(inner);
            return inner.out;
        } else {
            Ordered list = Ordered::array();
            for (const auto& item : field)
                list.push_back(Value(item));
            return list;
        }
    }
    template <typename T>
    void operator()(const char* key, const T& field) {
        out[key] = Value(field);
    }
};

// Fills a record from the keys it finds. A key of the wrong kind, or a number that
// does not fit, leaves the field at its default rather than failing the record.
struct Reader {
    const nlohmann::json& in;

    template <typename T>
    static void Read(const nlohmann::json& value, T& field) {
        if constexpr (std::is_same_v<T, JsonText> || std::is_same_v<T, std::string>) {
            if (value.is_string())
                field = value.get<std::string>();
        } else if constexpr (std::is_same_v<T, bool>) {
            if (value.is_boolean())
                field = value.get<bool>();
        } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
            if (value.is_number_integer()) {
                auto v = value.get<std::int64_t>();
                if (v >= INT32_MIN && v <= INT32_MAX)
                    field = static_cast<T>(v);
            }
        } else if constexpr (std::is_same_v<T, nlohmann::json>) {
            field = value;
        } else if constexpr (IsOptional<T>::value) {
            // A record whose value is a plain value (null, false, 0, "") is no record.
            if (value.is_object()) {
                typename T::value_type inner{};
                Read(value, inner);
                field = std::move(inner);
            } else {
                field.reset();
            }
        } else if constexpr (Record<T>) {
            if (value.is_object()) {
                Reader inner{value};
                field.Fields(inner);
            }
        } else {
            if (value.is_array()) {
                field.clear();
                for (const auto& item : value) {
                    typename T::value_type element{};
                    Read(item, element);
                    field.push_back(std::move(element));
                }
            }
        }
    }
    template <typename T>
    void operator()(const char* key, T& field) {
        auto it = in.find(key);
        if (it != in.end())
            Read(*it, field);
    }
};

}  // namespace json_detail

// The plain field writer: every field, a text without value as "". Login and
// registration bodies.
template <json_detail::Record T>
std::string ToPlainJson(const T& record) {
    json_detail::Writer<true> w;
    const_cast<T&>(record).Fields(w);
    return w.out.dump();
}

// The general writer: every field, a text without value as null. All other bodies.
template <json_detail::Record T>
std::string ToGeneralJson(const T& record) {
    json_detail::Writer<false> w;
    const_cast<T&>(record).Fields(w);
    return w.out.dump();
}

// Parses a JSON object; none for anything else (also for an empty text or a trailing
// zero byte from a server that pads its answers).
std::optional<nlohmann::json> ParseJsonObject(std::string_view text);

// A field that servers send as a text or as a whole number, as a text; "" when it is
// missing or anything else.
std::string TextOrNumberOf(const nlohmann::json& object, const char* key);

// The plain field reader: none when the text is not a JSON object.
template <json_detail::Record T>
std::optional<T> FromPlainJson(std::string_view text) {
    auto parsed = ParseJsonObject(text);
    if (!parsed)
        return std::nullopt;
    T record{};
    json_detail::Reader r{*parsed};
    record.Fields(r);
    return record;
}

// The general reader: the same key mapping, for room data and the games list. A
// record field declared std::optional reads a plain value in its place (null, false,
// 0, "") as no record; a field declared nlohmann::json takes any value as it is.
// None when the text is not a JSON object; callers decide what that means.
template <json_detail::Record T>
std::optional<T> FromGeneralJson(std::string_view text) {
    return FromPlainJson<T>(text);
}

// The tolerant entry point: an unreadable text gives a default record. Never fails.
struct JsonDecoder {
    template <json_detail::Record T>
    static T FromJson(std::string_view text) {
        auto record = FromPlainJson<T>(text);
        return record ? std::move(*record) : T{};
    }
};

}  // namespace velmora
