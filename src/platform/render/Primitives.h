#pragma once
// Generated shapes, centred on the origin, with sizes in world units. The defaults are the sizes
// the game's content is laid out for: a unit cube, a sphere of diameter 1, a cylinder and a capsule
// of diameter 1 and height 2 standing on y, a 10 x 10 floor plane facing up, a unit quad facing -z.
#include "platform/render/MeshData.h"

namespace qb::Primitives {

MeshData Box(Vector3 size = Vector3::one());
// `segments` around the y axis, `rings` from pole to pole (each at least 3 and 2).
MeshData Sphere(float radius = 0.5f, int segments = 24, int rings = 16);
MeshData Cylinder(float radius = 0.5f, float height = 2.0f, int segments = 24);
// `height` is the whole length, caps included; a height below 2 * radius gives a sphere.
MeshData Capsule(float radius = 0.5f, float height = 2.0f, int segments = 24, int capRings = 8);
// Lies in the x-z plane facing +y, split into `subdivisions` squares along each side.
MeshData Plane(float width = 10.0f, float depth = 10.0f, int subdivisions = 10);
// Lies in the x-y plane facing -z (towards a camera that looks along +z).
MeshData Quad(float width = 1.0f, float height = 1.0f);
// A box whose edges and corners are rounded with `radius` (clamped to the smallest half size),
// each rounded edge made of `segments` strips.
MeshData RoundedBox(Vector3 size = Vector3::one(), float radius = 0.1f, int segments = 4);

}  // namespace qb::Primitives
