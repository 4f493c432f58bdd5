/*
 * Chooses the main camera among the enabled ones registered with RenderSystem, and projects world
 * points to the screen. WorldToScreenPoint builds its matrices from ToRenderCamera, so viewOffset
 * shifts projected points as well.
 */
#include "platform/render/Camera.h"

#include <cmath>

#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/render/RenderSystem.h"

namespace qb {

Camera* Camera::main() {
  Camera* first = nullptr;
  for (Camera* c : RenderSystem::Cameras()) {
    if (!c->isActiveAndEnabled()) continue;
    if (c->CompareTag("MainCamera")) return c;
    if (!first) first = c;
  }
  return first;
}

RenderCamera Camera::ToRenderCamera() const {
  RenderCamera rc;
  rc.position = transform()->position() + viewOffset;
  rc.rotation = transform()->rotation();
  rc.fieldOfView = fieldOfView;
  rc.nearClip = nearClipPlane;
  rc.farClip = farClipPlane;
  rc.orthographic = orthographic;
  rc.orthographicSize = orthographicSize;
  return rc;
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  float w = static_cast<float>(Screen::width());
  float h = static_cast<float>(Screen::height());
  RenderCamera rc = ToRenderCamera();
  Matrix4x4 view = rc.ViewMatrix();
  Vector3 v = view.MultiplyPoint3x4(world);
  Vector4 clip = rc.ProjectionMatrix(w / h).Multiply({v.x, v.y, v.z, 1});
  // Keeps the divide finite for a point level with a perspective camera, where clip.w is near 0.
  float cw = std::fabs(clip.w) > 1e-6f ? clip.w : 1e-6f;
  float nx = clip.x / cw, ny = clip.y / cw;
  // Maps -1..1 to pixels: nx = 0 on a 1920 wide screen gives 960. View space looks down negative
  // z, hence the sign.
  return {(nx * 0.5f + 0.5f) * w, (ny * 0.5f + 0.5f) * h, -v.z};
}

void Camera::OnEnable() { RenderSystem::Add(this); }
void Camera::OnDisable() { RenderSystem::Remove(this); }

}  // namespace qb
