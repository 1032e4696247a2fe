#include "game/localization/KeyboardRows.h"

#include <algorithm>
#include <array>

#include "game/localization/Locales.h"

namespace velmora {
namespace {

struct Rows {
    std::string_view code;
    std::vector<int> consonants;
    std::vector<int> vowels;
    std::vector<int> all;
};

// Where a language's real alphabet does not fit the common pattern the rows follow
// the alphabet, not the other way round:
// - Turkish and Bulgarian have eight vowels (Ö, Ъ are vowels); seven vowel keys
//   would push one of them onto the consonant keyboard.
// - Romanian needs 31 keys to solve (9 vowels with Y, 22 consonants).
// - Croatian has 25 consonants and 31 letters with Q, W, X and Y; the extra key
//   would have held a letter no Croatian sentence contains.
const std::array<Rows, 17>& Table() {
    static const std::array<Rows, 17> table{{
        {"el", {6, 6, 5}, {4, 3}, {7, 6, 6, 5}},
        {"tr", {8, 7, 6}, {4, 4}, {8, 8, 7, 6}},
        {"ro", {8, 7, 7}, {5, 4}, {8, 8, 8, 7}},
        {"pt", {8, 7, 7}, {8, 9}, {8, 9, 9, 8, 5}},
        {"fi", {6, 6, 6}, {4, 4}, {8, 7, 6, 5}},
        {"de", {7, 7, 7}, {5, 4}, {8, 8, 8, 6}},
        {"pl", {7, 9, 7}, {5, 4}, {8, 9, 9, 6}},
        {"ru", {7, 9, 7}, {5, 5}, {9, 9, 9, 6}},
        {"bg", {7, 8, 7}, {4, 4}, {8, 8, 8, 6}},
        {"it", {7, 7, 6}, {7, 7}, {9, 9, 9, 7}},
        {"en", {7, 7, 6}, {3, 3}, {8, 7, 6, 5}},
        {"da", {7, 7, 6}, {5, 4}, {8, 8, 7, 6}},
        {"es", {7, 7, 8}, {6, 5}, {9, 9, 8, 7}},
        {"hr", {8, 9, 8}, {3, 3}, {8, 9, 9, 5}},
        {"cs", {9, 9, 9}, {7, 7}, {9, 9, 9, 8, 6}},
        {"hu", {7, 6, 6}, {8, 7}, {9, 9, 8, 8}},
        {"sk", {9, 8, 7, 5}, {7, 7}, {9, 9, 9, 9, 7}},
    }};
    return table;
}

}  // namespace

std::vector<int> KeyboardRows(KeyboardKind kind, std::string_view displayNameOrCode) {
    const Locale* locale = FindLocale(displayNameOrCode);
    if (!locale)
        return {};
    for (const Rows& rows : Table()) {
        if (rows.code != locale->code)
            continue;
        switch (kind) {
            case KeyboardKind::Consonants:
                return rows.consonants;
            case KeyboardKind::Vowels:
                return rows.vowels;
            case KeyboardKind::AllLetters:
                return rows.all;
        }
    }
    return {};
}

std::vector<std::vector<std::string>> LayOutRows(const std::vector<std::string>& letters,
                                                 const std::vector<int>& rows) {
    std::vector<std::vector<std::string>> out;
    size_t next = 0;
    for (int length : rows) {
        std::vector<std::string> row;
        for (int k = 0; k < length && next < letters.size(); ++k)
            row.push_back(letters[next++]);
        out.push_back(std::move(row));
    }
    return out;
}

}  // namespace velmora
