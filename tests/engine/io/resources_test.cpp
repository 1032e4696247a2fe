/*
 * Tests lookup of resources by name below a configurable root, including the extensions tried and
 * the names refused. The fixture builds a small tree in a scratch folder and points the
 * process-wide root at it, then restores the old root. Captured logs show which failed lookups
 * warn and which stay quiet.
 */
#include "engine/io/Resources.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/io/io_test_dir.h"

namespace velmora {
namespace {

using test::ScratchDir;

class ResourcesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        old_ = Resources::Root();
        // The root is one level below the scratch folder, so "secret" is a real file just outside
        // it.
        Resources::SetRoot(root_ / "res");
        Put("res/wheels", "bare");
        Put("res/wheels.txt", "txt");  // the bare name wins
        Put("res/Keyboards.txt", "keys");
        Put("res/Languages/city_names.ini", "cities");
        Put("res/HouseAds/DefaultSprites/close.png", "png");
        Put("secret", "outside the root");
    }
    void TearDown() override { Resources::SetRoot(old_); }
    void Put(const std::string& name, const std::string& text) {
        ASSERT_TRUE(Files::WriteAtomic(root_ / name, text));
    }

    ScratchDir root_;
    std::filesystem::path old_;
};

TEST_F(ResourcesTest, ResolvesBareTxtThenIni) {
    LogCapture log;
    EXPECT_EQ(Resources::Text("wheels"), "bare");
    EXPECT_EQ(Resources::Text("Keyboards"), "keys");
    EXPECT_EQ(Resources::Text("Languages/city_names"), "cities");
    EXPECT_TRUE(Resources::Exists("Languages/city_names"));
    // Trying "Keyboards" before "Keyboards.txt" is a normal step, so a miss along the way must not
    // warn.
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

TEST_F(ResourcesTest, MissingResourceWarnsOnceAndExistsIsQuiet) {
    LogCapture log;
    EXPECT_EQ(Resources::Text("world_sentences_9_pl"), std::nullopt);
    EXPECT_EQ(log.Count("Resource not found: world_sentences_9_pl"), 1);
    EXPECT_FALSE(Resources::Exists("world_sentences_9_pl"));
    EXPECT_FALSE(Resources::Exists("Languages"));  // a folder is not a resource
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

TEST_F(ResourcesTest, FindFileTriesExtensionsInOrder) {
    // Extensions include their dot and are appended to the name: "close.svg" does not exist, so
    // "close.png" is returned as a full path.
    EXPECT_EQ(Resources::FindFile("HouseAds/DefaultSprites/close", {".svg", ".png"}),
              root_ / "res" / "HouseAds" / "DefaultSprites" / "close.png");
    EXPECT_EQ(Resources::FindFile("HouseAds/DefaultSprites/open", {".svg", ".png"}), std::nullopt);
}

TEST_F(ResourcesTest, NamesEscapingTheRootAreRefused) {
    // Joining an absolute path with std::filesystem discards the left side, so root / outside
    // would be the secret file itself.
    const std::string outside = (root_ / "secret").string();
    // "Languages/../../secret" climbs from res/Languages to the scratch folder and would reach the
    // existing file, so nullopt there means refusal, not absence. The length 8 keeps the zero
    // byte; cut at it, the name would be the valid "wheels".
    for (std::string name :
         {std::string("../secret"), std::string("Languages/../../secret"), std::string(".."),
          outside, std::string("..\\secret"), std::string("wheels\0x", 8)}) {
        SCOPED_TRACE(name);
        LogCapture log;
        EXPECT_EQ(Resources::Text(name), std::nullopt);
        EXPECT_FALSE(Resources::Exists(name));
        EXPECT_EQ(Resources::FindFile(name, {""}), std::nullopt);
        // One message for each of the three calls: Exists stays quiet about a missing name but not
        // about a refused one.
        EXPECT_EQ(log.Count("Resource name refused"), 3);
    }
    // Dots inside a name are fine.
    Put("res/a..b", "dots");
    // A plain search for ".." in the text would wrongly refuse this name.
    EXPECT_EQ(Resources::Text("a..b"), "dots");
}

}  // namespace
}  // namespace velmora
