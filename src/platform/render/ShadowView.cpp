#include "platform/render/ShadowView.h"

#include <cmath>

namespace qb {

Matrix4x4 ViewFromForward(Vector3 eye, Vector3 forward, Vector3 up) {
  Vector3 f = forward.normalized();
  Vector3 r = Vector3::Cross(up, f);
  if (r.sqrMagnitude() < 1e-10f) r = Vector3::Cross(std::fabs(f.z) < 0.9f ? Vector3::forward() : Vector3::right(), f);
  r = r.normalized();
  Vector3 u = Vector3::Cross(f, r);
  return Matrix4x4::FromViewAxes(r, u, f, eye);
}

bool ShadowView::MayCast(Vector3 c, float r) const {
  Vector3 p = view.MultiplyPoint3x4(c);
  return p.x + r >= boundsMin.x && p.x - r <= boundsMax.x && p.y + r >= boundsMin.y && p.y - r <= boundsMax.y &&
         p.z + r >= boundsMin.z && p.z - r <= boundsMax.z;
}

ShadowView FitShadowView(const RenderCamera& camera, float targetAspect, Vector3 lightDirection, float shadowDistance,
                         int mapSize, float casterReach) {
  float aspect = camera.EffectiveAspect(targetAspect);
  float nearZ = camera.nearClip;
  float farZ = std::max(nearZ + 0.01f, std::min(camera.farClip, shadowDistance));
  Vector3 corners[8];
  for (int k = 0; k < 2; ++k) {
    float z = k ? farZ : nearZ;
    float hh = camera.orthographic ? camera.orthographicSize : z * std::tan(camera.fieldOfView * kDeg2Rad * 0.5f);
    float hw = hh * aspect;
    for (int i = 0; i < 4; ++i) {
      Vector3 local{(i & 1) ? hw : -hw, (i & 2) ? hh : -hh, z};
      corners[k * 4 + i] = camera.position + camera.rotation * local;
    }
  }
  Vector3 dir = lightDirection.sqrMagnitude() > 1e-12f ? lightDirection.normalized() : Vector3::down();
  ShadowView s;
  // Rotation only: the light's texel grid stays fixed in the world, whatever the camera does.
  s.view = ViewFromForward(Vector3::zero(), dir, std::fabs(dir.y) < 0.99f ? Vector3::up() : Vector3::forward());
  Vector3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  for (const Vector3& c : corners) {
    Vector3 p = s.view.MultiplyPoint3x4(c);
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  int size = std::max(mapSize, 1);
  // Whole units, then whole texels: a moving camera keeps the same box size and grid.
  // Two texels spare so snapping the corner down never cuts the far side.
  float width = std::ceil((hi.x - lo.x) * (1.0f + 2.0f / size) + 1e-3f);
  float height = std::ceil((hi.y - lo.y) * (1.0f + 2.0f / size) + 1e-3f);
  float tx = width / size, ty = height / size;
  lo.x = std::floor(lo.x / tx) * tx;
  lo.y = std::floor(lo.y / ty) * ty;
  hi.x = lo.x + width;
  hi.y = lo.y + height;
  hi.z += casterReach;
  s.boundsMin = lo;
  s.boundsMax = hi;
  s.texelSize = std::max(tx, ty);
  // View space z is negative ahead; the projection takes distances.
  Matrix4x4 proj = Matrix4x4::Orthographic(lo.x, hi.x, lo.y, hi.y, -hi.z, -lo.z);
  s.viewProjection = proj * s.view;
  return s;
}

}  // namespace qb
