#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/backend/headless/HeadlessApp.h"
#include "engine/core/Log.h"

namespace velmora::test {

// A fresh temporary folder, removed when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The headless harness: a world stepped with a fixed frame time, a fixed seed, and
// helpers to find nodes by path and read their state.
class TestApp : public HeadlessApp {
public:
    explicit TestApp(double frameTime = 1.0 / 60.0, std::uint32_t seed = 7)
        : HeadlessApp(frameTime, seed) {}

    Node& root() { return world().sceneRoot(); }
    // A node by path from either root; fails the test when it is missing.
    Node* Find(std::string_view path);
    template <typename T>
    T* Get(std::string_view path) {
        Node* n = Find(path);
        return n ? n->GetComponent<T>() : nullptr;
    }
};

}  // namespace velmora::test
