/* svgpreview: rasterise SVG files with SDL2_image (the same rasteriser the game uses)
 * and write PNGs, so art can be checked exactly as the game will draw it.
 * usage: svgpreview OUT_DIR WIDTH HEIGHT file.svg [file.svg ...]
 *        (WIDTH/HEIGHT 0 = the SVG's own size) */
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <stdio.h>
#include <string.h>
#include <stdlib.h>
int main(int argc, char** argv) {
    if (argc < 5) { fprintf(stderr, "usage: %s OUT_DIR W H file.svg...\n", argv[0]); return 2; }
    int w = atoi(argv[2]), h = atoi(argv[3]);
    IMG_Init(IMG_INIT_PNG);
    int bad = 0;
    for (int i = 4; i < argc; ++i) {
        SDL_RWops* rw = SDL_RWFromFile(argv[i], "rb");
        SDL_Surface* s = rw ? IMG_LoadSizedSVG_RW(rw, w, h) : NULL;
        if (rw) SDL_RWclose(rw);
        if (!s) { fprintf(stderr, "%s: %s\n", argv[i], IMG_GetError()); bad = 1; continue; }
        const char* base = strrchr(argv[i], '/'); base = base ? base + 1 : argv[i];
        char out[1024]; snprintf(out, sizeof out, "%s/%.*s.png", argv[1], (int)(strlen(base) - 4), base);
        /* composite on a mid-grey checker so transparency is visible */
        SDL_Surface* bg = SDL_CreateRGBSurfaceWithFormat(0, s->w, s->h, 32, SDL_PIXELFORMAT_RGBA32);
        for (int y = 0; y < s->h; y += 16) for (int x = 0; x < s->w; x += 16) {
            SDL_Rect r = {x, y, 16, 16};
            Uint8 c = ((x / 16 + y / 16) & 1) ? 90 : 120;
            SDL_FillRect(bg, &r, SDL_MapRGB(bg->format, c, c, c));
        }
        SDL_BlitSurface(s, NULL, bg, NULL);
        IMG_SavePNG(bg, out);
        printf("%s -> %s (%dx%d)\n", argv[i], out, s->w, s->h);
        SDL_FreeSurface(bg); SDL_FreeSurface(s);
    }
    return bad;
}
