#include "platform/ui/Shapes.h"

#include <cassert>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include <spdlog/fmt/fmt.h>

#include "platform/ui/Sdf.h"

namespace qb {
namespace {

using sdf::P;

std::map<std::string, std::shared_ptr<Sprite>>& Cache() {
  static std::map<std::string, std::shared_ptr<Sprite>> cache;
  return cache;
}

// A scene's preparation draws shapes on its worker while the main thread draws its own.
std::mutex& CacheLock() {
  static std::mutex lock;
  return lock;
}

std::shared_ptr<Sprite> Cached(const std::string& key, const std::function<std::shared_ptr<Sprite>()>& make) {
  auto& cache = Cache();
  {
    std::lock_guard<std::mutex> hold(CacheLock());
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
  }
  // Drawn outside the lock; when two threads draw the same shape at once, the first one kept wins
  // and both get it.
  auto sprite = make();
  sprite->name = key;
  std::lock_guard<std::mutex> hold(CacheLock());
  return cache.emplace(key, sprite).first->second;
}

// A white sprite whose alpha is the coverage of `distance` (in pixels, evaluated at the centre of
// each pixel, coordinates in pixels with y down). Painted when first shown: `distance` is kept, so
// it must hold what it needs by value.
std::shared_ptr<Sprite> WhiteShape(int width, int height, std::function<float(float, float)> distance) {
  auto paint = [width, height, distance = std::move(distance)] {
    std::vector<uint8_t> px(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        float cov = sdf::Coverage(distance(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f));
        uint8_t* p = &px[(static_cast<size_t>(y) * width + x) * 4];
        p[0] = p[1] = p[2] = 255;
        p[3] = static_cast<uint8_t>(std::lround(cov * 255.0f));
      }
    return px;
  };
  return Sprite::FromTexture(Texture::Painted(width, height, std::move(paint)));
}

// A shape drawn on the unit square (y down): `d` gives the distance in units.
std::shared_ptr<Sprite> UnitShape(int size, std::function<float(P)> d) {
  float s = static_cast<float>(size);
  return WhiteShape(size, size, [s, d = std::move(d)](float x, float y) { return d(P{x / s, y / s}) * s; });
}

}  // namespace

namespace Shapes {

std::shared_ptr<Sprite> Disc(int diameter) {
  assert(diameter > 0);
  return Cached(fmt::format("disc/{}", diameter), [&] {
    float r = static_cast<float>(diameter) * 0.5f;
    return WhiteShape(diameter, diameter, [r](float x, float y) { return sdf::Circle({x, y}, {r, r}, r - 1); });
  });
}

std::shared_ptr<Sprite> Ring(int diameter, float thickness) {
  assert(diameter > 0 && thickness > 0);
  return Cached(fmt::format("ring/{}/{:.2f}", diameter, thickness), [&] {
    float r = static_cast<float>(diameter) * 0.5f;
    float mid = r - 1 - thickness * 0.5f;
    return WhiteShape(diameter, diameter, [r, mid, thickness](float x, float y) {
      return std::fabs(sdf::Length(P{x, y} - P{r, r}) - mid) - thickness * 0.5f;
    });
  });
}

std::shared_ptr<Sprite> RoundedRect(const RoundedRectDef& def) {
  assert(def.radius >= 0 && def.border >= 0);
  std::string key = fmt::format("rounded/{:.2f}/{:.2f}/{:.3f},{:.3f},{:.3f},{:.3f}/{:.3f},{:.3f},{:.3f},{:.3f}",
                                def.radius, def.border, def.fill.r, def.fill.g, def.fill.b, def.fill.a,
                                def.borderColor.r, def.borderColor.g, def.borderColor.b, def.borderColor.a);
  return Cached(key, [&] {
    // The slices must hold the whole corner curve and the border band; two middle pixels stretch.
    int slice = static_cast<int>(std::ceil(std::max(def.radius, def.border))) + 2;
    int side = slice * 2 + 2;
    auto paint = [side, def] {
      float half = static_cast<float>(side) * 0.5f;
      std::vector<uint8_t> px(static_cast<size_t>(side) * side * 4);
      for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
          P p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
          float d = sdf::Box(p, {half, half}, {half, half}, def.radius);
          float outer = sdf::Coverage(d);
          float inner = def.border > 0 ? sdf::Coverage(d + def.border) : outer;
          // Premultiplied sum of the fill inside and the band around it, back to straight alpha.
          float fa = def.fill.a * inner, ba = def.borderColor.a * (outer - inner);
          float a = fa + ba;
          uint8_t* o = &px[(static_cast<size_t>(y) * side + x) * 4];
          auto channel = [&](float f, float b) {
            return static_cast<uint8_t>(
                std::lround(a > 0 ? std::clamp((f * fa + b * ba) / a, 0.0f, 1.0f) * 255 : 255));
          };
          o[0] = channel(def.fill.r, def.borderColor.r);
          o[1] = channel(def.fill.g, def.borderColor.g);
          o[2] = channel(def.fill.b, def.borderColor.b);
          o[3] = static_cast<uint8_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255));
        }
      return px;
    };
    auto sprite = Sprite::FromTexture(Texture::Painted(side, side, std::move(paint)));
    float b = static_cast<float>(slice);
    sprite->border = {b, b, b, b};
    return sprite;
  });
}

std::shared_ptr<Sprite> Star(int size, float innerRatio) {
  assert(size > 0 && innerRatio > 0 && innerRatio < 1);
  return Cached(fmt::format("star/{}/{:.3f}", size, innerRatio), [&] {
    std::vector<P> points;
    for (int i = 0; i < 10; ++i) {
      float angle = (-90.0f + 36.0f * static_cast<float>(i)) * kDeg2Rad;
      float r = (i % 2 == 0 ? 0.48f : 0.48f * innerRatio);
      points.push_back(P{0.5f + r * std::cos(angle), 0.53f + r * std::sin(angle)});
    }
    return UnitShape(size, [points](P p) { return sdf::Polygon(p, points); });
  });
}

std::shared_ptr<Sprite> Glow(int size) {
  assert(size > 0);
  return Cached(fmt::format("glow/{}", size), [&] {
    auto paint = [size] {
      std::vector<uint8_t> px(static_cast<size_t>(size) * size * 4);
      float r = static_cast<float>(size) * 0.5f;
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
          float d = sdf::Length(P{static_cast<float>(x) + 0.5f - r, static_cast<float>(y) + 0.5f - r}) / r;
          float t = std::clamp(1.0f - d, 0.0f, 1.0f);
          float a = t * t * (3 - 2 * t);  // smooth at both ends: no ring at the rim, no point in the middle
          uint8_t* o = &px[(static_cast<size_t>(y) * size + x) * 4];
          o[0] = o[1] = o[2] = 255;
          o[3] = static_cast<uint8_t>(std::lround(a * 255));
        }
      return px;
    };
    return Sprite::FromTexture(Texture::Painted(size, size, std::move(paint)));
  });
}

std::shared_ptr<Sprite> Drawn(const std::string& key, int size, const std::function<float(sdf::P)>& distance) {
  assert(size > 0 && !key.empty());
  return Cached(fmt::format("drawn/{}/{}", key, size), [&] { return UnitShape(size, distance); });
}

}  // namespace Shapes
}  // namespace qb
