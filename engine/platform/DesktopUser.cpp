/*
 * Asks the operating system for the user's name and for random bytes. Both functions report
 * failure as an empty result instead of throwing an error of their own.
 */
#include "engine/platform/DesktopUser.h"

#include <pwd.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace velmora {

std::string DesktopUserName() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
        // The comment field: "Full Name,Room,Phone,..." by convention.
        std::string gecos = found->pw_gecos ? found->pw_gecos : "";
        // "Ann Lee,12,555" gives "Ann Lee"; without a comma the whole field is kept. A field that
        // is empty or only spaces falls through to the login name.
        gecos = gecos.substr(0, gecos.find(','));
        if (gecos.find_first_not_of(' ') != std::string::npos)
            return gecos;
        if (found->pw_name && *found->pw_name)
            return found->pw_name;
    }
    if (const char* user = std::getenv("USER"); user && *user)
        return user;
    return {};
}

std::vector<unsigned char> SecureRandomBytes(std::size_t count) {
    std::vector<unsigned char> bytes(count);
    std::size_t filled = 0;
    while (filled < count) {
        // getrandom may deliver fewer bytes than asked for or be interrupted by a signal, so the
        // loop continues from `filled`. Any other error discards the partial result.
        ssize_t n = getrandom(bytes.data() + filled, count - filled, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return {};
        }
        filled += static_cast<std::size_t>(n);
    }
    return bytes;
}

}  // namespace velmora
