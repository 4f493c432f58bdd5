// The geometry built for the overlay and for sprites, trails and particles.
#include <gtest/gtest.h>

#include "platform/render/ShadowView.h"
#include "platform/render/Texture.h"
#include "platform/render/internal/EffectGeometry.h"
#include "platform/render/internal/UiGeometry.h"

namespace qb {
namespace {

// Sets the rect alone; the rest keeps its defaults, so a test changes just the property it is
// about.
UiQuad Quad(Rect2D r) {
  UiQuad q;
  q.rect = r;
  return q;
}

// Bounds of the quad's four vertices, and of their uvs.
struct Extent {
  float x0, y0, x1, y1;
};
Extent Positions(const UiGeometry& g, size_t quad) {
  // Relies on the vertex layout: four per quad, the first at the top left and the last at the
  // bottom right, so these two give the whole extent.
  const UiVertex* v = &g.vertices()[quad * 4];
  return {v[0].position[0], v[0].position[1], v[3].position[0], v[3].position[1]};
}
Extent Uvs(const UiGeometry& g, size_t quad) {
  const UiVertex* v = &g.vertices()[quad * 4];
  return {v[0].uv[0], v[0].uv[1], v[3].uv[0], v[3].uv[1]};
}

TEST(UiGeometryTest, LinearFillsCutTheRectAndItsImage) {
  struct Case {
    const char* what;
    UiFill fill;
    int origin;
    Extent rect, uv;
  };
  // A 100 x 40 rect at (10, 20), filled to a quarter.
  const Case cases[] = {
      {"from the left", UiFill::Horizontal, 0, {10, 20, 35, 60}, {0, 0, 0.25f, 1}},
      {"from the right", UiFill::Horizontal, 1, {85, 20, 110, 60}, {0.75f, 0, 1, 1}},
      {"from the bottom", UiFill::Vertical, 0, {10, 50, 110, 60}, {0, 0.75f, 1, 1}},
      {"from the top", UiFill::Vertical, 1, {10, 20, 110, 30}, {0, 0, 1, 0.25f}},
  };
  // The image is cut along with the rect, not squeezed into it. From the right, the left edge
  // moves to 10 + 0.75 * 100 = 85 and u starts at 0.75. Since y runs down, a fill from the bottom
  // starts at 20 + 0.75 * 40 = 50 with v from 0.75.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UiQuad q = Quad({10, 20, 100, 40});
    q.fill = c.fill;
    q.fillOrigin = c.origin;
    q.fillAmount = 0.25f;
    UiGeometry g;
    g.Build({q});
    ASSERT_EQ(g.vertices().size(), 4u);
    Extent p = Positions(g, 0), uv = Uvs(g, 0);
    EXPECT_FLOAT_EQ(p.x0, c.rect.x0);
    EXPECT_FLOAT_EQ(p.y0, c.rect.y0);
    EXPECT_FLOAT_EQ(p.x1, c.rect.x1);
    EXPECT_FLOAT_EQ(p.y1, c.rect.y1);
    EXPECT_FLOAT_EQ(uv.x0, c.uv.x0);
    EXPECT_FLOAT_EQ(uv.y0, c.uv.y0);
    EXPECT_FLOAT_EQ(uv.x1, c.uv.x1);
    EXPECT_FLOAT_EQ(uv.y1, c.uv.y1);
    EXPECT_EQ(g.vertices()[0].fill[0], 0.0f) << "no per-pixel fill needed";
  }
}

TEST(UiGeometryTest, RadialFillAndCornersTravelToThePixelShader) {
  UiQuad q = Quad({0, 0, 80, 40});
  q.fill = UiFill::Radial360;
  q.fillAmount = 0.5f;
  q.fillOrigin = 2;
  q.fillClockwise = false;
  q.cornerRadius = 30;  // more than half the height: held to 20
  UiGeometry g;
  g.Build({q});
  ASSERT_EQ(g.vertices().size(), 4u);
  const UiVertex& v = g.vertices()[0];
  // The fill slots hold a radial marker, the angle, the origin and the direction. Half a turn is
  // 0.5 * 2 * pi = pi, and -1 stands for anticlockwise.
  EXPECT_EQ(v.fill[0], 1.0f);
  EXPECT_FLOAT_EQ(v.fill[1], kPi);
  EXPECT_EQ(v.fill[2], 2.0f);
  EXPECT_EQ(v.fill[3], -1.0f);
  EXPECT_EQ(v.shape[2], 20.0f);
  // Local coordinates run from the centre with y up: the top-left corner is (-40, +20).
  EXPECT_EQ(v.local[0], -40.0f);
  EXPECT_EQ(v.local[1], 20.0f);
}

TEST(UiGeometryTest, NothingToShowMakesNoGeometry) {
  UiQuad empty = Quad({0, 0, 50, 50});
  empty.fill = UiFill::Radial360;
  empty.fillAmount = 0;
  UiQuad invisible = Quad({0, 0, 50, 50});
  invisible.color.a = 0;
  UiQuad flat = Quad({0, 0, 0, 50});
  // Clipping is switched on but the clip rect stays at its default, which leaves nothing of the
  // quad to show.
  UiQuad clippedAway = Quad({0, 0, 50, 50});
  clippedAway.clipped = true;
  UiGeometry g;
  g.Build({empty, invisible, flat, clippedAway});
  EXPECT_TRUE(g.vertices().empty());
  EXPECT_TRUE(g.runs().empty());
}

TEST(UiGeometryTest, RunsSplitOnTextureAndClipInListOrder) {
  auto a = Texture::Solid(1, 1, 1);
  auto b = Texture::Solid(2, 2, 2);
  // Six quads give four runs: 0 and 1 share a, 2 has b unclipped, 3 and 4 have b with the same
  // clip, and 5 is a again. At 6 indices a quad that makes 12, 6, 12 and 6. The last cannot join
  // the first run, because it must be drawn over what lies between them.
  std::vector<UiQuad> quads(6, Quad({0, 0, 10, 10}));
  quads[0].texture = a.get();
  quads[1].texture = a.get();
  quads[2].texture = b.get();
  quads[3].texture = b.get();
  quads[3].clipped = true;
  quads[3].clip = {0, 0, 5, 5};
  quads[4].texture = b.get();
  quads[4].clipped = true;
  quads[4].clip = {0, 0, 5, 5};
  quads[5].texture = a.get();
  UiGeometry g;
  g.Build(quads);
  ASSERT_EQ(g.runs().size(), 4u);
  EXPECT_EQ(g.runs()[0].indexCount, 12u);
  EXPECT_EQ(g.runs()[1].indexCount, 6u);
  EXPECT_TRUE(g.runs()[2].clipped);
  EXPECT_EQ(g.runs()[2].indexCount, 12u);
  EXPECT_EQ(g.runs()[3].texture, a.get());
}

TEST(UiGeometryTest, ColourIsPremultiplied) {
  UiQuad q = Quad({0, 0, 10, 10});
  // Each colour channel is multiplied by alpha before rounding to a byte: 1 * 0.5 * 255 = 127.5
  // becomes 128, and 0.5 * 0.5 * 255 = 63.75 becomes 64. Alpha itself is only rounded.
  q.color = Color(1, 0.5f, 0, 0.5f);
  UiGeometry g;
  g.Build({q});
  const uint8_t* c = g.vertices()[0].color;
  EXPECT_EQ(c[0], 128);
  EXPECT_EQ(c[1], 64);
  EXPECT_EQ(c[2], 0);
  EXPECT_EQ(c[3], 128);
}

class EffectGeometryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame_.camera.position = {0, 0, -10};  // looking along +z
    view_ = frame_.camera.ViewMatrix();
  }
  RenderFrame frame_;
  Matrix4x4 view_;
  EffectGeometry g_;
};

TEST_F(EffectGeometryTest, TrailIsARibbonFacingTheCameraThatNarrowsAndFades) {
  // The first point is the head and the last the tail; width and colour run from one to the other
  // along the list.
  Vector3 points[] = {{0, 0, 0}, {0, 0, -1}, {0, 0, -2}, {0, 0, -3}};
  TrailDraw style;
  style.headWidth = 1;
  style.tailWidth = 0;
  style.headColor = Color(1, 1, 1, 1);
  style.tailColor = Color(1, 1, 1, 0);
  frame_.camera.position = {0, 10, -1};  // above the trail, looking down
  frame_.camera.rotation = Quaternion::Euler(90, 0, 0);
  frame_.AddTrail(points, 4, style);
  // The camera was moved after SetUp made view_, so a fresh view matrix is passed here.
  g_.Build(frame_, frame_.camera.ViewMatrix());
  // Each of the 4 points gives a left and a right vertex, 8 in all, and each of the 3 stretches
  // between them two triangles, so 3 * 6 = 18 indices. Vertices 2i and 2i + 1 belong to point i.
  ASSERT_EQ(g_.vertices().size(), 8u);
  ASSERT_EQ(g_.indices().size(), 18u);
  ASSERT_EQ(g_.runs().size(), 1u);
  const auto& v = g_.vertices();
  // Seen from above, the ribbon spreads across x, by the head's width at the head.
  EXPECT_NEAR(std::fabs(v[0].position[0] - v[1].position[0]), 1.0f, 1e-5f);
  EXPECT_NEAR(v[0].position[1], 0, 1e-5f);
  EXPECT_NEAR(std::fabs(v[6].position[0] - v[7].position[0]), 0.0f, 1e-5f);
  EXPECT_EQ(v[0].color[3], 255);
  EXPECT_EQ(v[6].color[3], 0);
  // Points 1 and 2 lie between the ends, so this catches a fade that jumps instead of falling
  // along the trail.
  EXPECT_GT(v[2].color[3], v[4].color[3]);
}

TEST_F(EffectGeometryTest, ParticlesAreSquaresTurnedToTheCamera) {
  // Particles are pushed straight into the frame's list, between the begin and end calls that mark
  // them off as one run.
  frame_.BeginParticles();
  Particle p;
  p.position = {1, 2, 3};
  p.size = 2;
  frame_.particles.push_back(p);
  // The list already holds its own copy of p, so the first particle keeps its alpha and only the
  // second is spent.
  p.color.a = 0;  // spent: not drawn
  frame_.particles.push_back(p);
  frame_.EndParticles();
  g_.Build(frame_, view_);
  ASSERT_EQ(g_.vertices().size(), 4u);
  ASSERT_EQ(g_.runs().size(), 1u);
  EXPECT_TRUE(g_.runs()[0].particles);
  for (const EffectVertex& v : g_.vertices()) {
    EXPECT_FLOAT_EQ(v.position[2], 3) << "in the plane facing a camera that looks along +z";
    // A size of 2 is the full side, so each corner lies 1 from the centre (1, 2) in both x and y.
    EXPECT_FLOAT_EQ(std::fabs(v.position[0] - 1), 1);
    EXPECT_FLOAT_EQ(std::fabs(v.position[1] - 2), 1);
  }
}

TEST_F(EffectGeometryTest, SpritesSortByOrderThenFarthestFirst) {
  auto near = Texture::Solid(1, 1, 1), far = Texture::Solid(2, 2, 2), front = Texture::Solid(3, 3, 3);
  auto sprite = [&](const Texture* t, float z, int order) {
    SpriteDraw& s = frame_.sprites.emplace_back();
    s.model = Matrix4x4::TRS({0, 0, z}, Quaternion::identity(), Vector3::one());
    s.texture = t;
    s.sortingOrder = order;
  };
  // Added as front, near, far and expected back in reverse. With the camera at z = -10, far is 30
  // away and near 12, so far is drawn first within order 0, and order 5 comes after both.
  sprite(front.get(), 1, 5);
  sprite(near.get(), 2, 0);
  sprite(far.get(), 20, 0);
  g_.Build(frame_, view_);
  ASSERT_EQ(g_.runs().size(), 3u);
  EXPECT_EQ(g_.runs()[0].texture, far.get());
  EXPECT_EQ(g_.runs()[1].texture, near.get());
  EXPECT_EQ(g_.runs()[2].texture, front.get());
  // The top of a sprite shows the top of its image (v = 0).
  const EffectVertex& topLeft = g_.vertices()[0];
  EXPECT_FLOAT_EQ(topLeft.position[1], 0.5f);
  EXPECT_FLOAT_EQ(topLeft.uv[1], 0.0f);
}

}  // namespace
}  // namespace qb
