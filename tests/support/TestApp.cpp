#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>

namespace velmora::test {

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    std::random_device rd;  // test scaffolding only, never game code
    path_ = std::filesystem::temp_directory_path() /
            ("velmora-test-" + std::to_string(rd()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

Node* TestApp::Find(std::string_view path) {
    Node* n = world().Find(path);
    EXPECT_NE(n, nullptr) << "no node at " << path;
    return n;
}

}  // namespace velmora::test
