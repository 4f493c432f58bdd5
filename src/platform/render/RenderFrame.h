#pragma once
// What the engine hands the renderer each frame. The engine keeps one RenderFrame, calls Clear()
// at the start of a frame and refills it: the vectors keep their capacity, so a steady frame costs
// no heap allocation. Pointers to meshes, materials and textures must stay valid until Render()
// returns; the frame never keeps them beyond that.
//
// World space: +z forward, x across, y up, as in Math.h. Screen space (UI): pixels of the target,
// origin at the top-left corner, y down (the rows Window::ReadPixels returns).
#include <cstdint>
#include <vector>

#include "platform/engine/Math.h"

namespace qb {

class Mesh;
class Material;
class Texture;

struct Rect2D {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr bool operator==(const Rect2D&) const = default;
};

struct RenderCamera {
  Vector3 position;
  Quaternion rotation;        // looks along rotation * +z, with rotation * +y up
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 1000.0f;
  float aspect = 0;  // width / height; 0 takes the target's
  bool orthographic = false;
  float orthographicSize = 5.0f;  // half the view's height in world units

  // World to view space. View space has -z ahead (as GL expects) and x to the right on screen.
  Matrix4x4 ViewMatrix() const;
  Matrix4x4 ProjectionMatrix(float targetAspect) const;
  float EffectiveAspect(float targetAspect) const { return aspect > 0 ? aspect : targetAspect; }
};

struct DirectionalLight {
  // The way the light travels: from above, in front and to the side of a camera that looks along +z.
  Vector3 direction = Vector3(-0.32f, -0.77f, 0.56f);
  Color color = Color::white();
  float intensity = 0.9f;
  Color ambient = Color(0.36f, 0.37f, 0.42f);  // light that reaches shadowed and averted faces
};

// One mesh instance. Draws that share a mesh and texture are merged into instanced calls, whatever
// their material colours.
struct MeshDraw {
  const Mesh* mesh = nullptr;
  const Material* material = nullptr;
  Matrix4x4 model;
  Color tint = Color::white();  // multiplied with the material's colour for this draw only
  bool castShadows = true;
  bool receiveShadows = true;
};

// A textured quad in world space: the unit square [-0.5, 0.5]^2 of its model's x-y plane, seen from
// both sides. Drawn blended after the opaque scene, by `sortingOrder` and then farthest first.
struct SpriteDraw {
  Matrix4x4 model;
  const Texture* texture = nullptr;  // none = white
  Color color = Color::white();
  Rect2D uv{0, 0, 1, 1};
  int sortingOrder = 0;
  bool depthTest = true;  // false to draw over the scene (a marker that must always show)
};

// A ribbon through `pointCount` points of RenderFrame::trailPoints starting at `firstPoint`, head
// first. Width and colour go from the head values to the tail values along the points.
struct TrailDraw {
  uint32_t firstPoint = 0;
  uint32_t pointCount = 0;
  float headWidth = 0.5f;
  float tailWidth = 0.0f;
  Color headColor = Color::white();
  Color tailColor = Color(1, 1, 1, 0);
  bool additive = false;
};

struct Particle {
  Vector3 position;
  float size = 0.2f;  // width of the camera-facing square, world units
  Color color = Color::white();
  float rotation = 0;  // degrees about the view axis
};

// `count` particles of RenderFrame::particles from `first`, with one texture (none = a soft dot).
struct ParticleBatch {
  uint32_t first = 0;
  uint32_t count = 0;
  const Texture* texture = nullptr;
  bool additive = false;
};

// A round opening in every surface whose material is `cutByHole`: inside the disc those surfaces
// are neither drawn nor cast shadows, so whatever lies below them (a well, things falling into
// it) shows through. A vertical cylinder in world space, x and z of its axis; radius 0 cuts nothing.
struct HoleCutDisc {
  float x = 0, z = 0;
  float radius = 0;
  // Below the opening's surface height `y`, whatever is drawn inside the disc darkens to black
  // over `darkenDepth` (0: no darkening), so what falls in is seen going down into the dark.
  float y = 0;
  float darkenDepth = 0;
};

enum class UiFill : uint8_t { None, Horizontal, Vertical, Radial360 };

// A rectangle of the overlay, drawn in list order after the 3D view.
struct UiQuad {
  Rect2D rect;                       // screen pixels
  const Texture* texture = nullptr;  // none = plain colour
  Rect2D uv{0, 0, 1, 1};
  Color color = Color::white();  // straight alpha; the final opacity, group alpha already multiplied in
  UiFill fill = UiFill::None;
  // Horizontal: 0 fills from the left, 1 from the right. Vertical: 0 from the bottom, 1 from the top.
  // Radial360: the sweep starts at 0 bottom, 1 right, 2 top, 3 left.
  int fillOrigin = 0;
  bool fillClockwise = true;  // radial only
  float fillAmount = 1.0f;    // 0..1
  float cornerRadius = 0;     // pixels; > 0 rounds the corners (antialiased)
  bool clipped = false;       // when set, only the part inside `clip` shows
  Rect2D clip;
};

struct RenderFrame {
  int width = 0;  // target size in pixels (the window's drawable size)
  int height = 0;
  RenderCamera camera;
  Color background = Color::Hex(0x8fd3f4);
  bool clearBackground = true;
  DirectionalLight light;
  int shadowQuality = 0;         // 0 none, 1 hard, 2 soft
  float shadowDistance = 40.0f;  // how far from the camera shadows are drawn
  float shadowStrength = 1.0f;   // 1 = a shadowed point gets ambient light only

  // Openings in the cutByHole surfaces; the first holeCutCount entries are used.
  static constexpr int kMaxHoleCuts = 2;
  HoleCutDisc holeCuts[kMaxHoleCuts];
  int holeCutCount = 0;

  std::vector<MeshDraw> meshes;
  std::vector<SpriteDraw> sprites;
  std::vector<Vector3> trailPoints;
  std::vector<TrailDraw> trails;
  std::vector<Particle> particles;
  std::vector<ParticleBatch> particleBatches;
  std::vector<UiQuad> ui;

  // Empties every list (the hole cuts too), keeping the memory for the next frame; settings stay
  // as they are.
  void Clear();
  // Adds an opening; false (and nothing added) when kMaxHoleCuts are already there.
  bool AddHoleCut(float x, float z, float radius, float y = 0, float darkenDepth = 0);
  // Copies `count` points (head first) into trailPoints and adds a trail over them.
  TrailDraw& AddTrail(const Vector3* points, size_t count, const TrailDraw& style = {});
  // Starts a particle batch at the end of `particles`; push particles, then call EndParticles().
  void BeginParticles(const Texture* texture = nullptr, bool additive = false);
  void EndParticles();
};

}  // namespace qb
