// Capturing the finished frame (internal to platform/): reading its pixels back from the SDL
// renderer, and writing them as PNG (screenshots) or encoding them as JPEG (share images).
#pragma once
#include <SDL2/SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/render.h"

namespace gp {

class Log;

// The w x h pixels of the finished frame, opaque RGBA: read from `surface` when the renderer
// draws onto one (headless), else read back from `r` (from `target` when the frame is drawn
// into a target texture). Pixels past the surface's own size are black.
Image8 readFrame(SDL_Renderer* r, SDL_Surface* surface, SDL_Texture* target, int w, int h);

// Writes `img` as a PNG file at `path`; false when it is empty or cannot be written (logged).
bool writePNG(const Image8& img, const std::string& path, Log& log);

// `img` as a JPEG at `quality` (clamped to 1..100); empty when it is empty or encoding fails
// (logged).
std::vector<uint8_t> encodeJPEG(const Image8& img, int quality, Log& log);

}  // namespace gp
