// Behind a loading screen the renderer spreads new pictures over frames: large ones
// are rasterised on a worker and appear once done, never as a missing picture; with
// no budget a picture is drawn in the frame it appears.
#include <gtest/gtest.h>

#include "engine/ui/Graphic.h"
#include "sdl/SdlTestUtil.h"

namespace velmora {
namespace {

struct BudgetOff {
    ~BudgetOff() { PictureLoading::SetFrameBudgetMs(0); }
};

TEST(PictureBudget, ABigPictureAppearsAFewFramesLaterWithoutAGap) {
    BudgetOff restore;
    auto app = test::OffscreenApp(360, 640);
    ASSERT_TRUE(app->ok());
    Node* canvas = test::ScreenCanvas(app->world());
    test::AddImage(canvas, "Map", {360, 640}, {720, 640}, "WorldMaps/world_3_map_2");
    test::AddText(canvas, "Caption", {360, 100}, {600, 60}, "Świat 3", 40);

    PictureLoading::SetFrameBudgetMs(4);
    app->Frame(1.0 / 60);
    EXPECT_EQ(app->renderer().stats().pictureTexturesCreated, 0u) << "left for a worker";
    EXPECT_EQ(app->renderer().stats().placeholders, 0u) << "waiting is not missing";
    bool shown = false;
    for (int frame = 0; frame < 600 && !shown; ++frame) {
        app->Frame(1.0 / 60);
        shown = app->renderer().stats().pictureTexturesCreated == 1;
    }
    EXPECT_TRUE(shown);
    EXPECT_EQ(app->renderer().stats().placeholders, 0u);

    // Without a budget the next new picture is there at once.
    PictureLoading::SetFrameBudgetMs(0);
    test::AddImage(canvas, "Other", {360, 300}, {400, 400},
                   "WorldMaps/world_4_map_1");  // too big for the atlas
    app->Frame(1.0 / 60);
    EXPECT_EQ(app->renderer().stats().pictureTexturesCreated, 2u);
}

TEST(PictureBudget, AMissingPictureIsStillReportedUnderABudget) {
    BudgetOff restore;
    auto app = test::OffscreenApp(360, 640);
    ASSERT_TRUE(app->ok());
    Node* canvas = test::ScreenCanvas(app->world());
    test::AddImage(canvas, "Nothing", {360, 640}, {200, 200}, "WorldMaps/no_such_picture");
    PictureLoading::SetFrameBudgetMs(4);
    app->Frame(1.0 / 60);
    EXPECT_EQ(app->renderer().stats().placeholders, 1u);
}

}  // namespace
}  // namespace velmora
