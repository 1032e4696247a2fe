// velmora-tool contact-sheet OUT.png [RESOURCES_DIR]
//
// One sheet of every shipped SVG picture, rasterised by the game's own picture loader
// at most at its native size, each on a checkerboard with its resource name under it,
// for a person to look over after changing any of them. Built only with the SDL
// back-end, whose loader it uses.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "engine/backend/sdl/Pictures.h"
#include "engine/io/Resources.h"
#include "tools/Command.h"

namespace velmora::tool {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUsageText = "contact-sheet OUT.png [RESOURCES_DIR]";
constexpr int kCell = 180, kLabel = 16, kColumns = 8, kCheck = 12;
constexpr const char* kLabelFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Resource names ("Avatars/male_03") of every SVG below the root, sorted.
std::vector<std::string> SvgNames(const fs::path& root) {
    std::vector<std::string> names;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file() || it->path().extension() != ".svg")
            continue;
        fs::path rel = fs::relative(it->path(), root);
        rel.replace_extension();
        names.push_back(rel.generic_string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

int Pixels(float units) {
    return std::max(1, static_cast<int>(std::ceil(units - 0.01f)));
}

void Checkerboard(SDL_Surface* sheet, int cx, int cy) {
    // A dark and a light tone, so that white and dark pictures both show.
    const Uint32 dark = SDL_MapRGBA(sheet->format, 0x2a, 0x14, 0x50, 0xff);
    const Uint32 light = SDL_MapRGBA(sheet->format, 0x6a, 0x5c, 0x88, 0xff);
    for (int y = 0; y < kCell; y += kCheck)
        for (int x = 0; x < kCell; x += kCheck) {
            SDL_Rect square{cx + x, cy + y, kCheck, kCheck};
            SDL_FillRect(sheet, &square, ((x + y) / kCheck) % 2 ? light : dark);
        }
}

int RunContactSheet(CommandContext& ctx) {
    if (ctx.args.empty() || ctx.args.size() > 2) {
        ctx.err << "usage: velmora-tool " << kUsageText << "\n";
        return kUsage;
    }
    const fs::path out = ctx.args[0];
    // Another folder's pictures for this run only; the loader reads from the root.
    struct RootScope {
        fs::path saved = Resources::Root();
        ~RootScope() { Resources::SetRoot(saved); }
    } scope;
    if (ctx.args.size() == 2)
        Resources::SetRoot(ctx.args[1]);
    const std::vector<std::string> names = SvgNames(Resources::Root());
    if (names.empty()) {
        ctx.err << "velmora-tool contact-sheet: no SVG pictures under "
                << Resources::Root().string() << "\n";
        return kUsage;
    }

    const int rows = (static_cast<int>(names.size()) + kColumns - 1) / kColumns;
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(
        0, kColumns * kCell, rows * (kCell + kLabel), 32, SDL_PIXELFORMAT_ABGR8888);
    if (!sheet) {
        ctx.err << "velmora-tool contact-sheet: " << SDL_GetError() << "\n";
        return kUsage;
    }
    SDL_FillRect(sheet, nullptr, SDL_MapRGBA(sheet->format, 0x2a, 0x14, 0x50, 0xff));
    const bool ttf = TTF_WasInit() || TTF_Init() == 0;
    TTF_Font* font = ttf ? TTF_OpenFont(kLabelFont, 10) : nullptr;

    PictureLibrary pictures;
    int drawn = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const int cx = static_cast<int>(i % kColumns) * kCell;
        const int cy = static_cast<int>(i / kColumns) * (kCell + kLabel);
        Checkerboard(sheet, cx, cy);
        if (std::optional<Vec2> size = pictures.SizeOf(names[i])) {
            const float fit = std::min(1.f, std::min((kCell - 8) / size->x, (kCell - 8) / size->y));
            if (SDL_Surface* s =
                    pictures.Load(names[i], Pixels(size->x * fit), Pixels(size->y * fit))) {
                SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
                SDL_Rect at{cx + (kCell - s->w) / 2, cy + (kCell - s->h) / 2, s->w, s->h};
                SDL_BlitSurface(s, nullptr, sheet, &at);
                SDL_FreeSurface(s);
                ++drawn;
            }
        }
        if (!font)
            continue;
        if (SDL_Surface* label =
                TTF_RenderUTF8_Blended(font, names[i].c_str(), SDL_Color{255, 255, 255, 255})) {
            SDL_Rect at{cx + 3, cy + kCell, label->w, label->h};
            SDL_BlitSurface(label, nullptr, sheet, &at);
            SDL_FreeSurface(label);
        }
    }
    if (font)
        TTF_CloseFont(font);

    // Written beside and renamed, so an interrupted run never leaves half a picture.
    const fs::path part = out.string() + ".part";
    const bool saved = IMG_SavePNG(sheet, part.c_str()) == 0;
    SDL_FreeSurface(sheet);
    std::error_code ec;
    if (saved)
        fs::rename(part, out, ec);
    if (!saved || ec) {
        fs::remove(part, ec);
        ctx.err << "velmora-tool contact-sheet: cannot write " << out.string() << "\n";
        return kUsage;
    }
    ctx.out << out.string() << ": " << drawn << " of " << names.size() << " pictures\n";
    return drawn == static_cast<int>(names.size()) ? kOk : kProblems;
}

const bool registered = RegisterCommand("contact-sheet", kUsageText, RunContactSheet);

}  // namespace
}  // namespace velmora::tool
