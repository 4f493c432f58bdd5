#pragma once
// The perspective camera the scene is seen through, and its background colour.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/render/RenderFrame.h"

namespace qb {

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  Color backgroundColor = Color::Hex(0x8fd3f4);
  bool orthographic = false;
  float orthographicSize = 5.0f;
  // Moves the view, not the object: added to the transform's position (world units) when the
  // frame is drawn and points are projected, so a shake is seen while everything that reads the
  // camera's transform (a follow, a window ahead of it) is untouched.
  Vector3 viewOffset{};

  // The camera on the object tagged "MainCamera" (else the first active camera), or nullptr.
  static Camera* main();

  RenderCamera ToRenderCamera() const;
  // World point to screen pixels with the origin at the bottom left; z is the distance in front
  // of the camera (negative behind it). Uses the engine's screen size.
  Vector3 WorldToScreenPoint(Vector3 world) const;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace qb
