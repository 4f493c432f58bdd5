#pragma once
// Banner sizes and places. Sizes are in density-independent units ("dp"); the screen has
// Screen::width() / kScreenWidthDp pixels per unit, so a phone's width is always 360 units wide.
namespace qb {

enum class AdPosition { Top, Bottom };

struct AdSize {
  // Stands for the whole width of the screen wherever a width is asked for.
  static constexpr int FullWidth = -1;
  static constexpr float kScreenWidthDp = 360;

  int width = 320;  // dp; FullWidth for the screen's width
  int height = 50;  // dp
  bool adaptive = false;

  static AdSize Banner() { return {320, 50, false}; }

  // An anchored adaptive banner for the current orientation: as wide as asked (FullWidth: the
  // screen), and about 15% of that as its height, kept between 50 and 90 units and below a fifth
  // of the screen's height (landscape screens get a low strip). Needs a running engine for the
  // screen size.
  static AdSize GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(int widthDp);

  // The same rule on a given screen (pixels), for tests and tools.
  static AdSize AnchoredAdaptive(int widthDp, int screenWidthPx, int screenHeightPx);

  // Pixels per dp on a screen `screenWidthPx` wide.
  static float PixelsPerDp(int screenWidthPx) { return screenWidthPx / kScreenWidthDp; }

  bool operator==(const AdSize&) const = default;
};

}  // namespace qb
