#pragma once
// Easing curves for tweens: how progress through a leg of a tween maps to progress of the
// value. The curves come from tweeny (header-only, Debian's libtweeny-dev).
namespace qb {

enum class Ease { Linear, InQuad, OutQuad, InOutQuad };

// Eased progress for `t` in [0, 1] (clamped): 0 at 0 and 1 at 1 for every curve.
float ApplyEase(Ease ease, float t);

}  // namespace qb
