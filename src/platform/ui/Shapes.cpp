#include "platform/ui/Shapes.h"

#include <cassert>
#include <cmath>
#include <functional>
#include <map>
#include <string>

#include <spdlog/fmt/fmt.h>

#include "platform/ui/internal/Sdf.h"

namespace qb {
namespace {

using sdf::P;

std::map<std::string, std::shared_ptr<Sprite>>& Cache() {
  static std::map<std::string, std::shared_ptr<Sprite>> cache;
  return cache;
}

std::shared_ptr<Sprite> Cached(const std::string& key, const std::function<std::shared_ptr<Sprite>()>& make) {
  auto& cache = Cache();
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  auto sprite = make();
  sprite->name = key;
  cache.emplace(key, sprite);
  return sprite;
}

// A white square sprite whose alpha is the coverage of `distance` (in pixels, evaluated at the
// centre of each pixel, coordinates in pixels with y down).
std::shared_ptr<Sprite> WhiteShape(int width, int height, const std::function<float(float, float)>& distance) {
  std::vector<uint8_t> px(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      float cov = sdf::Coverage(distance(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f));
      uint8_t* p = &px[(static_cast<size_t>(y) * width + x) * 4];
      p[0] = p[1] = p[2] = 255;
      p[3] = static_cast<uint8_t>(std::lround(cov * 255.0f));
    }
  return Sprite::FromTexture(Texture::FromPixels(width, height, std::move(px)));
}

// An icon drawn on the unit square (y down): `d` gives the distance in units.
std::shared_ptr<Sprite> UnitShape(int size, const std::function<float(P)>& d) {
  float s = static_cast<float>(size);
  return WhiteShape(size, size, [&](float x, float y) { return d(P{x / s, y / s}) * s; });
}

P Rotate(P p, float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  return {p.x * c - p.y * s, p.x * s + p.y * c};
}

constexpr float kDeg = 0.0174532925f;
const P kCentre{0.5f, 0.5f};

float SpeakerBody(P p) {
  return sdf::Polygon(p, {{0.12f, 0.37f}, {0.28f, 0.37f}, {0.48f, 0.18f}, {0.48f, 0.82f}, {0.28f, 0.63f},
                          {0.12f, 0.63f}}) - 0.015f;
}

float IconDistance(Icon icon, P p) {
  using namespace sdf;
  switch (icon) {
    case Icon::Play:
      return Polygon(p, {{0.36f, 0.24f}, {0.78f, 0.5f}, {0.36f, 0.76f}}) - 0.04f;
    case Icon::Gear: {
      float d = Circle(p, kCentre, 0.27f);
      for (int k = 0; k < 8; ++k) {
        P q = Rotate(p - kCentre, -static_cast<float>(k) * 45.0f * kDeg);
        d = Union(d, Box(q, {0.31f, 0}, {0.1f, 0.065f}, 0.025f));
      }
      return Subtract(d, Circle(p, kCentre, 0.11f));
    }
    case Icon::SpeakerOn:
      return Union({SpeakerBody(p), Arc(p, {0.48f, 0.5f}, 0.15f, -50 * kDeg, 50 * kDeg, 0.035f),
                    Arc(p, {0.48f, 0.5f}, 0.3f, -50 * kDeg, 50 * kDeg, 0.035f)});
    case Icon::SpeakerOff:
      return Union({SpeakerBody(p), Segment(p, {0.62f, 0.38f}, {0.86f, 0.62f}, 0.04f),
                    Segment(p, {0.62f, 0.62f}, {0.86f, 0.38f}, 0.04f)});
    case Icon::Vibration: {
      float phone = Box(p, kCentre, {0.15f, 0.3f}, 0.06f);
      float frame = std::fabs(phone + 0.03f) - 0.03f;
      return Union({frame, Circle(p, {0.5f, 0.71f}, 0.025f), Segment(p, {0.24f, 0.36f}, {0.24f, 0.64f}, 0.028f),
                    Segment(p, {0.13f, 0.42f}, {0.13f, 0.58f}, 0.028f), Segment(p, {0.76f, 0.36f}, {0.76f, 0.64f}, 0.028f),
                    Segment(p, {0.87f, 0.42f}, {0.87f, 0.58f}, 0.028f)});
    }
    case Icon::Lock: {
      float body = Box(p, {0.5f, 0.64f}, {0.26f, 0.2f}, 0.05f);
      float shackle = Union({Arc(p, {0.5f, 0.4f}, 0.16f, -180 * kDeg, 0, 0.045f),
                             Segment(p, {0.34f, 0.4f}, {0.34f, 0.5f}, 0.045f),
                             Segment(p, {0.66f, 0.4f}, {0.66f, 0.5f}, 0.045f)});
      float hole = Union(Circle(p, {0.5f, 0.6f}, 0.05f), Segment(p, {0.5f, 0.6f}, {0.5f, 0.72f}, 0.025f));
      return Subtract(Union(body, shackle), hole);
    }
    case Icon::Check:
      return Union(Segment(p, {0.2f, 0.52f}, {0.42f, 0.74f}, 0.065f), Segment(p, {0.42f, 0.74f}, {0.82f, 0.3f}, 0.065f));
    case Icon::Arrow:
      return Union({Segment(p, {0.18f, 0.5f}, {0.78f, 0.5f}, 0.06f), Segment(p, {0.78f, 0.5f}, {0.54f, 0.26f}, 0.06f),
                    Segment(p, {0.78f, 0.5f}, {0.54f, 0.74f}, 0.06f)});
    case Icon::Close:
      return Union(Segment(p, {0.25f, 0.25f}, {0.75f, 0.75f}, 0.07f), Segment(p, {0.25f, 0.75f}, {0.75f, 0.25f}, 0.07f));
    case Icon::Share:
      return Union({Circle(p, {0.7f, 0.24f}, 0.11f), Circle(p, {0.3f, 0.5f}, 0.11f), Circle(p, {0.7f, 0.76f}, 0.11f),
                    Segment(p, {0.3f, 0.5f}, {0.7f, 0.24f}, 0.035f), Segment(p, {0.3f, 0.5f}, {0.7f, 0.76f}, 0.035f)});
    case Icon::Home: {
      float house = Polygon(p, {{0.5f, 0.14f}, {0.87f, 0.48f}, {0.77f, 0.48f}, {0.77f, 0.86f}, {0.23f, 0.86f},
                                {0.23f, 0.48f}, {0.13f, 0.48f}}) - 0.012f;
      return Subtract(house, Box(p, {0.5f, 0.75f}, {0.08f, 0.12f}, 0.02f));
    }
    case Icon::Shirt: {
      float shirt = Polygon(p, {{0.36f, 0.16f}, {0.64f, 0.16f}, {0.9f, 0.3f}, {0.8f, 0.48f}, {0.7f, 0.42f},
                                {0.7f, 0.86f}, {0.3f, 0.86f}, {0.3f, 0.42f}, {0.2f, 0.48f}, {0.1f, 0.3f}}) - 0.015f;
      return Subtract(shirt, Circle(p, {0.5f, 0.12f}, 0.12f));
    }
  }
  return 1;
}

}  // namespace

namespace Shapes {

const char* IconName(Icon icon) {
  switch (icon) {
    case Icon::Play: return "play";
    case Icon::Gear: return "gear";
    case Icon::SpeakerOn: return "speaker-on";
    case Icon::SpeakerOff: return "speaker-off";
    case Icon::Vibration: return "vibration";
    case Icon::Lock: return "lock";
    case Icon::Check: return "check";
    case Icon::Arrow: return "arrow";
    case Icon::Close: return "close";
    case Icon::Share: return "share";
    case Icon::Home: return "home";
    case Icon::Shirt: return "shirt";
  }
  return "icon";
}

std::shared_ptr<Sprite> Disc(int diameter) {
  assert(diameter > 0);
  return Cached(fmt::format("disc/{}", diameter), [&] {
    float r = static_cast<float>(diameter) * 0.5f;
    return WhiteShape(diameter, diameter, [&](float x, float y) { return sdf::Circle({x, y}, {r, r}, r - 1); });
  });
}

std::shared_ptr<Sprite> Ring(int diameter, float thickness) {
  assert(diameter > 0 && thickness > 0);
  return Cached(fmt::format("ring/{}/{:.2f}", diameter, thickness), [&] {
    float r = static_cast<float>(diameter) * 0.5f;
    float mid = r - 1 - thickness * 0.5f;
    return WhiteShape(diameter, diameter, [&](float x, float y) {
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
          return static_cast<uint8_t>(std::lround(a > 0 ? std::clamp((f * fa + b * ba) / a, 0.0f, 1.0f) * 255 : 255));
        };
        o[0] = channel(def.fill.r, def.borderColor.r);
        o[1] = channel(def.fill.g, def.borderColor.g);
        o[2] = channel(def.fill.b, def.borderColor.b);
        o[3] = static_cast<uint8_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255));
      }
    auto sprite = Sprite::FromTexture(Texture::FromPixels(side, side, std::move(px)));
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
      float angle = (-90.0f + 36.0f * static_cast<float>(i)) * kDeg;
      float r = (i % 2 == 0 ? 0.48f : 0.48f * innerRatio);
      points.push_back(P{0.5f + r * std::cos(angle), 0.53f + r * std::sin(angle)});
    }
    return UnitShape(size, [&](P p) { return sdf::Polygon(p, points); });
  });
}

std::shared_ptr<Sprite> Glow(int size) {
  assert(size > 0);
  return Cached(fmt::format("glow/{}", size), [&] {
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
    return Sprite::FromTexture(Texture::FromPixels(size, size, std::move(px)));
  });
}

std::shared_ptr<Sprite> IconSprite(Icon icon, int size) {
  assert(size > 0);
  return Cached(fmt::format("icon/{}/{}", IconName(icon), size),
                [&] { return UnitShape(size, [&](P p) { return IconDistance(icon, p); }); });
}

}  // namespace Shapes
}  // namespace qb
