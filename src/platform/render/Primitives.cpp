#include "platform/render/Primitives.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace qb::Primitives {
namespace {

uint32_t AddVertex(MeshData& m, Vector3 p, Vector3 n, Vector2 uv) {
  m.positions.push_back(p);
  m.normals.push_back(n);
  m.uvs.push_back(uv);
  return static_cast<uint32_t>(m.positions.size() - 1);
}

// Adds triangle a-b-c, turned so that its front face is the side its vertex normals point to.
// Triangles with no area (at a pole) are dropped.
void AddTriangle(MeshData& m, uint32_t a, uint32_t b, uint32_t c) {
  Vector3 pa = m.positions[a], pb = m.positions[b], pc = m.positions[c];
  Vector3 face = Vector3::Cross(pb - pa, pc - pa);
  if (face.sqrMagnitude() < 1e-14f) return;
  Vector3 n = m.normals[a] + m.normals[b] + m.normals[c];
  if (Vector3::Dot(face, n) < 0) std::swap(b, c);
  m.indices.insert(m.indices.end(), {a, b, c});
}

// A grid of (columns + 1) x (rows + 1) vertices made by `vertex(i, j)` into quads.
template <typename F>
void AddGrid(MeshData& m, int columns, int rows, F vertex) {
  uint32_t base = static_cast<uint32_t>(m.positions.size());
  for (int j = 0; j <= rows; ++j)
    for (int i = 0; i <= columns; ++i) vertex(i, j);
  auto at = [&](int i, int j) { return base + static_cast<uint32_t>(j * (columns + 1) + i); };
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < columns; ++i) {
      AddTriangle(m, at(i, j), at(i + 1, j), at(i + 1, j + 1));
      AddTriangle(m, at(i, j), at(i + 1, j + 1), at(i, j + 1));
    }
}

// A flat face at `center` spanned by half-axes `u` (image right) and `v` (image up).
void AddFace(MeshData& m, Vector3 center, Vector3 u, Vector3 v, Vector3 normal) {
  AddGrid(m, 1, 1, [&](int i, int j) {
    float su = i ? 1.0f : -1.0f, sv = j ? 1.0f : -1.0f;
    AddVertex(m, center + u * su + v * sv, normal, {static_cast<float>(i), 1.0f - j});
  });
}

// Six faces of an axis-aligned box with half sizes `h`, images upright on the sides.
void AddBoxFaces(MeshData& m, Vector3 h) {
  AddFace(m, {h.x, 0, 0}, {0, 0, h.z}, {0, h.y, 0}, Vector3::right());
  AddFace(m, {-h.x, 0, 0}, {0, 0, -h.z}, {0, h.y, 0}, Vector3::left());
  AddFace(m, {0, h.y, 0}, {h.x, 0, 0}, {0, 0, h.z}, Vector3::up());
  AddFace(m, {0, -h.y, 0}, {h.x, 0, 0}, {0, 0, -h.z}, Vector3::down());
  AddFace(m, {0, 0, h.z}, {-h.x, 0, 0}, {0, h.y, 0}, Vector3::forward());
  AddFace(m, {0, 0, -h.z}, {h.x, 0, 0}, {0, h.y, 0}, Vector3::back());
}

// A ring-by-ring surface of revolution about y: `profile(t)` gives (radius, y, normal radial, normal
// y) for t from 0 (top) to 1 (bottom) at `rows` + 1 steps.
template <typename P>
void AddRevolution(MeshData& m, int segments, int rows, P profile) {
  AddGrid(m, segments, rows, [&](int i, int j) {
    float a = 2.0f * kPi * i / segments;
    float t = static_cast<float>(j) / rows;
    float r, y, nr, ny;
    profile(t, j, r, y, nr, ny);
    float c = std::cos(a), s = std::sin(a);
    AddVertex(m, {r * c, y, r * s}, Vector3(nr * c, ny, nr * s).normalized(),
              {1.0f - static_cast<float>(i) / segments, t});
  });
}

void AddDisc(MeshData& m, float radius, float y, int segments, bool up) {
  Vector3 n = up ? Vector3::up() : Vector3::down();
  uint32_t centre = AddVertex(m, {0, y, 0}, n, {0.5f, 0.5f});
  uint32_t first = static_cast<uint32_t>(m.positions.size());
  for (int i = 0; i < segments; ++i) {
    float a = 2.0f * kPi * i / segments;
    float c = std::cos(a), s = std::sin(a);
    AddVertex(m, {radius * c, y, radius * s}, n, {0.5f + 0.5f * c, 0.5f - 0.5f * s});
  }
  for (int i = 0; i < segments; ++i) AddTriangle(m, centre, first + i, first + (i + 1) % segments);
}

}  // namespace

MeshData Box(Vector3 size) {
  MeshData m;
  AddBoxFaces(m, size * 0.5f);
  return m;
}

MeshData Sphere(float radius, int segments, int rings) {
  assert(segments >= 3 && rings >= 2);
  MeshData m;
  AddRevolution(m, segments, rings, [&](float t, int, float& r, float& y, float& nr, float& ny) {
    float theta = t * kPi;
    nr = std::sin(theta);
    ny = std::cos(theta);
    r = radius * nr;
    y = radius * ny;
  });
  return m;
}

MeshData Cylinder(float radius, float height, int segments) {
  assert(segments >= 3);
  MeshData m;
  float h = height * 0.5f;
  AddRevolution(m, segments, 1, [&](float t, int, float& r, float& y, float& nr, float& ny) {
    r = radius;
    y = h - t * height;
    nr = 1;
    ny = 0;
  });
  AddDisc(m, radius, h, segments, true);
  AddDisc(m, radius, -h, segments, false);
  return m;
}

MeshData Capsule(float radius, float height, int segments, int capRings) {
  assert(segments >= 3 && capRings >= 1);
  MeshData m;
  float straight = std::max(0.0f, height * 0.5f - radius);
  // Rows 0..capRings sweep the top cap down to its equator; the next rows repeat that equator
  // lowered by the straight part and sweep the bottom cap.
  int rows = 2 * capRings + 1;
  AddRevolution(m, segments, rows, [&](float, int j, float& r, float& y, float& nr, float& ny) {
    bool top = j <= capRings;
    float theta = top ? 0.5f * kPi * j / capRings : 0.5f * kPi * (1.0f + float(j - capRings - 1) / capRings);
    nr = std::sin(theta);
    ny = std::cos(theta);
    r = radius * nr;
    y = radius * ny + (top ? straight : -straight);
  });
  return m;
}

MeshData Plane(float width, float depth, int subdivisions) {
  assert(subdivisions >= 1);
  MeshData m;
  AddGrid(m, subdivisions, subdivisions, [&](int i, int j) {
    float u = static_cast<float>(i) / subdivisions, v = static_cast<float>(j) / subdivisions;
    AddVertex(m, {(u - 0.5f) * width, 0, (v - 0.5f) * depth}, Vector3::up(), {u, 1.0f - v});
  });
  return m;
}

MeshData Quad(float width, float height) {
  MeshData m;
  AddFace(m, Vector3::zero(), {width * 0.5f, 0, 0}, {0, height * 0.5f, 0}, Vector3::back());
  return m;
}

MeshData RoundedBox(Vector3 size, float radius, int segments) {
  assert(segments >= 1);
  Vector3 h = size * 0.5f;
  float r = std::clamp(radius, 0.0f, std::min({h.x, h.y, h.z}));
  if (r <= 0) return Box(size);
  Vector3 inner = h - Vector3(r, r, r);
  // Along each axis of a face: the rounded band from -h to -inner, then from +inner to +h, spaced by
  // equal angles. Each face point is then pulled onto the rounded surface: clamped into the inner box
  // and pushed out by r along the direction from that clamped point.
  auto coords = [&](float in) {
    std::vector<float> c;
    for (int i = 0; i <= segments; ++i) c.push_back(-in - r * std::cos(0.5f * kPi * i / segments));
    for (int i = 0; i <= segments; ++i) c.push_back(in + r * std::sin(0.5f * kPi * i / segments));
    return c;
  };
  const std::vector<float> cx = coords(inner.x), cy = coords(inner.y), cz = coords(inner.z);
  MeshData m;
  auto place = [&](Vector3 p, Vector2 uv) {
    Vector3 c{std::clamp(p.x, -inner.x, inner.x), std::clamp(p.y, -inner.y, inner.y),
              std::clamp(p.z, -inner.z, inner.z)};
    Vector3 n = (p - c).normalized();
    AddVertex(m, c + n * r, n, uv);
  };
  // axis: 0 x, 1 y, 2 z; the face at sign * h on that axis, the grid over the other two axes.
  auto face = [&](int axis, float sign) {
    const std::vector<float>& a = axis == 0 ? cz : cx;
    const std::vector<float>& b = axis == 1 ? cz : cy;
    int na = static_cast<int>(a.size()) - 1, nb = static_cast<int>(b.size()) - 1;
    float ha = axis == 0 ? h.z : h.x, hb = axis == 1 ? h.z : h.y;
    AddGrid(m, na, nb, [&](int i, int j) {
      Vector3 p;
      float u = a[i], v = b[j];
      if (axis == 0)
        p = {sign * h.x, v, u};
      else if (axis == 1)
        p = {u, sign * h.y, v};
      else
        p = {u, v, sign * h.z};
      place(p, {0.5f + 0.5f * u / ha, 0.5f - 0.5f * v / hb});
    });
  };
  for (int axis = 0; axis < 3; ++axis) {
    face(axis, 1.0f);
    face(axis, -1.0f);
  }
  return m;
}

}  // namespace qb::Primitives
