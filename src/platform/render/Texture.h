#pragma once
// A shared RGBA8 image for materials, sprites, particles and UI quads. It keeps its pixels on the
// CPU, premultiplied by alpha (all blending in the renderer is premultiplied), and a GL renderer
// uploads them on first use and again after SetPixels. A painted texture (Painted) makes its
// pixels only when they are first wanted, and lets them go once a renderer has them, so art drawn
// in code costs nothing until it is shown, nothing headless, and is held once, by the GL, after.
// Create anywhere; let the last reference go on the main thread (it hands GL names back to the
// renderer).
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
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
  using Painter = std::function<std::vector<uint8_t>()>;
  struct PaintTag {};  // for Painted's make_shared only

  Texture(int width, int height, std::vector<uint8_t> rgba, const TextureDef& def);
  Texture(int width, int height, Painter paint, const TextureDef& def, PaintTag);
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
  // A `width` x `height` image whose straight-alpha pixels `paint` makes (width * height * 4
  // bytes, rows top first) when they are first read or uploaded, and again whenever they are
  // wanted after a renderer let them go. `paint` must give the same picture every time, and may
  // run on any thread that reads the pixels.
  static std::shared_ptr<Texture> Painted(int width, int height, Painter paint, const TextureDef& def = {});

  // Replaces the image (any size); the renderer uploads it again before its next use.
  void SetPixels(int width, int height, std::vector<uint8_t> rgba);

  int width() const { return width_; }
  int height() const { return height_; }
  const TextureDef& def() const { return def_; }
  // Premultiplied RGBA8, rows top first. A painted texture paints them here when it holds none.
  // The reference lasts until SetPixels or, for a painted texture, the next DropPainted.
  const std::vector<uint8_t>& pixels() const;
  uint64_t version() const { return version_; }
  // Whether the pixels can be made again (a painted texture not since replaced by SetPixels).
  bool painted() const { return static_cast<bool>(paint_); }
  // Whether the CPU holds the pixels now (always, but for a painted texture not yet painted or
  // whose pixels were let go).
  bool holdsPixels() const;
  // For a painted texture, paints it now if it holds no pixels, so the work falls on the calling
  // thread (a scene's preparation) rather than on the frame that first shows it; otherwise nothing.
  void Paint() const;
  // For a painted texture, lets the CPU copy go (a renderer calls this once it has uploaded them);
  // otherwise nothing.
  void DropPainted() const;

  // Renderer-internal state; see GpuResource.h.
  GpuBinding& gpu() const { return gpu_; }

 private:
  void Premultiply() const;

  int width_ = 0;
  int height_ = 0;
  mutable std::vector<uint8_t> pixels_;
  Painter paint_;
  mutable std::mutex paintLock_;  // painting may be asked for from two threads at once
  TextureDef def_;
  uint64_t version_ = 1;
  mutable GpuBinding gpu_;
};

}  // namespace qb
