// Culling and batching, checked on the CPU through the planner and the null renderer.
#include <gtest/gtest.h>

#include "platform/render/Frustum.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/internal/DrawPlanner.h"

namespace qb {
namespace {

// The aspect is 1, so the view reaches equally far sideways and upwards. The large sphere behind
// the camera has its centre 1.5 from the near plane at 0.5, and its radius of 1.6 just crosses it.
// The one beyond the far clip comes no nearer than 115, outside the limit of 100.
TEST(FrustumTest, KeepsSpheresThatReachIntoTheViewAndDropsTheRest) {
  RenderCamera cam;  // at the origin looking along +z
  cam.nearClip = 0.5f;
  cam.farClip = 100;
  Matrix4x4 vp = cam.ProjectionMatrix(1.0f) * cam.ViewMatrix();
  Frustum f = Frustum::FromViewProjection(vp);
  struct Case {
    const char* what;
    Vector3 center;
    float radius;
    bool inside;
  };
  const Case cases[] = {
      {"ahead", {0, 0, 10}, 0.5f, true},
      {"behind", {0, 0, -10}, 0.5f, false},
      {"behind but large enough to reach the near plane", {0, 0, -1}, 1.6f, true},
      {"far to the right", {30, 0, 10}, 1, false},
      {"straddling the right edge", {6.2f, 0, 10}, 1, true},  // tan(30) * 10 = 5.77
      {"beyond the far clip", {0, 0, 120}, 5, false},
      {"overhead", {0, 20, 5}, 1, false},
  };
  for (const Case& c : cases) EXPECT_EQ(f.IntersectsSphere(c.center, c.radius), c.inside) << c.what;
}

TEST(FrustumTest, BoundingSphereFollowsTranslationAndLargestScale) {
  Vector3 c;
  float r;
  // The centre (0, 1, 0) is scaled to (0, 3, 0), left alone by a turn about y, and moved by (1, 2,
  // 3) to (1, 5, 3). The radius takes the largest scale, 0.5 * 3 = 1.5, so the sphere still
  // encloses a mesh stretched unevenly.
  TransformBoundingSphere(Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(0, 45, 0), {1, 3, 2}), {0, 1, 0}, 0.5f, c, r);
  EXPECT_NEAR(c.x, 1, 1e-5f);
  EXPECT_NEAR(c.y, 5, 1e-5f);
  EXPECT_NEAR(c.z, 3, 1e-5f);
  EXPECT_NEAR(r, 1.5f, 1e-5f);
}

// Plans a frame seen from a camera above and behind the origin, tilted 30 degrees down. Draws
// placed a few units ahead of the origin are in view, and those far back along -z are culled.
class PlannerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame_.width = 540;
    frame_.height = 960;
    frame_.camera.position = {0, 5, -6};
    frame_.camera.rotation = Quaternion::Euler(30, 0, 0);
  }
  // The draw keeps raw pointers, so the mesh and material must outlive the planning. Use the
  // returned reference before the next Add, which may move the draws in memory.
  MeshDraw& Add(const std::shared_ptr<Mesh>& mesh, const std::shared_ptr<Material>& mat, Vector3 at) {
    MeshDraw& d = frame_.meshes.emplace_back();
    d.mesh = mesh.get();
    d.material = mat.get();
    d.model = Matrix4x4::TRS(at, Quaternion::identity(), Vector3::one());
    return d;
  }
  const std::shared_ptr<Mesh>& box_ = Mesh::Shared(PrimitiveShape::Box);
  const std::shared_ptr<Mesh>& ball_ = Mesh::Shared(PrimitiveShape::Sphere);
  RenderFrame frame_;
  DrawPlanner planner_;
  FramePlan plan_;
};

TEST_F(PlannerTest, DrawsSharingMeshAndTextureMergeWhateverTheirColours) {
  auto red = Material::Create(Color(1, 0, 0));
  auto blue = Material::Create(Color(0, 0, 1));
  // Ten columns by twenty rows, x from -1.5 to 1.2 and z from 2 to 11.5, all inside the view.
  // Colours alternate, so batches split by material would give more than the two expected.
  for (int i = 0; i < 200; ++i) Add(box_, i % 2 ? red : blue, {(i % 10 - 5) * 0.3f, 0, 2 + (i / 10) * 0.5f});
  for (int i = 0; i < 5; ++i) Add(ball_, red, {(i - 2) * 0.5f, 1, 3});
  planner_.Plan(frame_, 1024, plan_);
  ASSERT_EQ(plan_.opaque.size(), 2u);
  EXPECT_EQ(plan_.culled, 0);
  int boxes = 0;
  for (const DrawBatch& b : plan_.opaque) {
    if (b.mesh == box_.get()) boxes = static_cast<int>(b.instanceCount);
    // A batch is a range in the plan's one instance array, so indices start at firstInstance and
    // not at zero.
    for (uint32_t i = b.firstInstance; i < b.firstInstance + b.instanceCount; ++i) {
      const float* c = plan_.instances[i].color;
      EXPECT_TRUE((c[0] == 1 && c[2] == 0) || (c[0] == 0 && c[2] == 1)) << "each instance keeps its colour";
    }
  }
  EXPECT_EQ(boxes, 200);
}

TEST_F(PlannerTest, RenderStateAndTextureSplitBatches) {
  auto plain = Material::Create();
  auto glow = Material::Create();
  glow->unlit = true;
  auto twoSided = Material::Create();
  twoSided->doubleSided = true;
  auto textured = Material::Create();
  textured->texture = Texture::Solid(9, 9, 9);
  // The second plain and glow come after other materials, so merging only neighbours would give
  // six batches. Grouping gives four, of 2, 2, 1 and 1 instances.
  for (const auto& m : {plain, glow, twoSided, textured, plain, glow}) Add(box_, m, {0, 0, 2});
  planner_.Plan(frame_, 1024, plan_);
  ASSERT_EQ(plan_.opaque.size(), 4u);
  uint32_t total = 0;
  for (const DrawBatch& b : plan_.opaque) total += b.instanceCount;
  EXPECT_EQ(total, 6u);
}

TEST_F(PlannerTest, ColourIsReadFromTheMaterialAtPlanTimeTimesTheTint) {
  auto mat = Material::Create(Color(1, 1, 1));
  Add(box_, mat, {0, 0, 2}).tint = Color(0.5f, 1, 1, 1);
  // Changed after the draw was added, yet the plan must show it: red is 0.2 * 0.5 = 0.1, while the
  // other channels have a tint of 1.
  mat->color = Color(0.2f, 0.4f, 0.6f, 1);
  planner_.Plan(frame_, 1024, plan_);
  ASSERT_EQ(plan_.instances.size(), 1u);
  EXPECT_FLOAT_EQ(plan_.instances[0].color[0], 0.1f);
  EXPECT_FLOAT_EQ(plan_.instances[0].color[1], 0.4f);
  EXPECT_FLOAT_EQ(plan_.instances[0].color[2], 0.6f);
}

TEST_F(PlannerTest, TransparentDrawsComeFarthestFirstAndCastNoShadow) {
  auto glass = Material::Create(Color(1, 1, 1, 0.5f));
  glass->transparent = true;
  auto other = Material::Create(Color(1, 1, 1, 0.5f));
  other->transparent = true;
  other->texture = Texture::Solid(1, 2, 3);
  Add(box_, glass, {0, 0, 2});
  Add(box_, other, {0, 0, 8});
  // Shares its material with the box at z 2, but the other box lies between them. Merging the two
  // would break the back-to-front order that blending needs, so three batches are expected.
  Add(box_, glass, {0, 0, 14});
  frame_.shadowQuality = 2;
  planner_.Plan(frame_, 1024, plan_);
  ASSERT_EQ(plan_.transparent.size(), 3u);
  float last = 1e9f;
  for (const DrawBatch& b : plan_.transparent) {
    // Element 14 of the column-major matrix is the z translation, which here gives the order of
    // distance from the camera.
    float z = plan_.instances[b.firstInstance].model[14];
    EXPECT_LT(z, last);
    last = z;
  }
  EXPECT_TRUE(plan_.opaque.empty());
  EXPECT_EQ(plan_.casterInstances, 0);
}

TEST_F(PlannerTest, ShadowCastersFollowTheDrawFlagsAndTheQuality) {
  auto mat = Material::Create();
  Add(box_, mat, {0, 0.5f, 2});
  Add(box_, mat, {1, 0.5f, 3}).castShadows = false;
  Add(box_, mat, {0, 0.5f, -30});  // behind the camera, and the light goes forward: its shadow falls behind too
  struct Case {
    int quality;
    int casters;
  };
  // With shadows on, only the first box counts: the second has its flag off and the third throws
  // its shadow outside the view. Quality 0 turns shadows off and leaves no casters.
  for (Case c : {Case{0, 0}, Case{1, 1}, Case{2, 1}}) {
    frame_.shadowQuality = c.quality;
    planner_.Plan(frame_, 1024, plan_);
    EXPECT_EQ(plan_.shadows, c.quality > 0);
    EXPECT_EQ(plan_.casterInstances, c.casters) << "quality " << c.quality;
  }
  frame_.shadowQuality = 2;
  frame_.meshes[2].model = Matrix4x4::TRS({0, 12, 2}, Quaternion::identity(), Vector3::one());  // high above the view
  planner_.Plan(frame_, 1024, plan_);
  EXPECT_EQ(plan_.casterInstances, 2) << "a caster above the view still throws its shadow in";
  // Still two: the raised box is outside the view itself, and casting a shadow does not make it
  // visible. The box that casts none is drawn as usual.
  EXPECT_EQ(plan_.visible, 2);
}

TEST_F(PlannerTest, ReceiveShadowsTravelsPerInstance) {
  auto mat = Material::Create();
  Add(box_, mat, {0, 0, 2});
  Add(box_, mat, {1, 0, 2}).receiveShadows = false;
  planner_.Plan(frame_, 1024, plan_);
  ASSERT_EQ(plan_.opaque.size(), 1u);
  float received = 0;
  for (const InstanceData& i : plan_.instances) received += i.params[1];
  // The flag travels as 1 or 0 in params[1], so a sum of 1 means one of the two receives shadows,
  // whatever their order in the batch.
  EXPECT_EQ(received, 1.0f);
}

TEST_F(PlannerTest, NullRendererReportsTheSameCullingAndDrawsNothing) {
  auto mat = Material::Create();
  // Seven boxes from z -20 to -26 lie behind the camera at z -6, and three stand in front of it.
  // That gives the 10 draws, 7 culled and 3 instances below.
  for (int i = 0; i < 7; ++i) Add(box_, mat, {0, 0, -20.0f - i});
  for (int i = 0; i < 3; ++i) Add(box_, mat, {static_cast<float>(i), 0, 4});
  frame_.ui.emplace_back();
  NullRenderer r;
  EXPECT_TRUE(r.IsNull());
  r.BeginFrame();
  r.Render(frame_);
  EXPECT_EQ(r.Stats().meshDraws, 10);
  EXPECT_EQ(r.Stats().culled, 7);
  EXPECT_EQ(r.Stats().instances, 3);
  EXPECT_EQ(r.Stats().uiQuads, 1);
  EXPECT_EQ(r.Stats().drawCalls, 0);
  r.BeginFrame();
  EXPECT_EQ(r.Stats().culled, 0) << "a new frame starts from zero";
  // Still 1 after the second BeginFrame, because only one frame was rendered.
  EXPECT_EQ(r.framesRendered(), 1);
}

TEST_F(PlannerTest, SteadyFramesReuseTheirMemory) {
  auto mat = Material::Create();
  for (int i = 0; i < 100; ++i) Add(box_, mat, {(i % 10) * 1.0f, 0, (i / 10) * 1.0f});
  frame_.shadowQuality = 2;
  planner_.Plan(frame_, 1024, plan_);
  // Taken after the first Plan, which may allocate. The same address and capacity after three more
  // show that the array is refilled in place.
  const InstanceData* before = plan_.instances.data();
  size_t capacity = plan_.instances.capacity();
  for (int k = 0; k < 3; ++k) planner_.Plan(frame_, 1024, plan_);
  EXPECT_EQ(plan_.instances.data(), before);
  EXPECT_EQ(plan_.instances.capacity(), capacity);
  frame_.Clear();
  EXPECT_TRUE(frame_.meshes.empty());
  EXPECT_GE(frame_.meshes.capacity(), 100u);
}

}  // namespace
}  // namespace qb
