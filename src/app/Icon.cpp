#include "app/Icon.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/log/Log.h"
#include "platform/render/Png.h"

namespace quembly {

namespace {

struct Rgba {
  float r, g, b, a;
};

Rgba Over(Rgba top, Rgba under) {
  float a = top.a + under.a * (1 - top.a);
  if (a <= 0) return {0, 0, 0, 0};
  auto mix = [&](float t, float u) { return (t * top.a + u * under.a * (1 - top.a)) / a; };
  return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), a};
}

Rgba Hex(unsigned v, float a = 1) {
  return {((v >> 16) & 0xff) / 255.0f, ((v >> 8) & 0xff) / 255.0f, (v & 0xff) / 255.0f, a};
}

float Smooth(float edge0, float edge1, float x) {
  float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// Signed distance to a rounded box centred at the origin (negative inside).
float RoundedBox(float x, float y, float halfW, float halfH, float radius) {
  float qx = std::fabs(x) - halfW + radius, qy = std::fabs(y) - halfH + radius;
  float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

// The picture at a point of the unit square (x right, y down, 0..1).
Rgba Sample(float x, float y) {
  Rgba out{0, 0, 0, 0};
  float tile = RoundedBox(x - 0.5f, y - 0.5f, 0.47f, 0.47f, 0.2f);
  if (tile > 0) return out;
  // The sky, lighter at the top.
  Rgba sky = Hex(0x8fd3f4);
  Rgba deep = Hex(0x5aa8e8);
  out = {sky.r + (deep.r - sky.r) * y, sky.g + (deep.g - sky.g) * y, sky.b + (deep.b - sky.b) * y, 1};
  // The track, narrowing into the distance.
  float half = 0.12f + 0.34f * y;
  if (y > 0.28f && std::fabs(x - 0.5f) < half) {
    Rgba track = Hex(0x5b6cf0);
    bool seam = std::fmod(std::pow(y, 2.0f) * 18.0f, 1.0f) < 0.08f;
    out = Over(seam ? Hex(0x7f8cf5) : track, out);
    if (std::fabs(x - 0.5f) > half - 0.025f) out = Over(Hex(0xffffff, 0.85f), out);
  }
  // The hole: a dark ellipse with a bright rim and a glow.
  float hx = (x - 0.5f) / 0.26f, hy = (y - 0.7f) / 0.12f;
  float d = std::sqrt(hx * hx + hy * hy);
  out = Over(Rgba{0.45f, 0.95f, 1.0f, 0.45f * (1 - Smooth(1.0f, 1.35f, d))}, out);
  out = Over(Rgba{0.95f, 0.98f, 1.0f, 1 - Smooth(1.0f, 1.04f, d)}, out);
  out = Over(Rgba{0.07f, 0.07f, 0.13f, 1 - Smooth(0.9f, 0.94f, d)}, out);
  // A pink block tipping into it, lit from the top left.
  float bx = x - 0.5f, by = y - 0.48f;
  float c = std::cos(0.35f), s = std::sin(0.35f);
  float rx = bx * c - by * s, ry = bx * s + by * c;
  float box = RoundedBox(rx, ry, 0.12f, 0.12f, 0.03f);
  if (box < 0.01f) {
    Rgba pink = Hex(0xff4d8d);
    float light = 1.1f - 0.6f * (ry + 0.12f) / 0.24f;
    Rgba shaded{std::min(1.0f, pink.r * light), std::min(1.0f, pink.g * light), std::min(1.0f, pink.b * light),
                1 - Smooth(-0.005f, 0.005f, box)};
    out = Over(shaded, out);
  }
  out.a *= 1 - Smooth(-0.004f, 0.0f, tile);
  return out;
}

}  // namespace

std::vector<std::uint8_t> DrawIcon(int size) {
  assert(size >= 16 && size <= 1024);
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4);
  constexpr int kSub = 4;  // 4 x 4 samples a pixel keep the edges smooth
  for (int py = 0; py < size; ++py)
    for (int px = 0; px < size; ++px) {
      float r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < kSub; ++sy)
        for (int sx = 0; sx < kSub; ++sx) {
          Rgba c = Sample((px + (sx + 0.5f) / kSub) / size, (py + (sy + 0.5f) / kSub) / size);
          r += c.r * c.a;
          g += c.g * c.a;
          b += c.b * c.a;
          a += c.a;
        }
      std::size_t i = (static_cast<std::size_t>(py) * size + px) * 4;
      auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
      // Straight (not premultiplied) alpha, as PNG wants.
      rgba[i + 0] = byte(a > 0 ? r / a : 0);
      rgba[i + 1] = byte(a > 0 ? g / a : 0);
      rgba[i + 2] = byte(a > 0 ? b / a : 0);
      rgba[i + 3] = byte(a / (kSub * kSub));
    }
  return rgba;
}

bool WriteIconPng(const std::string& path, int size) {
  if (!qb::WritePng(path, size, size, DrawIcon(size))) {
    qb::Log::Errorf("the icon could not be written to {}", path);
    return false;
  }
  return true;
}

}  // namespace quembly
