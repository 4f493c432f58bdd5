#pragma once
// A picture of the screen as the harness drew it (RGBA8, rows from the top), and the colours in it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/engine/Math.h"

namespace quembly::test {

struct Picture {
  std::vector<std::uint8_t> px;
  int width = 0, height = 0;

  // Mean colour (0..255 per channel) of the square of half-side `r` around pixel (x, y); the
  // parts of the square off the picture are left out.
  qb::Color At(int x, int y, int r = 3) const {
    double c[3] = {0, 0, 0};
    int n = 0;
    for (int j = y - r; j <= y + r; ++j)
      for (int i = x - r; i <= x + r; ++i) {
        if (i < 0 || j < 0 || i >= width || j >= height) continue;
        const std::uint8_t* p = &px[static_cast<std::size_t>((j * width + i) * 4)];
        for (int k = 0; k < 3; ++k) c[k] += p[k];
        ++n;
      }
    if (n == 0) return {0, 0, 0};
    return {static_cast<float>(c[0] / n), static_cast<float>(c[1] / n), static_cast<float>(c[2] / n)};
  }
  static float Brightness(qb::Color c) { return (c.r + c.g + c.b) / 3; }
};

}  // namespace quembly::test
