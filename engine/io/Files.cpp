#include "engine/io/Files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "engine/core/Log.h"

namespace velmora {
namespace fs = std::filesystem;

namespace {

std::string ErrnoText(int err) {
    return std::strerror(err);
}

bool WriteFully(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Makes the rename itself durable; a failure here is not worth failing the write.
void SyncFolder(const fs::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

namespace Files {

std::optional<std::string> ReadAll(const fs::path& file) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f)
        return std::nullopt;
    std::string text;
    char buffer[16384];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, n);
    // A folder opens fine but fails to read; treat it as unreadable.
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed)
        return std::nullopt;
    return text;
}

bool WriteAtomic(const fs::path& file, std::string_view bytes, unsigned mode) {
    const fs::path folder = file.parent_path();
    std::error_code ec;
    if (!folder.empty()) {
        fs::create_directories(folder, ec);
        if (ec) {
            Log::Error("Could not create folder " + folder.string() + ": " + ec.message());
            return false;
        }
    }
    const fs::path tmp = TemporaryFor(file);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) {
        Log::Error("Could not write " + tmp.string() + ": " + ErrnoText(errno));
        return false;
    }
    // A left-over temporary keeps its old mode through O_CREAT: a private file is made
    // private before anything is written to it.
    bool ok = ((mode & 077) != 0 || ::fchmod(fd, static_cast<mode_t>(mode)) == 0) &&
              WriteFully(fd, bytes) && ::fsync(fd) == 0;
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && std::rename(tmp.c_str(), file.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        Log::Error("Could not write " + file.string() + ": " + ErrnoText(err));
        return false;
    }
    SyncFolder(folder);
    return true;
}

fs::path TemporaryFor(const fs::path& file) {
    fs::path tmp = file;
    tmp += "." + std::to_string(::getpid()) + ".tmp";
    return tmp;
}

bool KeepCopy(const fs::path& from, const fs::path& to) {
    // A second name for the same bytes, then renamed over the old copy: the copy is
    // whole at every moment, and `from` is never touched.
    const fs::path tmp = TemporaryFor(to);
    ::unlink(tmp.c_str());
    if (::link(from.c_str(), tmp.c_str()) != 0) {
        // No hard links here (some file systems): a copy does the same, more slowly.
        auto bytes = ReadAll(from);
        return bytes && WriteAtomic(to, *bytes);
    }
    if (std::rename(tmp.c_str(), to.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

void RemoveStaleTemporaries(const fs::path& file) {
    const std::string prefix = file.filename().string() + ".";
    std::error_code ec;
    fs::directory_iterator it(file.parent_path().empty() ? fs::path(".") : file.parent_path(), ec);
    if (ec)
        return;
    for (const auto& entry : it) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(prefix) || !name.ends_with(".tmp"))
            continue;
        std::string_view middle(name);
        middle = middle.substr(prefix.size(), middle.size() - prefix.size() - 4);
        pid_t pid = 0;
        auto [end, err] = std::from_chars(middle.data(), middle.data() + middle.size(), pid);
        bool numbered = err == std::errc() && end == middle.data() + middle.size() && pid > 0;
        // Left by a writer that died mid-save (or by an older version without numbers);
        // a living process's file is its save under way.
        if (numbered && pid != ::getpid() && (::kill(pid, 0) == 0 || errno != ESRCH))
            continue;
        if (numbered || middle.empty() || name == prefix + "tmp")
            fs::remove(entry.path(), ec);
    }
}

bool Exists(const fs::path& file) {
    std::error_code ec;
    return fs::exists(file, ec);
}

}  // namespace Files

namespace {

struct DataFolder {
    fs::path path;
    bool ready = false;
};

DataFolder& Folder() {
    static DataFolder folder;
    return folder;
}

fs::path DefaultDataPath() {
    // XDG asks us to ignore a relative XDG_DATA_HOME.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg && fs::path(xdg).is_absolute())
        return fs::path(xdg) / "velmora";
    const char* home = std::getenv("HOME");
    if (home && *home)
        return fs::path(home) / ".local" / "share" / "velmora";
    return fs::current_path() / "velmora-data";
}

}  // namespace

const fs::path& PersistentData::Path() {
    DataFolder& f = Folder();
    if (!f.ready) {
        if (f.path.empty())
            f.path = DefaultDataPath();
        std::error_code ec;
        fs::create_directories(f.path, ec);
        if (ec)
            Log::Error("Could not create folder " + f.path.string() + ": " + ec.message());
        f.ready = true;
    }
    return f.path;
}

void PersistentData::SetPath(fs::path path) {
    DataFolder& f = Folder();
    f.path = std::move(path);
    f.ready = false;
}

}  // namespace velmora
