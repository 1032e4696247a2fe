#include <gtest/gtest.h>

#include "sdl/SdlTestUtil.h"

namespace velmora {
namespace {

using test::AddImage;
using test::AddText;

// A scene that keeps changing what does not need a new texture: colours, alpha,
// positions, rotation.
struct Busy {
    explicit Busy(SdlApp& app) {
        Node* canvas = test::ScreenCanvas(app.world());
        group = canvas->AddChild("Group");
        group->rect().SetStretch();
        fade = group->AddComponent<CanvasGroup>();
        for (int i = 0; i < 20; ++i) {
            images.push_back(AddImage(group, "Tile_" + std::to_string(i), {60.f + 30 * i, 900},
                                      {50, 62}, "Board/tile"));
            texts.push_back(AddText(group, "Text_" + std::to_string(i), {360, 100.f + 35 * i},
                                    {600, 40}, "Łódź Ξ Ж " + std::to_string(i), 24));
        }
        AddImage(group, "Field", {360, 400}, {120, 300}, "Wheel/Cash1000");
    }
    void Wiggle(int frame) {
        fade->alpha = 0.5f + 0.5f * static_cast<float>(frame % 10) / 10;
        for (std::size_t i = 0; i < images.size(); ++i) {
            images[i]->color = Color{1, static_cast<float>(frame % 7) / 7, 1, 1};
            images[i]->node()->rect().rotationZ = static_cast<float>(frame * 3);
            texts[i]->color = Color{static_cast<float>(frame % 5) / 5, 1, 1, 1};
            texts[i]->node()->rect().anchoredPosition.x = 360.f + static_cast<float>(frame % 13);
        }
    }
    Node* group;
    CanvasGroup* fade;
    std::vector<Image*> images;
    std::vector<Text*> texts;
};

TEST(RenderCaches, NothingIsCreatedPerFrameInSteadyState) {
    auto app = test::OffscreenApp();
    ASSERT_TRUE(app->ok());
    Busy scene(*app);
    app->Frame(1.0 / 60);
    auto& stats = app->renderer().stats();
    std::size_t created = stats.texturesCreated;
    EXPECT_EQ(stats.textTexturesCreated, 20u) << "one texture per text";
    EXPECT_EQ(stats.pictureTexturesCreated, 2u) << "one per picture at one size";
    std::size_t fonts = app->fonts().fontsOpened();

    for (int f = 1; f <= 120; ++f) {
        scene.Wiggle(f);
        app->Frame(1.0 / 60);
    }
    EXPECT_EQ(stats.texturesCreated, created)
        << "colour, alpha, motion and rotation reuse textures";
    EXPECT_EQ(app->fonts().fontsOpened(), fonts);
    EXPECT_EQ(app->renderer().cachedTextures(), created);

    // A changed string rebuilds that text alone; a changed size opens one font more.
    scene.texts[3]->text = "Zmieniony";
    app->Frame(1.0 / 60);
    EXPECT_EQ(stats.texturesCreated, created + 1);
    scene.texts[4]->fontSize = 40;
    app->Frame(1.0 / 60);
    EXPECT_EQ(stats.texturesCreated, created + 2);
    EXPECT_EQ(app->fonts().fontsOpened(), fonts + 1);
    EXPECT_EQ(app->renderer().cachedTextures(), created) << "the old textures went";
}

TEST(RenderCaches, AGrowingPictureMakesAFewTexturesNotOnePerFrame) {
    auto app = test::OffscreenApp(720, 1280);
    ASSERT_TRUE(app->ok());
    Node* canvas = test::ScreenCanvas(app->world());
    auto* tile = AddImage(canvas, "Tile", {360, 640}, {100, 124}, "Board/tile");
    app->Frame(1.0 / 60);
    std::size_t before = app->renderer().stats().pictureTexturesCreated;
    for (int f = 0; f <= 60; ++f) {  // a punch from 1 to 1.6 and back
        float s = 1 + 0.6f * static_cast<float>(f < 30 ? f : 60 - f) / 30;
        tile->node()->rect().localScale = {s, s, 1};
        app->Frame(1.0 / 60);
    }
    std::size_t made = app->renderer().stats().pictureTexturesCreated - before;
    EXPECT_GE(made, 1u);
    EXPECT_LE(made, 8u);
    std::size_t settled = app->renderer().stats().pictureTexturesCreated;
    for (int f = 0; f < 30; ++f)
        app->Frame(1.0 / 60);
    EXPECT_EQ(app->renderer().stats().pictureTexturesCreated, settled);
}

TEST(RenderCaches, QuadsOfOnePictureGoOutInOneCall) {
    auto app = test::OffscreenApp();
    ASSERT_TRUE(app->ok());
    Node* canvas = test::ScreenCanvas(app->world());
    for (int i = 0; i < 30; ++i)
        AddImage(canvas, "Tile_" + std::to_string(i), {30.f + 22 * i, 640}, {50, 62}, "Board/tile")
            ->node()
            ->rect()
            .rotationZ = static_cast<float>(i * 12);
    app->Frame(1.0 / 60);
    EXPECT_EQ(app->renderer().stats().itemsDrawn, 30u);
    EXPECT_EQ(app->renderer().stats().geometryCalls, 1u);

    // A text drawn after them: a tile elsewhere still joins the first call, one on
    // top of the text must come after it.
    AddText(canvas, "Text", {360, 640}, {200, 40}, "x");
    AddImage(canvas, "Elsewhere", {360, 200}, {50, 62}, "Board/tile");
    app->Frame(1.0 / 60);
    EXPECT_EQ(app->renderer().stats().geometryCalls, 2u);
    AddImage(canvas, "OnTop", {360, 640}, {50, 62}, "Board/tile");
    app->Frame(1.0 / 60);
    EXPECT_EQ(app->renderer().stats().geometryCalls, 3u) << "draw order wins over batching";
}

TEST(RenderCaches, TextsThatAreGoneLetTheirTexturesGo) {
    auto app = test::OffscreenApp();
    ASSERT_TRUE(app->ok());
    Node* canvas = test::ScreenCanvas(app->world());
    Node* panel = canvas->AddChild("Panel");
    panel->rect().SetStretch();
    for (int i = 0; i < 10; ++i)
        AddText(panel, "T" + std::to_string(i), {360, 100.f + 50 * i}, {600, 40},
                "text " + std::to_string(i));
    app->Frame(1.0 / 60);
    EXPECT_EQ(app->renderer().cachedTextures(), 10u);
    Destroy(panel);
    for (int f = 0; f < 700; ++f)
        app->Frame(1.0 / 60);
    EXPECT_EQ(app->renderer().cachedTextures(), 0u);
}

}  // namespace
}  // namespace velmora
