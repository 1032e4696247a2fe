// Rasterises an SVG at its declared size (or a given one) to PNG with the same
// loader the game draws with: svg_to_png IN.svg OUT.png [WIDTH HEIGHT]
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: svg_to_png IN.svg OUT.png [WIDTH HEIGHT]\n");
        return 2;
    }
    SDL_RWops* rw = SDL_RWFromFile(argv[1], "rb");
    if (!rw)
        return 1;
    SDL_Surface* s = argc == 5 ? IMG_LoadSizedSVG_RW(rw, std::atoi(argv[3]), std::atoi(argv[4]))
                               : IMG_LoadSVG_RW(rw);
    SDL_RWclose(rw);
    if (!s) {
        std::fprintf(stderr, "%s: %s\n", argv[1], IMG_GetError());
        return 1;
    }
    int rc = IMG_SavePNG(s, argv[2]) == 0 ? 0 : 1;
    SDL_FreeSurface(s);
    return rc;
}
