// Any text as a placement's "status.ini" in the house-ads cache, with or without the
// picture it promises in uncompressed/ and tmp/ (the first byte says which): reading
// the cache never crashes, an ad it gives has its picture in place, and a status file
// is left behind.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/formats/Png.h"
#include "engine/io/Files.h"
#include "game/house_ads/AdsCaching.h"

namespace fs = std::filesystem;
using namespace velmora;
using namespace velmora::QuilloryAdsManager;

namespace {

constexpr int kPlacement = 5;

struct Scratch {
    fs::path root;
    std::string picture;
    Scratch() {
        // A memory file system where there is one: every run writes files.
        std::string base = fs::is_directory("/dev/shm") ? "/dev/shm" : fs::temp_directory_path();
        std::string dir = base + "/velmora-status-fuzz.XXXXXX";
        if (!::mkdtemp(dir.data()))
            std::abort();
        root = dir;
        // The smallest whole PNG (1 × 1): the picture is not what is fuzzed, and a
        // larger one only makes each run read and check more bytes.
        static const unsigned char kPng[] = {
            0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
            0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
            0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78,
            0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x00, 0x05, 0x00, 0x01, 0xff, 0x89, 0x99,
            0x3d, 0x1d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
        picture.assign(reinterpret_cast<const char*>(kPng), sizeof kPng);
        if (!CheckPng(picture))
            std::abort();
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

// A plain write: the scratch files need no sync and no rename.
bool Write(const fs::path& file, std::string_view bytes) {
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    return ::close(fd) == 0 && ok;
}

Scratch& Dir() {
    static Scratch scratch;
    return scratch;
}

// The picture in `folder`, or no folder; left alone when it is already so, since
// file work is most of a run's time.
void Place(const fs::path& folder, bool present, const std::string& picture) {
    std::error_code ec;
    const bool there = fs::exists(folder / "sprite.png", ec);
    if (present == there)
        return;
    fs::remove_all(folder, ec);
    if (!present)
        return;
    fs::create_directories(folder, ec);
    if (!Write(folder / "sprite.png", picture))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::AddSink([](LogLevel, std::string_view) {});  // keep runs quiet
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    Scratch& dir = Dir();
    AdsCaching cache(dir.root, 1, "en");
    static const fs::path folder = [&] {
        fs::path f = cache.PlacementFolder(kPlacement);
        std::error_code ec;
        fs::create_directories(f, ec);
        return f;
    }();
    Place(folder / "uncompressed", data[0] & 1, dir.picture);
    Place(folder / "tmp", data[0] & 2, dir.picture);
    std::string_view status(reinterpret_cast<const char*>(data + 1), size - 1);
    if (!Write(folder / "status.ini", status))
        std::abort();

    (void)cache.IsAdCached(kPlacement);
    if (auto ad = cache.GetCachedAd(kPlacement)) {
        const int type = static_cast<int>(ad->adType);
        const char* name = AdFileName(type);
        if (!*name)
            __builtin_trap();  // an ad of a type that stores nothing
        if (type <= 3) {
            auto bytes = Files::ReadAll(folder / "uncompressed" / name);
            if (!bytes || !CheckPng(*bytes))
                __builtin_trap();
        }
        (void)ad->adButtonColor;
    }
    // Reading a status never fails once the file is there (the INI reader takes any
    // text), so what matters is that the cache never leaves the placement without one.
    std::error_code ec;
    if (!fs::is_regular_file(folder / "status.ini", ec))
        __builtin_trap();
    return 0;
}
