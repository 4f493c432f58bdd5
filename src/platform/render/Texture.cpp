/*
 * Makes RGBA8 textures from raw pixels, SDL surfaces, encoded images or a paint function, and
 * controls when their pixels are in memory. Files and encoded bytes are decoded to a surface,
 * which FromSurface copies into FromPixels; a failure there is logged and gives null. A painted
 * texture has no pixels until pixels() first needs them, and can drop them and paint again later.
 * paintLock_ guards that buffer while it is painted, dropped or replaced.
 */
#include "platform/render/Texture.h"

#include <cassert>
#include <cstring>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include "platform/log/Log.h"

namespace qb {

Texture::Texture(int width, int height, std::vector<uint8_t> rgba, const TextureDef& def)
    : width_(width), height_(height), pixels_(std::move(rgba)), def_(def) {
  assert(width > 0 && height > 0 && "a texture needs pixels");
  assert(pixels_.size() == static_cast<size_t>(width) * height * 4 && "RGBA8: four bytes a pixel");
  Premultiply();
}

Texture::Texture(int width, int height, Painter paint, const TextureDef& def, PaintTag)
    : width_(width), height_(height), paint_(std::move(paint)), def_(def) {
  assert(width > 0 && height > 0 && "a texture needs pixels");
  assert(paint_ && "a painted texture needs its painter");
}

// The GL texture is not deleted here but queued for its owner. If the owner is already gone, the
// weak pointer fails to lock and nothing is queued.
Texture::~Texture() {
  if (auto queue = gpu_.owner.lock())
    if (gpu_.texture) queue->textures.push_back(gpu_.texture);
}

// Scales colour by alpha, with 127 added to round to nearest: 200 at alpha 128 gives 25727 / 255 =
// 100. It must run once per fresh buffer, as a second pass would darken the colours again.
void Texture::Premultiply() const {
  if (!def_.premultiplyAlpha) return;
  for (size_t i = 0; i + 3 < pixels_.size(); i += 4) {
    unsigned a = pixels_[i + 3];
    if (a == 255) continue;
    for (int c = 0; c < 3; ++c) pixels_[i + c] = static_cast<uint8_t>((pixels_[i + c] * a + 127) / 255);
  }
}

std::shared_ptr<Texture> Texture::FromPixels(int width, int height, std::vector<uint8_t> rgba, const TextureDef& def) {
  return std::make_shared<Texture>(width, height, std::move(rgba), def);
}

// The caller keeps ownership of `surface`; only the converted copy is freed here.
std::shared_ptr<Texture> Texture::FromSurface(SDL_Surface* surface, const TextureDef& def) {
  if (!surface || surface->w <= 0 || surface->h <= 0) {
    Log::Error("Texture: no surface (or an empty one) to make a texture from");
    return nullptr;
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
  if (!rgba) {
    Log::Errorf("Texture: cannot convert a {}x{} surface to RGBA: {}", surface->w, surface->h, SDL_GetError());
    return nullptr;
  }
  std::vector<uint8_t> pixels(static_cast<size_t>(rgba->w) * rgba->h * 4);
  SDL_LockSurface(rgba);
  // Copied row by row because a surface's pitch may include padding beyond width * 4, while the
  // vector is tightly packed.
  for (int y = 0; y < rgba->h; ++y)
    std::memcpy(&pixels[static_cast<size_t>(y) * rgba->w * 4],
                static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                static_cast<size_t>(rgba->w) * 4);
  SDL_UnlockSurface(rgba);
  int w = rgba->w, h = rgba->h;
  SDL_FreeSurface(rgba);
  return FromPixels(w, h, std::move(pixels), def);
}

std::shared_ptr<Texture> Texture::FromEncoded(const void* bytes, size_t size, const TextureDef& def) {
  // SDL takes the size as an int, so larger buffers are refused before the cast.
  if (!bytes || size == 0 || size > static_cast<size_t>(INT32_MAX)) {
    Log::Errorf("Texture: no image bytes to decode ({} bytes)", size);
    return nullptr;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes, static_cast<int>(size));
  // The 1 makes SDL_image close the stream itself, even when decoding fails.
  SDL_Surface* surface = rw ? IMG_Load_RW(rw, 1) : nullptr;
  if (!surface) {
    Log::Errorf("Texture: cannot decode {} bytes of image: {}", size, IMG_GetError());
    return nullptr;
  }
  auto texture = FromSurface(surface, def);
  SDL_FreeSurface(surface);
  return texture;
}

std::shared_ptr<Texture> Texture::FromFile(const std::string& path, const TextureDef& def) {
  SDL_Surface* surface = IMG_Load(path.c_str());
  if (!surface) {
    Log::Errorf("Texture: cannot load image '{}': {}", path, IMG_GetError());
    return nullptr;
  }
  auto texture = FromSurface(surface, def);
  SDL_FreeSurface(surface);
  return texture;
}

std::shared_ptr<Texture> Texture::Solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  return FromPixels(1, 1, {r, g, b, a});
}

std::shared_ptr<Texture> Texture::Painted(int width, int height, Painter paint, const TextureDef& def) {
  return std::make_shared<Texture>(width, height, std::move(paint), def, PaintTag{});
}

// The returned reference outlives the lock, so DropPainted or SetPixels must not run while a
// caller still reads through it.
const std::vector<uint8_t>& Texture::pixels() const {
  if (!paint_) return pixels_;
  std::lock_guard<std::mutex> lock(paintLock_);
  if (pixels_.empty()) {
    pixels_ = paint_();
    assert(pixels_.size() == static_cast<size_t>(width_) * height_ * 4 && "a painter gives four bytes a pixel");
    // With asserts compiled out, a painter's wrong-sized result is cut or zero-filled to the
    // expected size, so readers stay within bounds.
    pixels_.resize(static_cast<size_t>(width_) * height_ * 4);
    Premultiply();
  }
  return pixels_;
}

void Texture::Paint() const { pixels(); }

bool Texture::holdsPixels() const {
  if (!paint_) return true;
  std::lock_guard<std::mutex> lock(paintLock_);
  return !pixels_.empty();
}

// Does nothing for textures without a painter, whose pixels could not be made again. Swapping with
// an empty vector releases the memory, which clear() would keep.
void Texture::DropPainted() const {
  if (!paint_) return;
  std::lock_guard<std::mutex> lock(paintLock_);
  std::vector<uint8_t>().swap(pixels_);
}

void Texture::SetPixels(int width, int height, std::vector<uint8_t> rgba) {
  assert(width > 0 && height > 0);
  assert(rgba.size() == static_cast<size_t>(width) * height * 4 && "RGBA8: four bytes a pixel");
  std::lock_guard<std::mutex> lock(paintLock_);
  paint_ = nullptr;  // the image given now is the texture's; there is nothing to paint again
  width_ = width;
  height_ = height;
  pixels_ = std::move(rgba);
  Premultiply();
  ++version_;
}

}  // namespace qb
