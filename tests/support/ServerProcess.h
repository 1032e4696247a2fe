#pragma once
// velmora-server as a child process for tests that talk to the real server: started
// on a free loopback port with a fresh SQLite file, stopped with SIGTERM when the
// object goes. It prints "listening on ADDR:PORT" once it serves; we read that line.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace velmora::test {

class ServerProcess {
  public:
    // `binaryDir` is the build folder (the test's VELMORA_BINARY_DIR). No --salt: the
    // server's own default must be the salt the game ships with, or no progress save
    // would ever be accepted.
    // With more options ("--identity", "token", ...), and the server's log (its
    // standard error) written to `logFile` when one is given.
    ServerProcess(const std::string& binaryDir, const std::filesystem::path& db,
                  const std::vector<std::string>& extraArgs = {},
                  const std::filesystem::path& logFile = {}) {
        std::string binary = binaryDir + "/app/velmora-server";
        std::vector<std::string> args = {
            binary, "--listen", "127.0.0.1", "--port", "0", "--db", "sqlite:" + db.string()};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        if (!logFile.empty())
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logFile.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        out_ = out[0];
        if (pid_ > 0)
            ReadAddress();
    }
    ~ServerProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
        if (out_ >= 0)
            close(out_);
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // "http://127.0.0.1:PORT/", empty when it did not come up.
    const std::string& BaseUrl() const { return url_; }

    // Ends it at once, as a crash or the kernel would: no chance to finish anything.
    void Kill() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            int status = 0;
            waitpid(pid_, &status, 0);
            pid_ = -1;
        }
    }

  private:
    void ReadAddress() {
        std::string text;
        while (text.find('\n') == std::string::npos) {
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, 10000) <= 0)
                return;
            char buffer[256];
            ssize_t n = read(out_, buffer, sizeof buffer);
            if (n <= 0)
                return;
            text.append(buffer, static_cast<size_t>(n));
        }
        const std::string prefix = "listening on ";
        auto at = text.find(prefix);
        if (at == std::string::npos)
            return;
        std::string address = text.substr(at + prefix.size());
        url_ = "http://" + address.substr(0, address.find('\n')) + "/";
    }

    pid_t pid_ = -1;
    int out_ = -1;
    std::string url_;
};

// An identity token for `id` issued at `issued` (seconds since 1970), made as the
// platform's sign-in back-end makes them for a server in token mode keyed by `key`:
// "<issued>.<HMAC-SHA256 of id.issued in hex>".
inline std::string IdentityTokenFor(const std::string& key, const std::string& id,
                                    long long issued) {
    std::string message = id + "." + std::to_string(issued);
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(message.data()), message.size(), mac, &length);
    std::string hex;
    char digits[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(digits, sizeof digits, "%02x", mac[i]);
        hex += digits;
    }
    return std::to_string(issued) + "." + hex;
}

}  // namespace velmora::test
