#include "server/NickRules.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>
#include <unicode/uspoof.h>

#include <algorithm>
#include <fstream>

#include "server/ServerLog.h"

namespace velmora::server {

namespace {

// Valid UTF-8 in, NFC out; false for bytes that are not UTF-8.
bool ToNfc(std::string_view text, icu::UnicodeString& out) {
    icu::UnicodeString raw = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    std::string back;
    raw.toUTF8String(back);
    if (back != text)
        return false;  // replacement characters went in
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return false;
    out = nfc->normalize(raw, status);
    return U_SUCCESS(status);
}

std::string Utf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

bool IsSeparator(UChar32 c) {
    return c == ' ' || c == '_' || c == '-' || c == '.';
}

// Shorter words match only as a whole part of the nick, so that common short
// syllables inside innocent names are not refused.
constexpr int kSubstringMatchFrom = 4;

}  // namespace

NickRules::NickRules(const std::vector<std::string>& badWords) {
    for (const auto& w : badWords) {
        icu::UnicodeString u;
        if (!ToNfc(w, u))
            continue;
        u.foldCase();
        icu::UnicodeString letters;
        for (int32_t i = 0; i < u.length(); i = u.moveIndex32(i, 1)) {
            UChar32 c = u.char32At(i);
            if (u_isalpha(c))
                letters.append(c);
        }
        if (!letters.isEmpty())
            words_.push_back(Utf8(letters));
    }
    std::sort(words_.begin(), words_.end());
    words_.erase(std::unique(words_.begin(), words_.end()), words_.end());
}

NickRules NickRules::LoadFrom(const std::filesystem::path& dir) {
    std::vector<std::string> words;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (entry.path().extension() != ".txt")
            continue;
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.empty() || line[0] == '#')
                continue;
            words.push_back(line);
        }
    }
    if (ec)
        ServerLog::Warning("nick rules: no bad-words lists in " + dir.string());
    return NickRules(words);
}

std::string NickRules::Normalize(std::string_view nick) {
    icu::UnicodeString u;
    return ToNfc(nick, u) ? Utf8(u) : std::string();
}

namespace {

// One spoof checker for the process: made once, then only read (getSkeleton on a
// const checker is safe from many threads).
const USpoofChecker* Skeletons() {
    static USpoofChecker* checker = [] {
        UErrorCode status = U_ZERO_ERROR;
        USpoofChecker* c = uspoof_open(&status);
        return U_SUCCESS(status) ? c : nullptr;
    }();
    return checker;
}

// One script for the whole nick: letters of Common and Inherited (digits, marks) go
// with any; Han, Hiragana and Katakana together are one writing system, as are Han and
// Hangul.
bool SingleScript(const icu::UnicodeString& u) {
    UScriptCode seen = USCRIPT_COMMON;
    bool japanese = false, korean = false;
    for (int32_t i = 0; i < u.length(); i = u.moveIndex32(i, 1)) {
        UErrorCode status = U_ZERO_ERROR;
        UScriptCode script = uscript_getScript(u.char32At(i), &status);
        if (U_FAILURE(status))
            return false;
        if (script == USCRIPT_COMMON || script == USCRIPT_INHERITED)
            continue;
        if (script == USCRIPT_HIRAGANA || script == USCRIPT_KATAKANA) {
            japanese = true;
            script = USCRIPT_HAN;
        } else if (script == USCRIPT_HANGUL) {
            korean = true;
            script = USCRIPT_HAN;
        }
        if (seen != USCRIPT_COMMON && seen != script)
            return false;
        seen = script;
    }
    return !(japanese && korean);
}

}  // namespace

std::string NickRules::Key(std::string_view nick) {
    icu::UnicodeString u;
    if (!ToNfc(nick, u))
        return {};
    // The confusable skeleton of the capitals: "COKE" in Cyrillic letters, "C0KE" with
    // a zero or "ALICE" with an "I" for the "L" give the key of what they imitate. The
    // capitals, as the confusables of small letters differ with case ("m" is "rn", a
    // Cyrillic "к" not a "k") and nicks are equal whatever their case; then folded.
    u.toUpper(icu::Locale::getRoot());
    const USpoofChecker* checker = Skeletons();
    if (!checker)
        return Utf8(u);
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString skeleton;
    uspoof_getSkeletonUnicodeString(checker, 0, u, skeleton, &status);
    if (U_FAILURE(status))
        return Utf8(u);
    return Utf8(skeleton.foldCase());
}

NickVerdict NickRules::Check(std::string_view nick) const {
    icu::UnicodeString u;
    if (!ToNfc(nick, u))
        return NickVerdict::Malformed;
    int32_t length = u.countChar32();
    if (length < kMinLength || length > kMaxLength)
        return NickVerdict::Malformed;

    bool anyLetter = false;
    UChar32 previous = 0;
    for (int32_t i = 0; i < u.length(); i = u.moveIndex32(i, 1)) {
        UChar32 c = u.char32At(i);
        bool letter = u_isalpha(c);
        // Combining marks that have no precomposed form stay after NFC.
        bool mark = (U_GET_GC_MASK(c) & U_GC_M_MASK) != 0 && previous != 0;
        if (!letter && !mark && !u_isdigit(c) && !IsSeparator(c))
            return NickVerdict::Malformed;
        if (c == ' ' && (previous == ' ' || previous == 0))
            return NickVerdict::Malformed;
        anyLetter = anyLetter || letter;
        previous = c;
    }
    if (previous == ' ' || !anyLetter)
        return NickVerdict::Malformed;
    // Letters of two scripts in one nick are how look-alikes are made.
    if (!SingleScript(u))
        return NickVerdict::Malformed;

    // Folded letters only, so "B.a.d", "b_a_d" and "BAD" are the same word; and the
    // parts between separators and digits for the short words.
    icu::UnicodeString folded(u);
    folded.foldCase();
    icu::UnicodeString letters, part;
    std::vector<std::string> parts;
    for (int32_t i = 0; i < folded.length(); i = folded.moveIndex32(i, 1)) {
        UChar32 c = folded.char32At(i);
        if (u_isalpha(c)) {
            letters.append(c);
            part.append(c);
        } else if (!part.isEmpty()) {
            parts.push_back(Utf8(part));
            part.remove();
        }
    }
    if (!part.isEmpty())
        parts.push_back(Utf8(part));
    std::string joined = Utf8(letters);

    for (const auto& w : words_) {
        icu::UnicodeString wu = icu::UnicodeString::fromUTF8(w);
        if (wu.countChar32() >= kSubstringMatchFrom) {
            if (joined.find(w) != std::string::npos)
                return NickVerdict::Offensive;
        } else if (std::find(parts.begin(), parts.end(), w) != parts.end() || joined == w) {
            return NickVerdict::Offensive;
        }
    }
    return NickVerdict::Ok;
}

}  // namespace velmora::server
