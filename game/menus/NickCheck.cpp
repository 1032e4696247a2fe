/*
 * Judges a nick in two steps: the UTF-8 bytes are decoded into code points, then those are tested
 * against the rules, and the first rule broken in the order of the tests gives the verdict.
 * Lengths are therefore counted in code points, not bytes. A second function turns a verdict into
 * the key of the text shown to the player.
 */
#include "game/menus/NickCheck.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utf8.h>

#include <vector>

namespace velmora::NickCheck {
namespace {

bool IsSeparator(UChar32 c) {
    return c == ' ' || c == '_' || c == '-' || c == '.';
}

}  // namespace

Verdict Check(std::string_view nick) {
    std::vector<UChar32> chars;
    const auto* s = reinterpret_cast<const uint8_t*>(nick.data());
    const int32_t length = static_cast<int32_t>(nick.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        // Moves `i` past the whole sequence and gives a negative value for ill-formed bytes.
        U8_NEXT(s, i, length, c);
        if (c < 0)
            return Verdict::BadCharacters;  // not UTF-8
        chars.push_back(c);
    }
    // Also guards the call to back() further down, which needs at least one element.
    if (chars.empty())
        return Verdict::TooShort;
    bool anyLetter = false;
    bool onlySpaces = true;
    UScriptCode script = USCRIPT_INVALID_CODE;
    bool mixed = false;
    UChar32 previous = 0;
    for (UChar32 c : chars) {
        const bool letter = u_isalpha(c);
        // A combining mark counts only after another character; at the very start it is refused.
        const bool mark = (U_GET_GC_MASK(c) & U_GC_M_MASK) != 0 && previous != 0;
        if (!letter && !mark && !u_isdigit(c) && !IsSeparator(c))
            return Verdict::BadCharacters;
        if (c != ' ')
            onlySpaces = false;
        if (letter) {
            anyLetter = true;
            UErrorCode status = U_ZERO_ERROR;
            const UScriptCode sc = uscript_getScript(c, &status);
            // Characters shared between scripts don't take part, so digits, separators and common
            // marks never make a nick mixed. The first letter with a script of its own sets the
            // one the others must match.
            if (U_SUCCESS(status) && sc != USCRIPT_COMMON && sc != USCRIPT_INHERITED) {
                if (script == USCRIPT_INVALID_CODE)
                    script = sc;
                else if (sc != script)
                    mixed = true;
            }
        }
        previous = c;
    }
    // Tested before the length, so twenty spaces are reported as Spaces and not as TooLong.
    if (onlySpaces)
        return Verdict::Spaces;
    if (static_cast<int>(chars.size()) > kMaxLength)
        return Verdict::TooLong;
    // A space at the end passes this loop if it is single: "ANNA " goes on to TrailingSpace, while
    // "ANNA" with two spaces after it is Spaces.
    for (size_t i = 0; i < chars.size(); ++i)
        if (chars[i] == ' ' && (i == 0 || chars[i - 1] == ' '))
            return Verdict::Spaces;
    if (chars.back() == ' ')
        return Verdict::TrailingSpace;
    if (mixed)
        return Verdict::MixedScripts;
    if (static_cast<int>(chars.size()) < kMinLength)
        return Verdict::TooShort;
    // Digits and separators alone are not enough: "123" is refused here, but "12" has already left
    // as TooShort.
    if (!anyLetter)
        return Verdict::BadCharacters;
    return Verdict::Ok;
}

std::string_view ReasonKey(Verdict verdict) {
    switch (verdict) {
        case Verdict::TooLong:
            return "nick_rule_too_long";
        case Verdict::Spaces:
            return "nick_rule_spaces";
        case Verdict::BadCharacters:
            return "nick_rule_characters";
        case Verdict::MixedScripts:
            return "nick_rule_scripts";
        case Verdict::Ok:
        case Verdict::TooShort:
        case Verdict::TrailingSpace:
            break;
    }
    return {};
}

}  // namespace velmora::NickCheck
