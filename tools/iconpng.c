/* iconpng: rasterises the game's icon SVG into a transparent PNG of a given size, with SDL2_image
 * (the game's own rasteriser), for the desktop's hicolor icon theme.
 * usage: iconpng ICON.svg SIZE OUT.png */
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: %s ICON.svg SIZE OUT.png\n", argv[0]);
        return 2;
    }
    int size = atoi(argv[2]);
    if (size < 8 || size > 4096) {
        fprintf(stderr, "%s: size must be 8..4096 pixels, not '%s'\n", argv[0], argv[2]);
        return 2;
    }
    SDL_RWops* rw = SDL_RWFromFile(argv[1], "rb");
    SDL_Surface* s = rw ? IMG_LoadSizedSVG_RW(rw, size, size) : NULL;
    if (rw) SDL_RWclose(rw);
    if (!s) {
        fprintf(stderr, "%s: %s\n", argv[1], IMG_GetError());
        return 1;
    }
    int rc = IMG_SavePNG(s, argv[3]) == 0 ? 0 : 1;
    if (rc) fprintf(stderr, "%s: %s\n", argv[3], IMG_GetError());
    SDL_FreeSurface(s);
    return rc;
}
