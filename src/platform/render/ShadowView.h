#pragma once
// The light's orthographic view for the shadow map, fitted around the part of the camera's view
// that shows shadows.
#include "platform/engine/Math.h"
#include "platform/render/RenderFrame.h"

namespace qb {

struct ShadowView {
  Matrix4x4 view;            // world to light space (-z along the light)
  Matrix4x4 viewProjection;  // world to the light's clip space
  Vector3 boundsMin;         // the lit box in light space: x, y, and z (negative ahead)
  Vector3 boundsMax;
  float texelSize = 0;  // world units per shadow-map texel

  // Whether a sphere can throw a shadow into the box: inside it across the light, and anywhere
  // from the box's far end back toward the light.
  bool MayCast(Vector3 worldCenter, float radius) const;
};

// Fits the light's view around the camera's view volume cut at `shadowDistance` (or the far clip
// if nearer). The box reaches `casterReach` world units further toward the light so casters above
// the view still throw their shadows in. The box is snapped to whole texels and its size rounded up,
// so a camera that only moves (as the game's does) sees no shimmer at shadow edges.
ShadowView FitShadowView(const RenderCamera& camera, float targetAspect, Vector3 lightDirection, float shadowDistance,
                         int mapSize, float casterReach = 40.0f);

// The view matrix of an eye at `eye` looking along the unit vector `forward`, right-handed screen
// axes over the game's world (x right on screen when looking along +z with y up).
Matrix4x4 ViewFromForward(Vector3 eye, Vector3 forward, Vector3 up);

}  // namespace qb
