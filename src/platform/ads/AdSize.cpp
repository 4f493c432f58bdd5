/*
 * Works out banner sizes in dp: the screen's pixels become dp, the width is settled first, and the
 * height follows from it.
 */
#include "platform/ads/AdSize.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Application.h"

namespace qb {

AdSize AdSize::AnchoredAdaptive(int widthDp, int screenWidthPx, int screenHeightPx) {
  float perDp = PixelsPerDp(std::max(1, screenWidthPx));
  int screenW = static_cast<int>(std::lround(screenWidthPx / perDp));
  int screenH = static_cast<int>(std::lround(screenHeightPx / perDp));
  int w = widthDp == FullWidth ? screenW : std::clamp(widthDp, 1, std::max(1, screenW));
  int h = static_cast<int>(std::lround(w * 0.15f));
  h = std::clamp(h, 50, 90);
  // Applied last, so it may undercut the floor of 50: 2400x1080 px is 360x162 dp, 15% gives 54,
  // and 162 / 5 = 32 wins.
  h = std::min(h, std::max(32, screenH / 5));
  return {w, h, true};
}

AdSize AdSize::GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(int widthDp) {
  return AnchoredAdaptive(widthDp, Screen::width(), Screen::height());
}

}  // namespace qb
