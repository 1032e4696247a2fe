/*
 * Screens addresses before handing them to an opener shared by the whole program. Open stores the
 * request first, so refused addresses show up in LastRequested too.
 */
#include "engine/platform/OpenUrl.h"

#include "engine/core/Log.h"

namespace velmora {
namespace {

UrlOpener::Opener& CurrentOpener() {
    static UrlOpener::Opener opener;
    return opener;
}

std::string& Last() {
    static std::string last;
    return last;
}

}  // namespace

void UrlOpener::Set(Opener opener) {
    CurrentOpener() = std::move(opener);
}

bool UrlOpener::IsWebAddress(std::string_view url) {
    // Addresses often come from outside (ad servers); a sane address is never this long.
    if (url.size() > 4096)
        return false;
    std::string_view rest;
    if (url.starts_with("https://"))
        rest = url.substr(8);
    else if (url.starts_with("http://"))
        rest = url.substr(7);
    else
        return false;
    if (rest.empty() || rest.front() == '/')
        return false;
    // As unsigned char, UTF-8 bytes from 0x80 up stay large; signed ones would be negative and
    // count as control characters.
    for (unsigned char c : url)
        if (c <= ' ' || c == 0x7f)
            return false;
    return true;
}

bool UrlOpener::Open(std::string_view url) {
    Last() = std::string(url);
    if (!IsWebAddress(url)) {
        Log::Warning("Not opening '" + std::string(url) + "': not a web address");
        return false;
    }
    if (!CurrentOpener()) {
        // With no opener set, logging counts as success.
        Log::Info("Open URL: " + std::string(url));
        return true;
    }
    return CurrentOpener()(Last());
}

const std::string& UrlOpener::LastRequested() {
    return Last();
}

}  // namespace velmora
