/*
 * Checks that CheckPng accepts complete PNG data and refuses damaged, cut or oversized data. Small
 * PNGs are built here from chunks with correct checksums, so a refused one fails for the reason
 * under test and not for a bad checksum. A real image from the resources supplies the cut and
 * damaged cases.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/formats/Png.h"
#include "engine/io/Files.h"
#include "engine/io/Resources.h"

namespace velmora {
namespace {

// The CRC-32 that PNG uses, computed bit by bit without a table: it starts with all bits set and
// is inverted at the end.
std::uint32_t Crc(const std::string& data) {
    std::uint32_t c = 0xffffffffu;
    for (unsigned char b : data) {
        c ^= b;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xffffffffu;
}

// PNG stores its numbers with the highest byte first, whatever the machine's own order.
std::string Be32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

// The length counts the data alone, while the checksum covers type and data. An empty chunk is
// therefore 4 + 4 + 4 = 12 bytes.
std::string Chunk(const std::string& type, const std::string& data) {
    return Be32(static_cast<std::uint32_t>(data.size())) + type + data + Be32(Crc(type + data));
}

// A PNG of the given header; the pixel data does not matter to the check.
std::string MadePng(std::uint32_t width, std::uint32_t height) {
    // The length of 5 is given because the literal holds zero bytes, which would otherwise end the
    // string early.
    std::string ihdr = Be32(width) + Be32(height) + std::string("\x08\x06\x00\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", ihdr) + Chunk("IDAT", "xx") +
           Chunk("IEND", "");
}

TEST(PngCheck, WholePngsPassAndEverythingElseIsRefused) {
    const std::string shipped =
        Files::ReadAll(Resources::Root() /
                       "server/ads/static/interstitial_portrait_image_header.png")
            .value_or("");
    auto info = CheckPng(shipped);
    // A missing image reads as an empty string and stops the test here, before the cases below
    // index into it.
    ASSERT_TRUE(info);
    EXPECT_EQ(info->width, 640u);
    EXPECT_EQ(info->height, 120u);
    EXPECT_TRUE(CheckPng(MadePng(3, 2)));

    std::string flipped = shipped;
    // Flips a single bit and leaves the length unchanged.
    flipped[shipped.size() / 2] ^= 0x20;
    const std::string made = MadePng(3, 2);
    const std::string eight("\x89PNG\r\n\x1a\n", 8);
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The 12 bytes cut before the end chunk are exactly an empty IEND, so all the image data is
    // present and the file must still be refused.
    for (const Case& c : std::vector<Case>{
             {"empty", ""},
             {"signature only", eight},
             {"not a PNG", "GIF89a......................"},
             {"cut in the header", shipped.substr(0, 20)},
             {"cut in the middle", shipped.substr(0, shipped.size() / 2)},
             {"cut before the end chunk", shipped.substr(0, shipped.size() - 12)},
             {"a damaged byte", flipped},
             {"data after the end", shipped + "x"},
             {"no size", MadePng(0, 5)},
             {"a giant size", MadePng(100000, 100000)},
             {"header not first", eight + Chunk("IDAT", "xx") + made.substr(8)},
             {"a length past the end", eight + Be32(0x7fffffff) + "IHDR"},
         })
        EXPECT_FALSE(CheckPng(c.bytes)) << c.what;
    // The last argument limits the size: a width of 3000 is over 2048, though the PNG is well
    // formed.
    EXPECT_FALSE(CheckPng(MadePng(3000, 10), nullptr, 2048));
    std::string why;
    CheckPng(shipped.substr(0, 100), &why);
    EXPECT_EQ(why, "truncated PNG");
}

}  // namespace
}  // namespace velmora
