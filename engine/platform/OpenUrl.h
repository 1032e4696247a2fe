#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace velmora {

// Opening an address in the system's browser or store. The back-end installs the
// opener (SDL_OpenURL on the desktop; an Android build hands it to its activity);
// without one the address is only logged. Only http and https addresses are passed
// on: the addresses come from settings, and a settings file must never start a
// program or open a local file.
class UrlOpener {
  public:
    using Opener = std::function<bool(const std::string& url)>;

    static void Set(Opener opener);
    // False when the address is refused or the opener failed.
    static bool Open(std::string_view url);
    // http:// or https:// followed by a host, without spaces or control characters.
    static bool IsWebAddress(std::string_view url);
    // The last address handed on (or refused), for tests and logs.
    static const std::string& LastRequested();
};

}  // namespace velmora
