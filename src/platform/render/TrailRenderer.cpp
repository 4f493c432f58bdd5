/*
 * Records where a moving object has been as timed points, newest at the front, while it is
 * registered with RenderSystem.
 */
#include "platform/render/TrailRenderer.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/render/RenderSystem.h"

namespace qb {

void TrailRenderer::OnEnable() {
  points_.clear();
  RenderSystem::Add(this);
}
void TrailRenderer::OnDisable() { RenderSystem::Remove(this); }

void TrailRenderer::LateUpdate() {
  double now = Time::time();
  Vector3 p = transform()->position();
  if (points_.empty() || (points_.front().position - p).magnitude() >= minVertexDistance) {
    points_.push_front({p, now});
  } else {
    points_.front().position = p;  // the head follows the object between new points
  }
  while (points_.size() > 1 && now - points_.back().born > time) points_.pop_back();
  // Points enter at the front, so shrinking the deque drops the oldest ones.
  if (points_.size() > 512) points_.resize(512);
}

}  // namespace qb
