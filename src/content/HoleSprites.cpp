// The hole pictures, drawn in code: a rim that differs per skin (solid, dashed, double, glowing,
// dotted, candy, spiky, rainbow) around a clear middle. The picture lies over the opening the
// hole cuts in the track, so the middle must stay see-through.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "content/Catalogue.h"
#include "platform/engine/Math.h"
#include "platform/render/Texture.h"

namespace quembly::content {

namespace {

constexpr int kSize = 256;
using qb::kPi;

struct Rgba {
  float r, g, b, a;
};

Rgba Hex(std::uint32_t hex) {
  return {((hex >> 16) & 0xff) / 255.0f, ((hex >> 8) & 0xff) / 255.0f, (hex & 0xff) / 255.0f, 1};
}

// Straight-alpha "over": `top` with coverage c laid on `under`.
Rgba Over(Rgba under, Rgba top, float c) {
  float a = top.a * c;
  float outA = a + under.a * (1 - a);
  if (outA <= 0) return {0, 0, 0, 0};
  auto ch = [&](float t, float u) { return (t * a + u * under.a * (1 - a)) / outA; };
  return {ch(top.r, under.r), ch(top.g, under.g), ch(top.b, under.b), outA};
}

// Coverage of the band [inner, outer] at radius r, antialiased over about a pixel.
float Band(float r, float inner, float outer) {
  float aa = 1.0f / kSize * 1.5f;
  float in = std::clamp((r - inner) / aa + 0.5f, 0.0f, 1.0f);
  float out = std::clamp((outer - r) / aa + 0.5f, 0.0f, 1.0f);
  return in * out;
}

Rgba Hue(float h) {
  float r = std::fabs(h * 6 - 3) - 1, g = 2 - std::fabs(h * 6 - 2), b = 2 - std::fabs(h * 6 - 4);
  return {std::clamp(r, 0.0f, 1.0f), std::clamp(g, 0.0f, 1.0f), std::clamp(b, 0.0f, 1.0f), 1};
}

enum class Rim { Solid, Thick, Dashed, Double, Glow, Dotted, Candy, Spiky, Rainbow };

struct HoleLook {
  Rim rim;
  std::uint32_t colour;
  std::uint32_t second;
};

// The play scene's hole cuts the track open and swallows within 0.85 units of its centre (its
// trigger's radius).
constexpr float kMouthRadius = 0.85f;
// Radii below are in units of the picture's half size (1 is its edge, kHoleDiameter / 2 in the
// world). The rim lies across the cut's edge (kMouth), from 0.8 to about 1.15 of it, so that hard
// edge is never seen bare; inside the rim the picture is clear: what shows there is the well
// below the track and whatever is falling into it.
constexpr float kMouth = kMouthRadius / (kHoleDiameter * 0.5f);
constexpr float kRimIn = kMouth * 0.8f;
constexpr float kRimOut = kMouth * 1.15f;

// Every rim lies between these radii (the spiky one reaches furthest out, to kRimOut + 0.1; the
// lip's shadow furthest in, to kRimIn - 0.14), antialiasing included.
constexpr float kClearOutside = kRimOut + 0.11f;
constexpr float kClearInside = kRimIn - 0.15f;

// The rim is a lip the sun catches: its far arc (the picture's top rows lie away from the
// camera) gleams on its outer half, its near arc is in its own shade on the inner half, where it
// turns down into the well. Only the colour changes; the coverage stays the skin's.
Rgba Lit(Rgba c, float dx, float dy, float r) {
  if (c.a <= 0 || r <= 0) return c;
  float far = -dy / r;  // 1 at the far side, -1 at the near side
  float mid = (kRimIn + kRimOut) * 0.5f;
  if (far > 0) {
    float outer = std::clamp((r - mid * 0.97f) / (kRimOut - mid), 0.0f, 1.0f);
    float k = 0.6f * far * far * far * outer;
    return {c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a};
  }
  float inner = std::clamp((mid * 1.03f - r) / (mid - kRimIn), 0.0f, 1.0f);
  float k = 1 - 0.32f * far * far * inner;
  return {c.r * k, c.g * k, c.b * (k * 0.9f + 0.1f), c.a};
}

std::vector<std::uint8_t> Paint(const HoleLook& look) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(kSize * kSize * 4));
  const Rgba shade = Hex(0x05060d);
  const Rgba c1 = Hex(look.colour), c2 = Hex(look.second);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      float dx = (x + 0.5f) / kSize * 2 - 1, dy = (y + 0.5f) / kSize * 2 - 1;
      float r = std::sqrt(dx * dx + dy * dy);
      // Nothing of any rim reaches past the corners' circle or into the middle the lip's shadow
      // leaves clear: those pixels stay clear, and a third of the picture costs nothing.
      if (r >= kClearOutside || r <= kClearInside) continue;
      float angle = std::atan2(dy, dx);
      float turn = (angle + kPi) / (2 * kPi);  // 0..1 around
      Rgba out{0, 0, 0, 0};
      // The lip's shadow on the well's wall, just inside the rim; the middle stays clear.
      float lip = std::clamp((r - (kRimIn - 0.14f)) / 0.14f, 0.0f, 1.0f);
      out = Over(out, shade, 0.75f * lip * lip * Band(r, -1.0f, kRimIn + 0.01f));
      switch (look.rim) {
        case Rim::Solid:
          out = Over(out, c1, Band(r, kRimIn, kRimOut));
          break;
        case Rim::Thick:
          out = Over(out, c1, Band(r, kRimIn - 0.03f, kRimOut + 0.06f));
          break;
        case Rim::Dashed: {
          bool on = std::fmod(turn * 16, 1.0f) < 0.6f;
          out = Over(out, c2, Band(r, kMouth - 0.05f, kMouth + 0.03f));
          if (on) out = Over(out, c1, Band(r, kRimIn, kRimOut));
          break;
        }
        case Rim::Double:
          out = Over(out, c2, Band(r, kRimIn, kMouth + 0.03f));
          out = Over(out, c1, Band(r, kMouth + 0.06f, kRimOut + 0.02f));
          break;
        case Rim::Glow: {
          float glow = std::clamp(1 - std::fabs(r - kMouth) / 0.16f, 0.0f, 1.0f);
          out = Over(out, c1, glow * glow);
          out = Over(out, Hex(0xffffff), Band(r, kMouth - 0.03f, kMouth + 0.02f));
          break;
        }
        case Rim::Dotted: {
          out = Over(out, c2, Band(r, kMouth - 0.04f, kMouth + 0.02f));
          float a = std::round(turn * 14) / 14 * 2 * kPi - kPi;
          float ring = (kRimIn + kRimOut) * 0.5f;
          float cx = std::cos(a) * ring, cy = std::sin(a) * ring;
          float d = std::sqrt((dx - cx) * (dx - cx) + (dy - cy) * (dy - cy));
          out = Over(out, c1, Band(d, -1.0f, 0.08f));
          break;
        }
        case Rim::Candy: {
          bool first = std::fmod(turn * 12 + r * 3, 1.0f) < 0.5f;
          out = Over(out, first ? c1 : c2, Band(r, kRimIn, kRimOut));
          break;
        }
        case Rim::Spiky: {
          float zig = std::fabs(std::fmod(turn * 18, 1.0f) - 0.5f) * 2;  // 0 at a tip, 1 between
          out = Over(out, c1, Band(r, kRimIn, kRimOut + 0.1f - 0.14f * zig));
          break;
        }
        case Rim::Rainbow:
          out = Over(out, Hue(turn), Band(r, kRimIn, kRimOut));
          break;
      }
      out = Lit(out, dx, dy, r);
      std::size_t i = static_cast<std::size_t>((y * kSize + x) * 4);
      px[i + 0] = static_cast<std::uint8_t>(std::lround(std::clamp(out.r, 0.0f, 1.0f) * 255));
      px[i + 1] = static_cast<std::uint8_t>(std::lround(std::clamp(out.g, 0.0f, 1.0f) * 255));
      px[i + 2] = static_cast<std::uint8_t>(std::lround(std::clamp(out.b, 0.0f, 1.0f) * 255));
      px[i + 3] = static_cast<std::uint8_t>(std::lround(std::clamp(out.a, 0.0f, 1.0f) * 255));
    }
  return px;
}

// Painted when first shown: play shows one skin's, the shop all of them.
std::shared_ptr<qb::Sprite> Draw(const HoleLook& look, int index) {
  qb::TextureDef def;
  def.mipmaps = true;  // seen at a slant on the track
  auto tex = qb::Texture::Painted(kSize, kSize, [look] { return Paint(look); }, def);
  return qb::Sprite::FromTexture(std::move(tex), "Hole_" + std::to_string(index), kSize / kHoleDiameter);
}

}  // namespace

const std::vector<std::shared_ptr<qb::Sprite>>& HoleSprites() {
  static const std::vector<std::shared_ptr<qb::Sprite>> sprites = [] {
    const HoleLook looks[kHoleCount] = {
        {Rim::Solid, 0xffffff, 0xffffff},  {Rim::Thick, 0x3df2ff, 0x3df2ff}, {Rim::Dashed, 0xffa62b, 0x5a3a1a},
        {Rim::Double, 0xff5fa2, 0xffffff}, {Rim::Glow, 0x7dff6a, 0x7dff6a},  {Rim::Dotted, 0xffd23f, 0x4a3b10},
        {Rim::Candy, 0xff3b3b, 0xffffff},  {Rim::Spiky, 0xa06bff, 0xa06bff}, {Rim::Rainbow, 0xffffff, 0xffffff},
    };
    std::vector<std::shared_ptr<qb::Sprite>> out;
    for (int i = 0; i < kHoleCount; ++i) out.push_back(Draw(looks[i], i));
    return out;
  }();
  return sprites;
}

}  // namespace quembly::content
