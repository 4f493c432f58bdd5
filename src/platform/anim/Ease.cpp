/*
 * Clamps progress to 0..1 and runs it through the tweeny curve chosen by the enum.
 */
#include "platform/anim/Ease.h"

#include <tweeny/easing.h>

#include <algorithm>

namespace qb {

float ApplyEase(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (ease) {
    case Ease::Linear:
      return tweeny::easing::linear.run(t, 0.0f, 1.0f);
    case Ease::InQuad:
      return tweeny::easing::quadraticIn.run(t, 0.0f, 1.0f);
    case Ease::OutQuad:
      return tweeny::easing::quadraticOut.run(t, 0.0f, 1.0f);
    case Ease::InOutQuad:
      return tweeny::easing::quadraticInOut.run(t, 0.0f, 1.0f);
  }
  // Reached only by a value outside the enumerators, which is then treated as linear.
  return t;
}

}  // namespace qb
