#include "game/localization/TextCase.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <string>

namespace velmora {
namespace {

// Calls fn(codePoint) for every well-formed character; ill-formed bytes are skipped.
template <typename Fn>
void ForEachCodePoint(std::string_view utf8, Fn&& fn) {
    const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
    int32_t length = static_cast<int32_t>(utf8.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c >= 0)
            fn(c);
    }
}

void AppendUtf8(std::string& out, UChar32 c) {
    char buf[U8_MAX_LENGTH];
    int32_t n = 0;
    UBool error = false;
    U8_APPEND(buf, n, U8_MAX_LENGTH, c, error);
    if (!error)
        out.append(buf, static_cast<size_t>(n));
}

icu::Locale LocaleFor(std::string_view languageCode) {
    if (languageCode.empty())
        return icu::Locale::getRoot();
    return icu::Locale(std::string(languageCode).c_str());
}

bool IsGreek(UChar32 c) {
    return (c >= 0x0370 && c <= 0x03FF) || (c >= 0x1F00 && c <= 0x1FFF);
}

// Greek capitals carry no accents, and the Greek keyboard has only the 24 plain
// letters: ά, ΐ and ῷ all become their base capital.
UChar32 GreekCapital(UChar32 c) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    icu::UnicodeString parts;
    if (U_SUCCESS(status) && nfd->getDecomposition(c, parts) && parts.length() > 0)
        c = parts.char32At(0);
    return u_toupper(c);
}

UChar32 UpperOf(UChar32 c, const icu::Locale& locale, bool greek) {
    if (greek && IsGreek(c))
        return GreekCapital(c);
    icu::UnicodeString s(c);
    s.toUpper(locale);
    if (s.countChar32() == 1)
        return s.char32At(0);
    // Full mapping would give several letters (ß -> SS); the simple mapping keeps
    // one letter and leaves such letters alone.
    return u_toupper(c);
}

}  // namespace

std::string ToUpperLetter(std::string_view letterUtf8, std::string_view languageCode) {
    return ToUpper(letterUtf8, languageCode);
}

std::string ToUpper(std::string_view textUtf8, std::string_view languageCode) {
    const icu::Locale locale = LocaleFor(languageCode);
    const bool greek = languageCode == "el";
    std::string out;
    out.reserve(textUtf8.size());
    ForEachCodePoint(textUtf8, [&](UChar32 c) {
        // ASCII outside Turkish needs no library call; the board upper-cases whole
        // sentences at every level start.
        if (c < 0x80 && languageCode != "tr") {
            out += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
            return;
        }
        AppendUtf8(out, UpperOf(c, locale, greek));
    });
    return out;
}

std::vector<std::string> SplitLetters(std::string_view utf8) {
    // Rebuild from well-formed characters first so the normaliser never sees bad bytes.
    icu::UnicodeString text;
    ForEachCodePoint(utf8, [&](UChar32 c) { text.append(c); });

    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    icu::UnicodeString composed = U_SUCCESS(status) ? nfc->normalize(text, status) : text;
    if (U_FAILURE(status))
        composed = text;

    std::vector<std::string> letters;
    for (int32_t i = 0; i < composed.length();) {
        UChar32 c = composed.char32At(i);
        i += U16_LENGTH(c);
        int8_t type = u_charType(c);
        if (type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK)
            continue;
        std::string letter;
        AppendUtf8(letter, c);
        letters.push_back(std::move(letter));
    }
    return letters;
}

size_t CountCharacters(std::string_view utf8) {
    size_t n = 0;
    ForEachCodePoint(utf8, [&](UChar32) { ++n; });
    return n;
}

}  // namespace velmora
