#pragma once
// The root of a UI tree, drawn over the 3D view. The layout below it is written in reference units
// for a `referenceResolution` screen; the canvas scales it to the real screen (Screen::width and
// height) by matching the width, the height or a blend of the two:
//   scale = 2 ^ lerp(log2(screenW / refW), log2(screenH / refH), match)
// so match 0 keeps the reference width across the screen, 1 keeps the reference height, and 0.5
// (the default) splits the difference. The canvas's own rect is the whole screen, in reference
// units (screen size / scale).
//
// Canvases draw in `sortOrder` (higher on top; equal orders in the order they were enabled). A
// canvas below another canvas is drawn as part of the outer one's tree, in sibling order.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace qb {

class Canvas : public Component {
 public:
  Vector2 referenceResolution{1080, 1920};
  float match = 0.5f;  // 0 = match width, 1 = match height
  int sortOrder = 0;

  // Screen pixels per reference unit, for the current screen size.
  float scaleFactor() const;
  // The canvas's size in reference units.
  Vector2 size() const;
  // Whether no other canvas sits above it in the tree.
  bool isRootCanvas() const;

  static float ScaleFor(Vector2 reference, float match, float screenWidth, float screenHeight);

  // Enabled root canvases on active objects, in drawing order (lowest sortOrder first).
  static std::vector<Canvas*> RootCanvasesInOrder();

  void OnEnable() override;
  void OnDisable() override;

 private:
  unsigned long long enableSerial_ = 0;
};

}  // namespace qb
