#pragma once
// A shared RGBA8 image for materials, sprites, particles and UI quads. It keeps its pixels on the
// CPU, premultiplied by alpha (all blending in the renderer is premultiplied), and a GL renderer
// uploads them on first use and again after SetPixels. Create anywhere; let the last reference go
// on the main thread (it hands GL names back to the renderer).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/internal/GpuResource.h"

struct SDL_Surface;

namespace qb {

enum class TextureFilter { Nearest, Linear };
enum class TextureWrap { Clamp, Repeat };

struct TextureDef {
  TextureFilter filter = TextureFilter::Linear;
  TextureWrap wrap = TextureWrap::Clamp;
  bool mipmaps = false;          // trilinear minification; for textures seen at a slant
  bool premultiplyAlpha = true;  // false when the pixels given are premultiplied already
};

class Texture {
 public:
  Texture(int width, int height, std::vector<uint8_t> rgba, const TextureDef& def);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // `rgba` holds width * height * 4 bytes, rows top first. A size mismatch is a programmer's mistake.
  static std::shared_ptr<Texture> FromPixels(int width, int height, std::vector<uint8_t> rgba,
                                             const TextureDef& def = {});
  // Any SDL surface (a glyph run from SDL_ttf, a decoded image), converted to RGBA8. Null on failure
  // (logged); the surface stays the caller's.
  static std::shared_ptr<Texture> FromSurface(SDL_Surface* surface, const TextureDef& def = {});
  // Encoded image bytes (PNG, JPEG, ...) or a file, decoded with SDL2_image. Null on failure (logged).
  static std::shared_ptr<Texture> FromEncoded(const void* bytes, size_t size, const TextureDef& def = {});
  static std::shared_ptr<Texture> FromFile(const std::string& path, const TextureDef& def = {});
  // A 1 x 1 texture of one colour.
  static std::shared_ptr<Texture> Solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);

  // Replaces the image (any size); the renderer uploads it again before its next use.
  void SetPixels(int width, int height, std::vector<uint8_t> rgba);

  int width() const { return width_; }
  int height() const { return height_; }
  const TextureDef& def() const { return def_; }
  // Premultiplied RGBA8, rows top first.
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  uint64_t version() const { return version_; }

  // Renderer-internal state; see GpuResource.h.
  GpuBinding& gpu() const { return gpu_; }

 private:
  void Premultiply();

  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> pixels_;
  TextureDef def_;
  uint64_t version_ = 1;
  mutable GpuBinding gpu_;
};

}  // namespace qb
