/*
 * Checks the text encodings and the binary record files that game content and player data pass
 * through. Scrambled and plain base64 share one failure rule: text that does not decode gives an
 * empty string and one Base64::kInvalidMessage line, which the tests count with a LogCapture.
 * SHA-1 results are compared as lower-case hex text. The record tests write real files into a
 * folder of their own and read them back, where anything that is not an acceptable PlayerData
 * record must load as none.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/formats/Base64.h"
#include "engine/io/Files.h"
#include "game/content/CryptedFileSaver.h"
#include "game/content/DES.h"
#include "game/content/HashStringGenerator.h"
#include "game/player_state/PlayerData.h"

namespace velmora {
namespace {

// Neighbouring characters are swapped first, then "=" is added, then the text is decoded. "WYjJ"
// becomes "YWJj", which is "abc". "WYI" becomes "YWI", gets one "=" and gives "ab".
TEST(DecryptBase64, SwapsPairsPadsAndDecodes) {
    struct Case {
        const char* scrambled;
        const char* plain;
    };
    const Case cases[] = {
        {"WYjJ", "abc"},
        {"", ""},
        {"WYI", "ab"},  // odd length: last unit stays, then "=" padding
        {"WY", "a"},    // padding cut off entirely
        {"5wDH8rnOp4Ty", "\xC3\x91\xC3\xAF\xC3\xA7\xE2\x9C\x93"},  // UTF-8 survives
    };
    for (const auto& c : cases)
        EXPECT_EQ(DES::DecryptBase64(c.scrambled), c.plain) << c.scrambled;
}

TEST(DecryptBase64, TextThatDoesNotDecodeGivesEmptyAndOneLogLine) {
    // The inputs fail in different ways: a sign outside the alphabet, letters outside ASCII, a
    // ninth character that is a stray "=", and an "=" that the swap moves to second place, in
    // front of data.
    for (const char* bad : {"W!jJ", "\xC3\xA9\xC3\xA9", "WYjJWYjJ=", "=WYj"}) {
        // A new capture for each input makes the count of 1 apply to that input alone.
        LogCapture log;
        EXPECT_EQ(DES::DecryptBase64(bad), "") << bad;
        EXPECT_EQ(log.Count(Base64::kInvalidMessage), 1) << bad;
    }
}

TEST(FromBase64, DecodesStandardBase64AndRefusesTheRest) {
    EXPECT_EQ(DES::FromBase64("YWJj"), "abc");
    EXPECT_EQ(DES::FromBase64("YWI="), "ab");
    EXPECT_EQ(DES::FromBase64("YQ=="), "a");
    EXPECT_EQ(DES::FromBase64("YW Jj\r\n"), "abc");  // white space is skipped
    // Decode returns the raw bytes, while FromBase64 also turns them into valid UTF-8 text. Each
    // of these three bytes is invalid on its own, so the text form holds three replacement
    // characters.
    EXPECT_EQ(Base64::Decode("+/+/"), "\xFB\xFF\xBF");
    // Bytes that are not UTF-8 read as replacement characters, as on the platform.
    EXPECT_EQ(DES::FromBase64("+/+/"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    LogCapture log;
    // Refused here are the two signs of the URL alphabet, missing padding, too much padding, data
    // after padding and a control character. Unlike DecryptBase64, this decoder does not add
    // missing padding. One capture spans the loop, so six inputs must leave six lines.
    for (const char* bad : {"YW-j", "YW_j", "YWJ", "Y===", "YQ==YQ==", "YWJj\x01"})
        EXPECT_EQ(DES::FromBase64(bad), "") << bad;
    EXPECT_EQ(log.Count(Base64::kInvalidMessage), 6);
}

TEST(Base64, EncodeAndDecodeAreInverse) {
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    // The lengths are 0, 37, 74 and so on up to 222. Divided by 3 they leave remainders 0, 1 and 2
    // in turn, so each form of padding is met. The data includes the zero byte and values above
    // 127.
    for (size_t n = 0; n <= all.size(); n += 37) {
        auto part = all.substr(0, n);
        EXPECT_EQ(Base64::Decode(Base64::Encode(part)), part) << n;
    }
}

TEST(GenerateSHA1Hash, MatchesKnownDigests) {
    EXPECT_EQ(HashStringGenerator::GenerateSHA1Hash(""),
              "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(HashStringGenerator::GenerateSHA1Hash("abc"),
              "a9993e364706816aba3e25717850c26c9cd0d89d");
    // These 56 bytes fit in one 64-byte block, but the end mark and the 8-byte length do not fit
    // behind them, so the padding runs into a second block.
    EXPECT_EQ(HashStringGenerator::GenerateSHA1Hash(
                  "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    // A million bytes are exactly 15625 blocks of 64, so the padding makes up a block of its own.
    EXPECT_EQ(HashStringGenerator::GenerateSHA1Hash(std::string(1000000, 'a')),
              "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
    EXPECT_EQ(HashStringGenerator::GenerateSHA1Hash("zażółć gęślą jaźń"),
              "3a55cb751932919151b4439ef1b73a3986ce1911");
}

class CryptedFileSaverTest : public ::testing::Test {
  protected:
    // The folder is named after the running test, so tests do not share files. It is emptied
    // before use because nothing removes it afterwards, and a record left by an earlier run would
    // break the check that no file exists yet.
    void SetUp() override {
        dir_ = std::filesystem::path(VELMORA_BINARY_DIR) / "test-data" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    std::filesystem::path dir_;
};

TEST_F(CryptedFileSaverTest, SavesAndLoadsARecord) {
    PlayerData data;
    data.money = 1234;
    data.playerName = "Ala";
    auto file = dir_ / "record.dat";
    EXPECT_FALSE(CryptedFileSaver::IsFileExists(file));
    ASSERT_TRUE(CryptedFileSaver::SaveFileWithBinaryFormater(file, data));
    EXPECT_TRUE(CryptedFileSaver::IsFileExists(file));
    // The loader returns an optional. An empty one never equals a record, so this comparison also
    // fails if loading gave nothing.
    EXPECT_EQ(CryptedFileSaver::LoadFileWithBinaryFormater<PlayerData>(file), data);
}

TEST_F(CryptedFileSaverTest, GivesNoneForMissingForeignOversizedAndFolderPaths) {
    EXPECT_FALSE(CryptedFileSaver::LoadFileWithBinaryFormater<PlayerData>(dir_ / "missing"));
    EXPECT_FALSE(CryptedFileSaver::LoadFileWithBinaryFormater<PlayerData>(dir_));
    EXPECT_FALSE(CryptedFileSaver::IsFileExists(dir_));

    // A well-formed stream whose top object is another class.
    auto cls = std::make_shared<nrbf::ClassInfo>();
    // The foreign class has a member called money, as PlayerData does, so a matching member name
    // must not be enough to accept it.
    cls->name = "Settings";
    cls->library = "Lib";
    cls->members = {{"money", {nrbf::BinaryType::Primitive, nrbf::PrimitiveType::Int32, {}, {}}}};
    nrbf::Graph other;
    other.root = 1;
    other.objects[1] = nrbf::Object{cls, {std::int32_t{5}}};
    ASSERT_TRUE(Files::WriteAtomic(dir_ / "other.dat", nrbf::Write(other)));
    EXPECT_FALSE(CryptedFileSaver::LoadFileWithBinaryFormater<PlayerData>(dir_ / "other.dat"));

    // A valid record padded far beyond any real record is not even read.
    PlayerData data;
    // The zeros alone are kMaxFileSize bytes long, so together with the record in front of them
    // the file is over the limit.
    std::string big =
        nrbf::Write(data.ToNrbf()) + std::string(CryptedFileSaver::kMaxFileSize, '\0');
    ASSERT_TRUE(Files::WriteAtomic(dir_ / "big.dat", big));
    EXPECT_FALSE(CryptedFileSaver::LoadFileWithBinaryFormater<PlayerData>(dir_ / "big.dat"));
}

TEST_F(CryptedFileSaverTest, WriteFailureIsReported) {
    // A folder stands where the file should go.
    std::filesystem::create_directories(dir_ / "taken");
    // A folder with something in it cannot be deleted by a plain remove, so the save has no simple
    // way to put its file in that place and must return false.
    std::filesystem::create_directories(dir_ / "taken" / "inside");
    LogCapture log;
    EXPECT_FALSE(CryptedFileSaver::SaveFileWithBinaryFormater(dir_ / "taken", PlayerData{}));
}

}  // namespace
}  // namespace velmora
