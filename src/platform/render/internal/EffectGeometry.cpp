/*
 * Collects a frame's sprites, trails and particle batches, in that order, into shared vertex and
 * index lists plus a list of draw runs. Build starts from empty lists, and for each item or batch
 * it calls OpenRun, appends vertices and indices, then calls CloseRun. CloseRun measures the run
 * from the end of the index list, so indices must be appended between those two calls. Colours are
 * premultiplied here, once per vertex group.
 */
#include "platform/render/internal/EffectGeometry.h"

#include <algorithm>
#include <cmath>

namespace qb {

// Adding 0.5 rounds to nearest, because the cast truncates: red 1 at alpha 0.5 gives 127.5 + 0.5,
// so 128, and alpha gives 128 too. Clamping before multiplying keeps a colour byte from exceeding
// the alpha byte.
void PremultipliedBytes(const Color& c, uint8_t out[4]) {
  float a = Mathf::Clamp01(c.a);
  out[0] = static_cast<uint8_t>(Mathf::Clamp01(c.r) * a * 255.0f + 0.5f);
  out[1] = static_cast<uint8_t>(Mathf::Clamp01(c.g) * a * 255.0f + 0.5f);
  out[2] = static_cast<uint8_t>(Mathf::Clamp01(c.b) * a * 255.0f + 0.5f);
  out[3] = static_cast<uint8_t>(a * 255.0f + 0.5f);
}

namespace {

Color LerpColor(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

EffectVertex MakeVertex(Vector3 p, float u, float v, const uint8_t color[4]) {
  EffectVertex e;
  e.position[0] = p.x;
  e.position[1] = p.y;
  e.position[2] = p.z;
  e.uv[0] = u;
  e.uv[1] = v;
  std::copy(color, color + 4, e.color);
  return e;
}

}  // namespace

// Only the last run is compared, never an earlier one with the same state, since joining that one
// would change the drawing order.
void EffectGeometry::OpenRun(const Texture* texture, bool particles, bool additive, bool depthTest) {
  if (!runs_.empty()) {
    EffectRun& last = runs_.back();
    if (last.texture == texture && last.particles == particles && last.additive == additive &&
        last.depthTest == depthTest)
      return;
  }
  EffectRun& r = runs_.emplace_back();
  r.texture = texture;
  r.particles = particles;
  r.additive = additive;
  r.depthTest = depthTest;
  r.firstIndex = static_cast<uint32_t>(indices_.size());
}

void EffectGeometry::CloseRun() {
  if (runs_.empty()) return;
  EffectRun& r = runs_.back();
  // Counted from the run's first index, so closing a reused run extends it: two matching sprites
  // give 6, then 12.
  r.indexCount = static_cast<uint32_t>(indices_.size()) - r.firstIndex;
}

// Corners come as top left, top right, bottom left, bottom right. Both triangles share the
// diagonal and wind the same way; with base 4 the indices are 4, 5, 6 and 6, 5, 7.
void EffectGeometry::AddQuad(const Vector3 c[4], const float uv[4][2], const uint8_t color[4]) {
  uint32_t base = static_cast<uint32_t>(vertices_.size());
  for (int i = 0; i < 4; ++i) vertices_.push_back(MakeVertex(c[i], uv[i][0], uv[i][1], color));
  indices_.insert(indices_.end(), {base, base + 1, base + 2, base + 2, base + 1, base + 3});
}

void EffectGeometry::Build(const RenderFrame& frame, const Matrix4x4& view) {
  vertices_.clear();
  indices_.clear();
  runs_.clear();
  // The camera's axes in world space are the rows of the view's rotation.
  Vector3 camRight{view.m[0], view.m[4], view.m[8]};
  Vector3 camUp{view.m[1], view.m[5], view.m[9]};
  Vector3 camBack{view.m[2], view.m[6], view.m[10]};
  Vector3 camPos = frame.camera.position;

  // Sprites: by sorting order, then farthest first.
  order_.resize(frame.sprites.size());
  for (uint32_t i = 0; i < order_.size(); ++i) order_[i] = i;
  // Depth along the view direction, not straight-line distance. camBack points away from the
  // scene, hence the minus: with camBack (0, 0, 1) and the camera at the origin, a sprite at z =
  // -5 has depth 5.
  auto depth = [&](const SpriteDraw& s) {
    Vector3 c{s.model.m[12], s.model.m[13], s.model.m[14]};
    return -Vector3::Dot(c - camPos, camBack);
  };
  std::sort(order_.begin(), order_.end(), [&](uint32_t a, uint32_t b) {
    const SpriteDraw& sa = frame.sprites[a];
    const SpriteDraw& sb = frame.sprites[b];
    if (sa.sortingOrder != sb.sortingOrder) return sa.sortingOrder < sb.sortingOrder;
    float da = depth(sa), db = depth(sb);
    // std::sort is not stable, so the index settles ties; otherwise overlapping sprites at equal
    // depth could come out in any order.
    return da != db ? da > db : a < b;
  });
  for (uint32_t i : order_) {
    const SpriteDraw& s = frame.sprites[i];
    // Skipped before OpenRun, so an invisible sprite cannot split a run.
    if (s.color.a <= 0) continue;
    OpenRun(s.texture, false, false, s.depthTest);
    Vector3 corners[4];
    float uvs[4][2];
    for (int k = 0; k < 4; ++k) {
      float lx = (k & 1) ? 0.5f : -0.5f, ly = (k & 2) ? -0.5f : 0.5f;  // top row first
      corners[k] = s.model.MultiplyPoint3x4({lx, ly, 0});
      uvs[k][0] = s.uv.x + (lx + 0.5f) * s.uv.width;
      uvs[k][1] = s.uv.y + (0.5f - ly) * s.uv.height;
    }
    uint8_t color[4];
    PremultipliedBytes(s.color, color);
    AddQuad(corners, uvs, color);
    CloseRun();
  }

  // Trails: a ribbon through the points, turned toward the camera.
  for (const TrailDraw& t : frame.trails) {
    // One point has no direction and would make i / (n - 1) divide by zero.
    if (t.pointCount < 2 || t.firstPoint + t.pointCount > frame.trailPoints.size()) continue;
    OpenRun(nullptr, false, t.additive, true);
    const Vector3* p = &frame.trailPoints[t.firstPoint];
    uint32_t n = t.pointCount;
    uint32_t base = static_cast<uint32_t>(vertices_.size());
    Vector3 side = camRight;
    for (uint32_t i = 0; i < n; ++i) {
      // The direction runs from the previous point to the next; the two ends use their single
      // neighbour.
      Vector3 along = p[std::min(i + 1, n - 1)] - p[i == 0 ? 0 : i - 1];
      Vector3 toCamera = camPos - p[i];
      Vector3 s = Vector3::Cross(along, toCamera);
      // The cross product vanishes where points coincide or the trail runs straight at the camera,
      // and normalizing it would give no usable direction.
      if (s.sqrMagnitude() > 1e-12f) side = s.normalized();  // else keep the last good side
      float f = static_cast<float>(i) / (n - 1);
      // With 5 points and widths 1 to 0, point 1 has f = 0.25, width 0.75 and half 0.375.
      float half = 0.5f * (t.headWidth + (t.tailWidth - t.headWidth) * f);
      uint8_t color[4];
      PremultipliedBytes(LerpColor(t.headColor, t.tailColor, f), color);
      vertices_.push_back(MakeVertex(p[i] + side * half, f, 0, color));
      vertices_.push_back(MakeVertex(p[i] - side * half, f, 1, color));
    }
    // Each point left two vertices, so segment i joins pairs i and i + 1; n points make n - 1
    // segments.
    for (uint32_t i = 0; i + 1 < n; ++i) {
      uint32_t a = base + 2 * i;
      indices_.insert(indices_.end(), {a, a + 1, a + 2, a + 2, a + 1, a + 3});
    }
    CloseRun();
  }

  // Particles: camera-facing squares.
  static const float kCornerUv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (const ParticleBatch& b : frame.particleBatches) {
    if (b.count == 0 || b.first + b.count > frame.particles.size()) continue;
    OpenRun(b.texture, true, b.additive, true);
    for (uint32_t i = b.first; i < b.first + b.count; ++i) {
      const Particle& q = frame.particles[i];
      if (q.color.a <= 0 || q.size <= 0) continue;
      float h = q.size * 0.5f;
      float c = std::cos(q.rotation * kDeg2Rad), s = std::sin(q.rotation * kDeg2Rad);
      // The camera axes turned by the particle's angle and scaled to half its size; at 90 degrees
      // r points along camUp and u along -camRight.
      Vector3 r = (camRight * c + camUp * s) * h;
      Vector3 u = (camUp * c - camRight * s) * h;
      Vector3 corners[4] = {q.position - r + u, q.position + r + u, q.position - r - u, q.position + r - u};
      uint8_t color[4];
      PremultipliedBytes(q.color, color);
      AddQuad(corners, kCornerUv, color);
    }
    CloseRun();
  }
  // Drop runs left empty (all their items invisible).
  runs_.erase(std::remove_if(runs_.begin(), runs_.end(), [](const EffectRun& r) { return r.indexCount == 0; }),
              runs_.end());
}

}  // namespace qb
