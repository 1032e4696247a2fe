// The shipped pictures and sounds as the game's own loaders see them. Every SVG
// must come out of SDL_image's rasteriser as a real picture: it loads, has the size
// it declares, and draws something. The rules in the lint below are the things
// nanosvg silently gets wrong, so a picture that breaks one looks fine in a browser
// and broken in the game.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/backend/sdl/Pictures.h"
#include "engine/io/Resources.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

struct ShippedSvg {
    std::string name;  // resource name, as the game asks for it ("Avatars/male_03")
    fs::path path;
};

std::vector<ShippedSvg> ShippedSvgs() {
    std::vector<ShippedSvg> list;
    const fs::path& root = Resources::Root();
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file() || e.path().extension() != ".svg")
            continue;
        fs::path rel = fs::relative(e.path(), root);
        rel.replace_extension();
        list.push_back({rel.generic_string(), e.path()});
    }
    std::sort(list.begin(), list.end(),
              [](const ShippedSvg& a, const ShippedSvg& b) { return a.name < b.name; });
    return list;
}

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int VisiblePixels(SDL_Surface* s) {
    int visible = 0;
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            Uint8 r, g, b, a;
            SDL_GetRGBA(row[x], s->format, &r, &g, &b, &a);
            if (a > 0)
                ++visible;
        }
    }
    SDL_UnlockSurface(s);
    return visible;
}

int Pixels(float units) {
    return std::max(1, static_cast<int>(std::ceil(units - 0.01f)));
}

TEST(ShippedSvgPictures, ThereAreSome) {
    // Guards the tests below against passing on an empty or misplaced folder.
    EXPECT_GT(ShippedSvgs().size(), 50u) << "resources at " << Resources::Root();
}

TEST(ShippedSvgPictures, KeepToWhatTheRasteriserDrawsRight) {
    struct Rule {
        std::regex pattern;
        const char* why;
    };
    const std::vector<Rule> rules = {
        {std::regex("<text"), "text is drawn at run time; nanosvg ignores <text>"},
        {std::regex("<use"), "nanosvg ignores <use>"},
        {std::regex("<(filter|clipPath|mask|pattern|image)\\b"),
         "nanosvg has no filters, clips, masks, patterns or images"},
        {std::regex("(fill|stroke|stop-color)=\"(?!#|none\"|url\\()"),
         "colours must be hex: named colours are unreliable"},
        {std::regex("<(linear|radial)Gradient[^>]*\\s(x1|y1|x2|y2|cx|cy|r|fx|fy)=\"-?[0-9.]+\""),
         "gradient coordinates must be percentages: unitless ones are drawn wrong"},
        {std::regex("gradientUnits=\"userSpaceOnUse\""),
         "gradients must use the box's percentages"},
    };
    for (const ShippedSvg& svg : ShippedSvgs()) {
        std::string text = ReadAll(svg.path);
        for (const Rule& rule : rules)
            EXPECT_FALSE(std::regex_search(text, rule.pattern)) << svg.name << ": " << rule.why;
        EXPECT_TRUE(PictureLibrary::SvgDeclaredSize(text).has_value())
            << svg.name << ": declares no size, so it has no native size in layout units";
    }
}

TEST(ShippedSvgPictures, RasteriseAtTheirOwnSizeWithSomethingDrawn) {
    PictureLibrary pictures;
    for (const ShippedSvg& svg : ShippedSvgs()) {
        SCOPED_TRACE(svg.name);
        std::optional<Vec2> size = pictures.SizeOf(svg.name);
        ASSERT_TRUE(size.has_value());
        ASSERT_TRUE(pictures.IsVector(svg.name));
        int w = Pixels(size->x), h = Pixels(size->y);
        SDL_Surface* s = pictures.Load(svg.name, w, h);
        ASSERT_NE(s, nullptr) << IMG_GetError();
        EXPECT_NEAR(s->w, w, 1);
        EXPECT_NEAR(s->h, h, 1);
        EXPECT_GT(VisiblePixels(s), 0) << "comes out fully transparent";
        SDL_FreeSurface(s);
    }
}

// The sounds are ours too (velmora-tool synth-sounds); here SDL_mixer, which plays
// them in the game, must read every one.
TEST(ShippedSounds, EveryOneLoadsThroughTheMixer) {
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024), 0) << Mix_GetError();
    int count = 0;
    for (const auto& e : fs::directory_iterator(Resources::Root() / "Sounds")) {
        if (e.path().extension() != ".wav" && e.path().extension() != ".ogg")
            continue;
        ++count;
        Mix_Chunk* chunk = Mix_LoadWAV(e.path().c_str());
        EXPECT_NE(chunk, nullptr) << e.path() << ": " << Mix_GetError();
        if (chunk) {
            EXPECT_GT(chunk->alen, 0u) << e.path();
            Mix_FreeChunk(chunk);
        }
    }
    EXPECT_GT(count, 5);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace
}  // namespace velmora
