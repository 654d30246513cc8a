/* svgpng: rasterises SVG files into PNGs with SDL2_image, the rasteriser the game draws with.
 *   svgpng icon ICON.svg SIZE OUT.png
 *       the icon as a transparent SIZE x SIZE PNG (the desktop's icon theme, the web app's icons)
 *   svgpng preview OUT_DIR WIDTH HEIGHT file.svg...
 *       OUT_DIR/<name>.png for each file on a grey checker that shows its transparency, to check
 *       art exactly as the game draws it (WIDTH and HEIGHT 0: the picture's own size) */
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The picture at `path` rasterised at w x h (0 x 0: its own size); null with the reason printed. */
static SDL_Surface* rasterise(const char* path, int w, int h) {
    SDL_RWops* rw = SDL_RWFromFile(path, "rb");
    SDL_Surface* s = rw ? IMG_LoadSizedSVG_RW(rw, w, h) : NULL;
    if (rw) SDL_RWclose(rw);
    if (!s) fprintf(stderr, "%s: %s\n", path, IMG_GetError());
    return s;
}

static int icon(const char* prog, const char* svg, const char* sizeText, const char* png) {
    int size = atoi(sizeText);
    if (size < 8 || size > 4096) {
        fprintf(stderr, "%s: size must be 8..4096 pixels, not '%s'\n", prog, sizeText);
        return 2;
    }
    SDL_Surface* s = rasterise(svg, size, size);
    if (!s) return 1;
    int rc = IMG_SavePNG(s, png) == 0 ? 0 : 1;
    if (rc) fprintf(stderr, "%s: %s\n", png, IMG_GetError());
    SDL_FreeSurface(s);
    return rc;
}

static int preview(const char* outDir, int w, int h, int count, char** files) {
    IMG_Init(IMG_INIT_PNG);
    int bad = 0;
    for (int i = 0; i < count; ++i) {
        SDL_Surface* s = rasterise(files[i], w, h);
        if (!s) { bad = 1; continue; }
        const char* base = strrchr(files[i], '/'); base = base ? base + 1 : files[i];
        char out[1024]; snprintf(out, sizeof out, "%s/%.*s.png", outDir, (int)(strlen(base) - 4), base);
        SDL_Surface* bg = SDL_CreateRGBSurfaceWithFormat(0, s->w, s->h, 32, SDL_PIXELFORMAT_RGBA32);
        for (int y = 0; y < s->h; y += 16) for (int x = 0; x < s->w; x += 16) {
            SDL_Rect r = {x, y, 16, 16};
            Uint8 c = ((x / 16 + y / 16) & 1) ? 90 : 120;
            SDL_FillRect(bg, &r, SDL_MapRGB(bg->format, c, c, c));
        }
        SDL_BlitSurface(s, NULL, bg, NULL);
        IMG_SavePNG(bg, out);
        printf("%s -> %s (%dx%d)\n", files[i], out, s->w, s->h);
        SDL_FreeSurface(bg); SDL_FreeSurface(s);
    }
    return bad;
}

int main(int argc, char** argv) {
    if (argc == 5 && strcmp(argv[1], "icon") == 0) return icon(argv[0], argv[2], argv[3], argv[4]);
    if (argc >= 6 && strcmp(argv[1], "preview") == 0) return preview(argv[2], atoi(argv[3]), atoi(argv[4]), argc - 5, argv + 5);
    fprintf(stderr, "usage: %s icon ICON.svg SIZE OUT.png\n"
                    "       %s preview OUT_DIR WIDTH HEIGHT file.svg...\n", argv[0], argv[0]);
    return 2;
}
