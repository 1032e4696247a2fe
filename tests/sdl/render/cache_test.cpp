/*
 * Draws whole frames off screen and reads the renderer's counters to pin down when textures are
 * made, shared and let go. A typical test builds a scene under a screen canvas, draws one frame so
 * the caches fill, notes the counters, then changes the scene and checks how far they moved. That
 * order matters: a baseline noted before the first frame would count the scene's own textures as
 * growth. The atlas test compares pixels as well, since a refill could keep the counters right and
 * still draw wrong glyphs.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sdl/SdlTestUtil.h"

namespace velmora {
namespace {

using test::AddImage;
using test::AddText;

// A scene that keeps changing what does not need a new texture: colours, alpha,
// positions, rotation.
struct Busy {
    // Keeps plain pointers to nodes and components in the app's world, so the scene is usable only
    // while they live. Each turn of the loop adds one image and one text, which keeps the two
    // vectors equally long; Wiggle indexes both with one counter.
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
        // Not kept in images, so it changes only through the group's alpha.
        AddImage(group, "Field", {360, 400}, {120, 300}, "Wheel/Cash1000");
    }
    void Wiggle(int frame) {
        // Runs from 0.5 to 0.95 and never reaches 0, so the group stays visible: frame 7 gives 0.5
        // + 0.5 * 0.7 = 0.85.
        fade->alpha = 0.5f + 0.5f * static_cast<float>(frame % 10) / 10;
        for (std::size_t i = 0; i < images.size(); ++i) {
            images[i]->color = Color{1, static_cast<float>(frame % 7) / 7, 1, 1};
            // Three degrees a frame: the 120 frames of the steady-state test make one full turn.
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
    // A reference, so later reads see the live counters, while created is a copy that stays at the
    // first frame's value.
    auto& stats = app->renderer().stats();
    std::size_t created = stats.texturesCreated;
    EXPECT_EQ(stats.textTexturesCreated, 0u) << "texts are glyphs of the shared atlas";
    EXPECT_EQ(stats.pictureTexturesCreated, 0u) << "small pictures share the atlas too";
    std::size_t fonts = app->fonts().fontsOpened();

    for (int f = 1; f <= 120; ++f) {
        scene.Wiggle(f);
        app->Frame(1.0 / 60);
    }
    EXPECT_EQ(stats.texturesCreated, created)
        << "colour, alpha, motion and rotation reuse textures";
    EXPECT_EQ(app->fonts().fontsOpened(), fonts);
    // As many textures are held as were ever made, so none was dropped on the way.
    EXPECT_EQ(app->renderer().cachedTextures(), created);

    // A changed string or size makes no texture either; a new size opens one font.
    scene.texts[3]->text = "Zmieniony";
    // This frame draws the new string at the old size 24. The font count is read after both
    // changes and may rise by one in all, which size 40 uses up.
    app->Frame(1.0 / 60);
    scene.texts[4]->fontSize = 40;
    app->Frame(1.0 / 60);
    EXPECT_EQ(stats.texturesCreated, created);
    EXPECT_EQ(app->fonts().fontsOpened(), fonts + 1);
    EXPECT_EQ(app->renderer().cachedTextures(), created);
}

// The pixels of the software target, for comparing two frames.
std::vector<Uint32> Pixels(SdlApp& app) {
    // Copies row by row because the surface's pitch may be larger than w * 4 bytes. The result
    // holds no padding, so two frames can be compared with ==.
    SDL_Surface* s = app.offscreen()->surface();
    std::vector<Uint32> out(static_cast<std::size_t>(s->w) * s->h);
    for (int y = 0; y < s->h; ++y)
        std::memcpy(&out[static_cast<std::size_t>(y) * s->w],
                    static_cast<const Uint8*>(s->pixels) + y * s->pitch, s->w * 4);
    return out;
}

TEST(RenderCaches, AFullSharedAtlasIsRefilledAndTextsStillDrawTheSame) {
    auto app = test::OffscreenApp();
    ASSERT_TRUE(app->ok());
    Node* canvas = test::ScreenCanvas(app->world());
    Text* probe = AddText(canvas, "Probe", {360, 640}, {600, 80}, "Łódź Ξ Ж 1234", 36);
    app->Frame(1.0 / 60);
    const auto before = Pixels(*app);
    // Both values are copies taken before the flood; the checks below compare the live ones with
    // them.
    const auto generation = app->renderer().atlas()->generation();
    const auto textures = app->renderer().stats().texturesCreated;

    // Far more glyphs than one texture holds: many sizes of a long alphabet.
    Node* flood = canvas->AddChild("Flood");
    flood->rect().SetStretch();
    std::string alphabet;
    // These 64 letters take two bytes each in UTF-8: 0x410 gives 0xC0 | 0x10 = 0xD0 and 0x80 |
    // 0x10 = 0x90. Only those two bytes of buf are appended.
    for (char32_t c = 0x410; c < 0x450; ++c) {  // Cyrillic capitals and small letters
        char buf[4] = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
        alphabet.append(buf, 2);
    }
    // Sizes 20 to 116 make 25 texts, so 25 * 64 = 1600 different glyph images are asked for.
    for (int size = 20; size < 120; size += 4)
        AddText(flood, "F" + std::to_string(size), {360, 640}, {700, 200}, alphabet,
                static_cast<float>(size));
    for (int f = 0; f < 3; ++f)
        app->Frame(1.0 / 60);
    EXPECT_GT(app->renderer().atlas()->generation(), generation) << "the atlas was refilled";
    EXPECT_EQ(app->renderer().stats().texturesCreated, textures)
        << "refilling reuses the one texture";

    // The flood lies over the probe, so it has to be gone before the whole surface can equal the
    // earlier one.
    Destroy(flood);
    app->Frame(1.0 / 60);
    app->Frame(1.0 / 60);
    EXPECT_EQ(Pixels(*app), before) << "the probe text draws as it did before the refill";
    (void)probe;
}

TEST(RenderCaches, AGrowingPictureMakesAFewTexturesNotOnePerFrame) {
    auto app = test::OffscreenApp(720, 1280);
    ASSERT_TRUE(app->ok());
    Node* canvas = test::ScreenCanvas(app->world());
    auto* tile = AddImage(canvas, "Tile", {360, 640}, {100, 124}, "Board/tile");
    app->Frame(1.0 / 60);
    // Noted after the first frame, so whatever the tile needs at scale 1 is not counted as growth.
    std::size_t before = app->renderer().stats().pictureTexturesCreated;
    for (int f = 0; f <= 60; ++f) {  // a punch from 1 to 1.6 and back
        // Frame 15 gives 1 + 0.6 * 15 / 30 = 1.3, frame 30 the peak of 1.6, and frame 60 is back
        // at 1.
        float s = 1 + 0.6f * static_cast<float>(f < 30 ? f : 60 - f) / 30;
        tile->node()->rect().localScale = {s, s, 1};
        app->Frame(1.0 / 60);
    }
    std::size_t made = app->renderer().stats().pictureTexturesCreated - before;
    // The lower bound shows that growing does make sharper textures; the upper one, that the 31
    // different scales share them.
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
    // Counts the last frame alone, which is why it can be 1 again after the next frame.
    EXPECT_EQ(app->renderer().stats().geometryCalls, 1u);

    // Texts and small pictures share one texture, so a text drawn after them joins
    // the same call.
    AddText(canvas, "Text", {360, 640}, {200, 40}, "x");
    app->Frame(1.0 / 60);
    EXPECT_EQ(app->renderer().stats().geometryCalls, 1u);
    // A large picture (a texture of its own) over the text, then a tile on top of it:
    // the tile must come after the picture, a tile elsewhere still joins the first.
    AddImage(canvas, "Large", {360, 640}, {500, 500}, "Wheel/Cash1000");
    // Large covers y from 390 to 890 and this tile only 169 to 231, so drawing the tile early
    // changes nothing on screen.
    AddImage(canvas, "Elsewhere", {360, 200}, {50, 62}, "Board/tile");
    app->Frame(1.0 / 60);
    EXPECT_EQ(app->renderer().stats().geometryCalls, 2u);
    // Lies within Large, so the order is now shared texture, picture, shared texture: three calls.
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
    const std::size_t atlasOnly = app->renderer().cachedTextures();
    EXPECT_EQ(atlasOnly, 1u) << "ten texts, one glyph texture";
    Destroy(panel);
    for (int f = 0; f < 700; ++f)
        app->Frame(1.0 / 60);
    // The shared glyph texture outlives its texts, so the count stays at 1 and does not fall to 0.
    EXPECT_EQ(app->renderer().cachedTextures(), atlasOnly);
}

}  // namespace
}  // namespace velmora
