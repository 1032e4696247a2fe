#include <gtest/gtest.h>

#include <SDL2/SDL_image.h>

#include <fstream>

#include "engine/backend/sdl/Fonts.h"
#include "engine/backend/sdl/Pictures.h"
#include "engine/io/Resources.h"
#include "engine/ui/RuntimePictures.h"
#include "sdl/SdlTestUtil.h"
#include "support/TestApp.h"

namespace velmora {
namespace {

// Every alphabet the game ships must be drawable by the one font: SDL_ttf has no
// fallback, so a missing glyph would show as a box on a player's board.
TEST(Glyphs, TheFontCoversEveryShippedAlphabet) {
    auto keyboards = Resources::Text("Keyboards");
    ASSERT_TRUE(keyboards.has_value());
    FontLibrary fonts;
    ASSERT_NE(fonts.Get(24, false), nullptr);
    LogCapture log;
    int missing = fonts.CheckCoverage(*keyboards, false) + fonts.CheckCoverage(*keyboards, true);
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(log.Count("no glyph"), 0);
    for (char32_t c : fonts.missingGlyphs())
        ADD_FAILURE() << "no glyph for U+" << std::hex << static_cast<unsigned>(c);
}

TEST(Glyphs, AMissingGlyphIsLoggedOnceWhereverItIsDrawn) {
    auto app = test::OffscreenApp();
    ASSERT_TRUE(app->ok());
    Node* canvas = test::ScreenCanvas(app->world());
    LogCapture log;
    test::AddText(canvas, "A", {360, 900}, {600, 60}, "漢字 and Ж");
    test::AddText(canvas, "B", {360, 700}, {600, 60}, "漢");
    for (int i = 0; i < 5; ++i)
        app->Frame(1.0 / 60);
    EXPECT_EQ(app->fonts().missingGlyphs().size(), 2u);
    EXPECT_TRUE(app->fonts().missingGlyphs().count(U'漢'));
    EXPECT_EQ(log.Count("U+6F22"), 1) << "one line per character, not per text or frame";
    EXPECT_EQ(log.Count("no glyph"), 2);
}

TEST(Glyphs, MalformedUtf8NeitherCrashesNorReadsPastTheEnd) {
    FontLibrary fonts;
    std::string bad = "ok\xC5";  // a lead byte with nothing after it
    bad += "\xFF\x80 \xE2\x82";
    LogCapture log;
    fonts.CheckCoverage(bad, false);
    std::size_t i = 0;
    int n = 0;
    while (i < bad.size()) {
        NextCodePoint(bad, i);
        ++n;
    }
    EXPECT_EQ(i, bad.size());
    EXPECT_EQ(n, 8);

    auto app = test::OffscreenApp();
    test::AddText(test::ScreenCanvas(app->world()), "Bad", {360, 640}, {600, 60}, bad);
    app->Frame(1.0 / 60);  // draws something or a placeholder; never crashes
}

// Layout from the font: wider strings measure wider, lines stack by the line skip,
// bold is wider, and the numbers are the font's, not the headless estimate.
TEST(Measurer, MeasuresWithTheRealFont) {
    FontLibrary fonts;
    SdlTextMeasurer m(fonts);
    Vec2 i = m.Measure("iiii", 40, false);
    Vec2 w = m.Measure("WWWW", 40, false);
    EXPECT_GT(w.x, 2 * i.x) << "proportional, unlike the estimate";
    EXPECT_GT(m.Measure("WWWW", 40, true).x, w.x);
    Vec2 two = m.Measure("WWWW\nii", 40, false);
    EXPECT_FLOAT_EQ(two.x, w.x);
    EXPECT_NEAR(two.y, 2 * w.y, 1);
    EXPECT_NEAR(w.y, 40 * 1.16, 6) << "about the font's line skip";
    EXPECT_EQ(m.Measure("", 40, false).x, 0);
    Vec2 half = m.Measure("WWWW", 20, false);
    EXPECT_NEAR(half.x * 2, w.x, 4);

    // Installed, texts lay out from it.
    test::TestApp app;
    TextMeasurer::Set(&m);
    Text* t = app.root().AddChild("T")->AddComponent<Text>();
    t->text = "WWWW";
    t->fontSize = 40;
    EXPECT_FLOAT_EQ(t->preferredWidth(), w.x);
    TextMeasurer::Set(nullptr);
}

TEST(Pictures, NativeSizesComeFromTheDeclaredSvgSize) {
    PictureLibrary pictures;
    auto tile = pictures.SizeOf("Board/tile");
    ASSERT_TRUE(tile.has_value());
    EXPECT_EQ(*tile, (Vec2{50, 62}));

    struct Case {
        const char* svg;
        std::optional<Vec2> size;
    } cases[] = {
        {R"(<svg xmlns="http://www.w3.org/2000/svg" width="120" height="40">)", Vec2{120, 40}},
        {R"(<svg width="12px" height='30px' stroke-width="3">)", Vec2{12, 30}},
        {R"(<svg stroke-width="3" viewBox="0 0 200 100">)", Vec2{200, 100}},
        {R"(<svg width="50" viewBox="0,0,200,100">)", Vec2{50, 25}},
        {R"(<svg width="100%" height="100%" viewBox="0 0 64 32">)", Vec2{64, 32}},
        {R"(<svg width="72pt" height="36pt">)", Vec2{96, 48}},
        {R"(<svg>)", std::nullopt},
        {R"(<svg width="-4" height="4">)", std::nullopt},
        {"not a picture", std::nullopt},
        {R"(<svg width="10)", std::nullopt},
        // Beyond a float: infinite sizes would reach the layout and the rasteriser.
        {R"(<svg width="1e39" height="4">)", std::nullopt},
        {R"(<svg width="1e38in" height="4in">)", std::nullopt},
        {R"(<svg width="1e39" height="20" viewBox="0 0 10 5">)", Vec2{40, 20}},
        {R"(<svg width="3e38" viewBox="0 0 1e-30 1e30">)", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.svg);
        EXPECT_EQ(PictureLibrary::SvgDeclaredSize(c.svg), c.size);
    }
}

// A downloaded photo reaches only the decoder its header names: bytes that start as
// a JPEG but hold an SVG document are no picture, not a drawing by the SVG reader.
TEST(Pictures, ADownloadedPhotoIsDecodedOnlyAsWhatItsHeaderSays) {
    SDL_Surface* red = SDL_CreateRGBSurfaceWithFormat(0, 8, 6, 32, SDL_PIXELFORMAT_ABGR8888);
    ASSERT_NE(red, nullptr);
    SDL_FillRect(red, nullptr, SDL_MapRGB(red->format, 255, 0, 0));
    auto encoded = [&](bool jpeg) {
        std::string buffer(64 * 1024, '\0');
        SDL_RWops* rw = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
        const int failed = jpeg ? IMG_SaveJPG_RW(red, rw, 0, 90) : IMG_SavePNG_RW(red, rw, 0);
        buffer.resize(failed ? 0 : static_cast<size_t>(SDL_RWtell(rw)));
        SDL_RWclose(rw);
        return buffer;
    };
    // A JPEG start and the head of a frame of 257 × 257 (no zero byte, so SDL_image's
    // guess would look on for other formats), then a drawing.
    const std::string jpegHead("\xFF\xD8\xFF\xC0\x01\x11\x08\x01\x01\x01\x01");
    const std::string drawing = jpegHead +
                                R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="6">)"
                                R"(<rect width="8" height="6" fill="#f00"/></svg>)";
    // A palette PNG of 5 x 4 whose tRNS chunk says 44 bytes where 32 are left.
    const std::string cutShort(
        "\x89\x50\x4E\x47\x0D\x0A\x1A\x0A\x00\x00\x00\x0D\x49\x48\x44\x52"
        "\x00\x00\x00\x05\x00\x00\x00\x04\x08\x03\x00\x00\x00\x71\xED\x05"
        "\x72\x00\x00\x00\x09\x50\x4C\x54\x45\xFF\x00\x00\x00\xFF\x00\x00"
        "\x00\xFF\x2D\x4A\xCD\x8A\x00\x00\x00\x2C\x74\x52\x4E\x53\xFF\x80"
        "\x08\x0F\xB3\x6A\x10\x49\x44\x41\x54\x78\x9C\x63\x60\x60\x64\x62"
        "\x60\x64\xC0\x20\x01\x00\x49\x45\x4E\x44\xAE\x42\x60\x82",
        94);
    struct Case {
        const char* what;
        std::string bytes;
        bool decodes;
    } cases[] = {
        {"png", encoded(false), true},
        {"jpeg", encoded(true), true},
        {"svg behind a jpeg header", drawing, false},
        // A PNG cut short inside its tRNS chunk: SDL_image's reader ignores the end of
        // the data and libpng read the same chunk again for ever.
        {"png cut short", cutShort, false},
    };
    SDL_FreeSurface(red);
    PictureLibrary pictures;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(RuntimePictures::Add("test/photo", c.bytes));
        LogCapture log;
        SDL_Surface* s = pictures.Load("test/photo", 100, 100);
        EXPECT_EQ(s != nullptr, c.decodes);
        if (s) {
            EXPECT_EQ(s->w, 8);
            EXPECT_EQ(s->h, 6);
            SDL_FreeSurface(s);
        } else {
            EXPECT_FALSE(RuntimePictures::Has("test/photo"));
            EXPECT_EQ(log.Count("cannot be decoded"), 1);
        }
        RuntimePictures::Remove("test/photo");
    }
}

TEST(Pictures, AMissingOrBrokenPictureIsAnAbsentSizeAndOneLogLine) {
    test::TempDir dir;
    auto root = Resources::Root();
    std::filesystem::create_directories(dir.path() / "UI");
    {
        std::ofstream(dir.path() / "UI" / "broken.png") << "not a png";
        std::ofstream(dir.path() / "UI" / "undeclared.svg")
            << R"(<svg xmlns="http://www.w3.org/2000/svg"><rect width="10" height="10"/></svg>)";
    }
    Resources::SetRoot(dir.path());
    {
        PictureLibrary pictures;
        LogCapture log;
        EXPECT_FALSE(pictures.SizeOf("UI/none"));
        EXPECT_FALSE(pictures.SizeOf("UI/none"));
        EXPECT_FALSE(pictures.SizeOf("UI/broken"));
        EXPECT_EQ(pictures.Load("UI/broken", 10, 10), nullptr);
        EXPECT_EQ(log.Count("UI/none"), 1);
        EXPECT_EQ(log.Count("UI/broken"), 1);
        // nanosvg's own idea of a size-less document, whatever it is, not a crash.
        pictures.SizeOf("UI/undeclared");

        auto app = test::OffscreenApp();
        Node* canvas = test::ScreenCanvas(app->world());
        test::AddImage(canvas, "A", {200, 640}, {100, 100}, "UI/broken");
        test::AddImage(canvas, "B", {500, 640}, {100, 100}, "UI/none");
        for (int i = 0; i < 3; ++i)
            app->Frame(1.0 / 60);
        EXPECT_EQ(app->renderer().stats().placeholders, 2u);
    }
    Resources::SetRoot(root);
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

TEST(Fonts, AMissingFontIsOneLogLineAnEstimateAndAPlaceholderBox) {
    test::UseDummyDrivers();
    LogCapture log;
    FontLibrary fonts("/nonexistent/Regular.ttf", "/nonexistent/Bold.ttf");
    EXPECT_EQ(fonts.Get(20, false), nullptr);
    EXPECT_EQ(fonts.Get(30, false), nullptr);
    EXPECT_EQ(fonts.Get(20, true), nullptr);
    EXPECT_EQ(log.Count("Regular.ttf"), 1);
    EXPECT_EQ(log.Count("Bold.ttf"), 1);

    SdlTextMeasurer m(fonts);
    EXPECT_EQ(m.Measure("abcd", 20, false), HeadlessTextMeasurer{}.Measure("abcd", 20, false));

    test::TestApp app;
    Text* t = app.root().AddChild("T")->AddComponent<Text>();
    t->text = "Łódź";
    OffscreenTarget target(72, 128);
    PictureLibrary pictures;
    SdlRenderer renderer(target.renderer(), fonts, pictures);
    renderer.SetLetterbox(Letterbox::Fit({72, 128}));
    renderer.Submit(CollectDrawList(app.world()));
    EXPECT_EQ(renderer.stats().placeholders, 1u);
    renderer.Submit(CollectDrawList(app.world()));
    EXPECT_EQ(log.Count(LogLevel::Error), 2) << "no new lines per frame";
}

}  // namespace
}  // namespace velmora
