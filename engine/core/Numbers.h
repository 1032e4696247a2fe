#pragma once

#include <charconv>
#include <cmath>
#include <concepts>
#include <optional>
#include <string_view>
#include <system_error>

namespace velmora {

// How much besides the number a text may hold.
enum class NumberText {
    Exact,    // the whole text is the number: an optional '-' and digits, nothing else
    Trimmed,  // blanks around it and one leading '+' are allowed too (hand-edited files)
};

namespace detail {

inline std::string_view NumberBody(std::string_view text, NumberText form) {
    if (form == NumberText::Exact)
        return text;
    constexpr std::string_view kBlanks = " \t\r\n\f\v";
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    text = text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
    if (text.front() == '+') {
        text.remove_prefix(1);
        // "+-5" and "++5" are not numbers.
        if (!text.empty() && (text.front() == '+' || text.front() == '-'))
            return {};
    }
    return text;
}

}  // namespace detail

// The text as a whole number of type T, or none when it is anything else: empty,
// trailing characters, out of T's range. from_chars never looks at the locale.
template <std::integral T>
std::optional<T> ParseInt(std::string_view text, NumberText form = NumberText::Exact) {
    text = detail::NumberBody(text, form);
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The text as a finite real number ('.' as the decimal point whatever the locale;
// "inf" and "nan" are not numbers here), or none.
template <std::floating_point T = double>
std::optional<T> ParseFloat(std::string_view text, NumberText form = NumberText::Exact) {
    text = detail::NumberBody(text, form);
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size() ||
        !std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace velmora
