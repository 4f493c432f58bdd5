/*
 * Checks the generated meshes against what drawing them relies on: matching arrays, valid indices,
 * unit normals, outward winding and, for solids, a surface without gaps. A table pairs each
 * shape's builder with the bounds it should have, and one test puts every entry through the same
 * geometric checks. Further tests cover what is particular to some shapes: the facing of the flat
 * ones, the corners of the rounded box, the sharing of meshes and the joining of two meshes into
 * one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "platform/render/Mesh.h"
#include "platform/render/Primitives.h"

namespace qb {
namespace {

struct ShapeCase {
  std::string name;
  std::function<MeshData()> make;
  Vector3 extents;  // expected half sizes of the bounds
  bool closed;      // a solid: every edge between two triangles
};

// Some entries sit at a limit. A capsule of radius 0.5 and height 0.4 is shorter than its own
// caps, so it comes out as a sphere 1 across, and a rounding radius of 3 on a unit box must not
// push the bounds past 0.5.
std::vector<ShapeCase> Shapes() {
  return {
      {"box", [] { return Primitives::Box(); }, {0.5f, 0.5f, 0.5f}, true},
      {"long box",
       [] {
         return Primitives::Box({2, 1, 4});
       },
       {1, 0.5f, 2},
       true},
      {"sphere", [] { return Primitives::Sphere(); }, {0.5f, 0.5f, 0.5f}, true},
      {"cylinder", [] { return Primitives::Cylinder(); }, {0.5f, 1, 0.5f}, true},
      {"capsule", [] { return Primitives::Capsule(); }, {0.5f, 1, 0.5f}, true},
      {"short capsule is a sphere", [] { return Primitives::Capsule(0.5f, 0.4f); }, {0.5f, 0.5f, 0.5f}, true},
      {"plane", [] { return Primitives::Plane(); }, {5, 0, 5}, false},
      {"quad", [] { return Primitives::Quad(); }, {0.5f, 0.5f, 0}, false},
      {"rounded box",
       [] {
         return Primitives::RoundedBox({1, 2, 1}, 0.2f);
       },
       {0.5f, 1, 0.5f},
       true},
      {"rounded box, radius too big",
       [] {
         return Primitives::RoundedBox({1, 1, 1}, 3.0f);
       },
       {0.5f, 0.5f, 0.5f},
       true},
  };
}

// Positions rounded, so vertices that repeat at a seam count as one point.
std::tuple<int, int, int> Key(Vector3 p) {
  // Steps of 1/10000: 0.5 becomes 5000, and 0.500001 does too. Vertices that differ only in normal
  // or uv therefore get the same key.
  return {static_cast<int>(std::lround(p.x * 1e4)), static_cast<int>(std::lround(p.y * 1e4)),
          static_cast<int>(std::lround(p.z * 1e4))};
}

TEST(PrimitivesTest, EveryShapeIsWellFormedAndFacesOutward) {
  for (const ShapeCase& c : Shapes()) {
    SCOPED_TRACE(c.name);
    MeshData m = c.make();
    ASSERT_GT(m.triangleCount(), 0u);
    ASSERT_EQ(m.normals.size(), m.positions.size());
    ASSERT_EQ(m.uvs.size(), m.positions.size());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    // Asserted before the loops below use these indices to reach into positions and normals.
    for (uint32_t i : m.indices) ASSERT_LT(i, m.vertexCount());
    for (const Vector3& n : m.normals) EXPECT_NEAR(n.magnitude(), 1.0f, 1e-4f);
    for (const Vector2& uv : m.uvs) {
      EXPECT_TRUE(uv.x >= -1e-5f && uv.x <= 1 + 1e-5f && uv.y >= -1e-5f && uv.y <= 1 + 1e-5f);
    }

    MeshBounds b = m.ComputeBounds();
    EXPECT_NEAR(b.center.magnitude(), 0, 1e-4f);
    EXPECT_NEAR(b.extents.x, c.extents.x, 1e-4f);
    EXPECT_NEAR(b.extents.y, c.extents.y, 1e-4f);
    EXPECT_NEAR(b.extents.z, c.extents.z, 1e-4f);

    // The renderer culls back faces: each triangle must wind toward its normals, and (for solids)
    // its normals point away from the centre.
    for (size_t t = 0; t < m.indices.size(); t += 3) {
      Vector3 a = m.positions[m.indices[t]], p1 = m.positions[m.indices[t + 1]], p2 = m.positions[m.indices[t + 2]];
      // The cross product follows the winding, so swapping two corners flips its sign. The three
      // normals are summed, since on curved shapes each one leans a little away from the face.
      Vector3 face = Vector3::Cross(p1 - a, p2 - a);
      Vector3 n = m.normals[m.indices[t]] + m.normals[m.indices[t + 1]] + m.normals[m.indices[t + 2]];
      ASSERT_GT(Vector3::Dot(face, n), 0) << "triangle " << t / 3;
      if (c.closed) {
        // The mean of the corners serves as the outward direction, which works because these
        // solids are convex and centred on the origin.
        ASSERT_GT(Vector3::Dot(face, (a + p1 + p2) * (1.0f / 3)), 0) << "triangle " << t / 3;
      }
    }

    // Flat shapes are left out: their border edges belong to one triangle and have no partner
    // running the other way.
    if (c.closed) {
      // Watertight: every edge (by position) is used once in each direction.
      std::map<std::pair<std::tuple<int, int, int>, std::tuple<int, int, int>>, int> edges;
      for (size_t t = 0; t < m.indices.size(); t += 3)
        for (int k = 0; k < 3; ++k) {
          auto from = Key(m.positions[m.indices[t + k]]), to = Key(m.positions[m.indices[t + (k + 1) % 3]]);
          // An edge whose ends share a position, as where a triangle collapses to a line, has no
          // direction and is not counted.
          if (from != to) ++edges[{from, to}];
        }
      for (const auto& [edge, count] : edges) {
        auto reverse = edges.find({edge.second, edge.first});
        ASSERT_TRUE(reverse != edges.end()) << "an open edge";
        EXPECT_EQ(reverse->second, count);
      }
    }
  }
}

TEST(PrimitivesTest, FlatShapesFaceTheWayTheGameLaysThemOut) {
  for (const Vector3& n : Primitives::Plane().normals) EXPECT_EQ(n, Vector3::up());
  for (const Vector3& n : Primitives::Quad().normals) EXPECT_EQ(n, Vector3::back());
}

TEST(PrimitivesTest, RoundedBoxStaysInsideItsBoxAndRoundsItsCorners) {
  MeshData m = Primitives::RoundedBox({1, 1, 1}, 0.25f, 4);
  // The farthest vertex from the centre lies on a rounded corner; for this box it should be about
  // 0.433 + 0.25 = 0.683 out.
  float cornerMax = 0;
  for (const Vector3& p : m.positions) {
    EXPECT_LE(std::fabs(p.x), 0.5f + 1e-5f);
    EXPECT_LE(std::fabs(p.y), 0.5f + 1e-5f);
    EXPECT_LE(std::fabs(p.z), 0.5f + 1e-5f);
    cornerMax = std::max(cornerMax, p.magnitude());
  }
  // A sharp cube's corner is sqrt(3)/2 = 0.866 from the centre; rounding pulls it in to
  // inner corner + radius = 0.25 * sqrt(3) + 0.25.
  EXPECT_NEAR(cornerMax, 0.25f * std::sqrt(3.0f) + 0.25f, 1e-3f);
}

TEST(PrimitivesTest, SharedMeshesAreMadeOnceAndCarryTheirBounds) {
  const auto& a = Mesh::Shared(PrimitiveShape::Box);
  const auto& b = Mesh::Shared(PrimitiveShape::Box);
  EXPECT_EQ(a.get(), b.get());
  EXPECT_NE(Mesh::Shared(PrimitiveShape::Sphere).get(), a.get());
  // The bounding radius reaches from the centre to a corner of the unit box, half its diagonal.
  EXPECT_NEAR(a->bounds().radius, std::sqrt(3.0f) * 0.5f, 1e-4f);
  EXPECT_EQ(a->triangleCount(), 12u);
}

TEST(PrimitivesTest, AppendShiftsIndicesPastTheVerticesAlreadyThere) {
  MeshData m = Primitives::Quad();
  MeshData q = Primitives::Quad();
  m.Append(q);
  ASSERT_EQ(m.vertexCount(), 8u);
  ASSERT_EQ(m.indices.size(), 12u);
  // The second quad's indices start at position 6 and are raised by the 4 vertices already
  // present, so its index 0 becomes 4.
  for (size_t i = 6; i < 12; ++i) EXPECT_EQ(m.indices[i], q.indices[i - 6] + 4);
}

}  // namespace
}  // namespace qb
