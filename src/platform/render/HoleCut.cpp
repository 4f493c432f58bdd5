/*
 * Sizes a cut in world units and keeps it registered with RenderSystem while enabled.
 */
#include "platform/render/HoleCut.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/render/RenderSystem.h"

namespace qb {

float HoleCut::worldRadius() const {
  Vector3 s = transform()->lossyScale();
  // Absolute values let mirrored scales work: radius 0.5 at scale (2, 5, -3) gives 1.5.
  return radius * std::max(std::fabs(s.x), std::fabs(s.z));
}

void HoleCut::OnEnable() { RenderSystem::Add(this); }
void HoleCut::OnDisable() { RenderSystem::Remove(this); }

}  // namespace qb
