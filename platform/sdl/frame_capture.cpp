// Capturing the finished frame: pixels read back, PNG through SDL_image, JPEG through turbojpeg.
#include "platform/sdl/frame_capture.h"

#include <SDL2/SDL_image.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstring>

#include "platform/core/engine.h"

namespace gp {

// Both paths fill the same tightly packed buffer of w * 4 bytes a row, which writePNG and
// encodeJPEG rely on when they pass that stride.
Image8 readFrame(SDL_Renderer* r, SDL_Surface* surface, SDL_Texture* target, int w, int h) {
    Image8 img;
    img.w = w;
    img.h = h;
    img.rgba.assign((size_t)img.w * img.h * 4, 0);
    if (surface) {
        SDL_LockSurface(surface);
        // Rows are copied one by one because the surface's pitch may include padding. A 100x50
        // image from an 80x60 surface takes 50 rows of 320 bytes, each starting 400 bytes apart in
        // the image.
        for (int y = 0; y < img.h && y < surface->h; ++y)
            std::memcpy(&img.rgba[(size_t)y * img.w * 4], (uint8_t*)surface->pixels + y * surface->pitch,
                        (size_t)std::min(img.w, surface->w) * 4);
        SDL_UnlockSurface(surface);
    } else {
        // SDL reads from the current render target, so the texture must be bound during the read;
        // afterwards the default target is bound, whatever was bound before.
        if (target) SDL_SetRenderTarget(r, target);
        SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, img.rgba.data(), img.w * 4);
        if (target) SDL_SetRenderTarget(r, nullptr);
    }
    for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;  // the frame is opaque
    return img;
}

bool writePNG(const Image8& img, const std::string& path, Log& log) {
    if (img.w == 0) return false;
    // SDL only reads the pixels here; the surface borrows them.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(img.rgba.data()), img.w, img.h, 32,
                                                        img.w * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok) log.error("screenshot: cannot write " + path + ": " + IMG_GetError());
    SDL_FreeSurface(s);
    return ok;
}

std::vector<uint8_t> encodeJPEG(const Image8& img, int quality, Log& log) {
    std::vector<uint8_t> out;
    if (img.w == 0) return out;
    tjhandle tj = tjInitCompress();
    if (!tj) return out;
    // A null buffer makes turbojpeg allocate the output itself, so it has to be released with
    // tjFree once copied into the vector.
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    if (tjCompress2(tj, img.rgba.data(), img.w, img.w * 4, img.h, TJPF_RGBA, &buf, &size, TJSAMP_420,
                    std::clamp(quality, 1, 100), TJFLAG_FASTDCT) == 0)
        out.assign(buf, buf + size);
    else
        log.error(std::string("capture: JPEG encoding failed: ") + tjGetErrorStr2(tj));
    if (buf) tjFree(buf);
    // The handle outlives the error branch above, which reads its message from it.
    tjDestroy(tj);
    return out;
}

}  // namespace gp
