/*
 * Turns camera settings into matrices and collects one frame's draw lists. Trails and particles
 * each share one flat array, and every trail or batch records its start and count in it. For
 * particles, call BeginParticles, push the particles, then call EndParticles, with no other batch
 * begun in between.
 */
#include "platform/render/RenderFrame.h"

#include <cassert>

#include "platform/render/ShadowView.h"

namespace qb {

Matrix4x4 RenderCamera::ViewMatrix() const {
  return ViewFromForward(position, rotation * Vector3::forward(), rotation * Vector3::up());
}

Matrix4x4 RenderCamera::ProjectionMatrix(float targetAspect) const {
  float a = EffectiveAspect(targetAspect);
  // The size is half the view's height: 5 with an aspect of 2 spans -10..10 across and -5..5 up.
  if (orthographic)
    return Matrix4x4::Orthographic(-orthographicSize * a, orthographicSize * a, -orthographicSize, orthographicSize,
                                   nearClip, farClip);
  return Matrix4x4::Perspective(fieldOfView, a, nearClip, farClip);
}

void RenderFrame::Clear() {
  meshes.clear();
  sprites.clear();
  trailPoints.clear();
  trails.clear();
  particles.clear();
  particleBatches.clear();
  ui.clear();
  // Only the count is reset; old entries are overwritten as new cuts arrive.
  holeCutCount = 0;
}

bool RenderFrame::AddHoleCut(float x, float z, float radius, float y, float darkenDepth) {
  if (holeCutCount >= kMaxHoleCuts) return false;
  holeCuts[holeCutCount++] = {x, z, radius, y, darkenDepth};
  return true;
}

TrailDraw& RenderFrame::AddTrail(const Vector3* points, size_t count, const TrailDraw& style) {
  TrailDraw& t = trails.emplace_back(style);
  // Replaces any range carried in by the style, and must be read before the points are appended.
  t.firstPoint = static_cast<uint32_t>(trailPoints.size());
  t.pointCount = static_cast<uint32_t>(count);
  trailPoints.insert(trailPoints.end(), points, points + count);
  return t;
}

void RenderFrame::BeginParticles(const Texture* texture, bool additive) {
  ParticleBatch& b = particleBatches.emplace_back();
  b.first = static_cast<uint32_t>(particles.size());
  b.texture = texture;
  b.additive = additive;
}

void RenderFrame::EndParticles() {
  assert(!particleBatches.empty() && "EndParticles without BeginParticles");
  ParticleBatch& b = particleBatches.back();
  // Everything pushed since BeginParticles belongs to this batch; from 10 particles to 25 gives a
  // count of 15.
  b.count = static_cast<uint32_t>(particles.size()) - b.first;
}

}  // namespace qb
