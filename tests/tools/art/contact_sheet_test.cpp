/*
 * Runs the contact-sheet command in-process, loads the PNG it wrote and checks its measurements,
 * not its pixels. Without SDL the drawing test is skipped and the usage test only asks for a
 * failing exit code.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/ToolRun.h"

#ifdef VELMORA_TOOL_HAS_SDL
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#endif

namespace velmora {
namespace {

namespace fs = std::filesystem;

// velmora-tool contact-sheet: one picture of every shipped SVG, eight to a row, each
// drawn over a checkerboard.
TEST(ContactSheet, DrawsEveryShippedPictureIntoOnePng) {
#ifndef VELMORA_TOOL_HAS_SDL
    GTEST_SKIP() << "built without the SDL back-end";
#else
    const fs::path dir = fs::path(VELMORA_BINARY_DIR) / "contact_sheet_test";
    // Clears what an earlier run left, so an old sheet cannot pass for a new one.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path out = dir / "sheet.png";

    test::ToolResult r = test::RunTool({"contact-sheet", out.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(out.string()), std::string::npos) << r.out;
    // No partial file may stay beside the finished sheet.
    EXPECT_FALSE(fs::exists(out.string() + ".part"));

    SDL_Surface* sheet = IMG_Load(out.c_str());
    ASSERT_NE(sheet, nullptr) << IMG_GetError();
    EXPECT_EQ(sheet->w, 8 * 180);
    // Cells are 180 wide and 196 high. More than 1176 and a multiple of 196 means at least seven
    // full rows.
    EXPECT_GT(sheet->h, 6 * 196) << "over fifty pictures make more than six rows";
    EXPECT_EQ(sheet->h % 196, 0);
    SDL_FreeSurface(sheet);
#endif
}

TEST(ContactSheet, WithoutAnOutputPathItPrintsItsUsage) {
    test::ToolResult r = test::RunTool({"contact-sheet"});
#ifdef VELMORA_TOOL_HAS_SDL
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("contact-sheet OUT.png"), std::string::npos) << r.err;
#else
    EXPECT_NE(r.exitCode, 0);
#endif
}

}  // namespace
}  // namespace velmora
