// The hole cut: surfaces marked cutByHole open up inside the frame's cut discs, so what lies under
// the track shows through the hole, and the opening lets light through to it as well. Checked from
// the component to the frame, through the planner, and in pixels drawn offscreen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/HoleCut.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"
#include "platform/render/internal/DrawPlanner.h"
#include "support/OffscreenGl.h"

namespace qb {
namespace {

// --- from components to the frame ---

struct HoleCutFill : ::testing::Test {
  // Members are destroyed in reverse order, so the system goes before the engine and renderer it
  // was built on; keep it declared last.
  Engine engine;
  NullRenderer renderer;
  RenderSystem system{engine, renderer};

  // The radius given here is the unscaled one; the scale goes on the object's transform, which
  // lets a test check the two are combined when the frame is filled.
  HoleCut* MakeHole(Vector3 at, float radius, Vector3 scale = Vector3::one()) {
    GameObject* go = GameObject::Create("Hole");
    go->transform()->SetPosition(at);
    go->transform()->SetLocalScale(scale);
    return go->AddComponent<HoleCut>(radius);
  }
  // Both the step and the read happen here, so component changes made before the call are in the
  // frame returned. The reference stays good across calls: a test may keep it, call Frame() again
  // and read the new values through it.
  const RenderFrame& Frame() {
    engine.Frame(0.02f);
    return system.frame();
  }
};

TEST_F(HoleCutFill, EachEnabledHoleCutsAtItsWorldXAndZEveryFrame) {
  // The height of 0.3 has no counterpart in the disc, which holds x, z and a radius only.
  HoleCut* a = MakeHole({1.5f, 0.3f, 20}, 0.85f);
  const RenderFrame& f = Frame();
  ASSERT_EQ(f.holeCutCount, 1);
  EXPECT_FLOAT_EQ(f.holeCuts[0].x, 1.5f);
  EXPECT_FLOAT_EQ(f.holeCuts[0].z, 20);
  EXPECT_FLOAT_EQ(f.holeCuts[0].radius, 0.85f);

  // It follows its object, a parent's move included.
  GameObject* parent = GameObject::Create("Rig");
  parent->transform()->SetPosition({0, 0, 5});
  // Parenting keeps the world position: with the rig at z 5 the hole gets the local place (1.5,
  // 0.3, 15). Moving the rig to (-1, 0, 7) then puts it at x = 1.5 - 1 = 0.5 and z = 15 + 7 = 22.
  a->transform()->SetParent(parent->transform());
  parent->transform()->SetPosition({-1, 0, 7});
  Frame();
  EXPECT_FLOAT_EQ(f.holeCuts[0].x, 0.5f);
  EXPECT_FLOAT_EQ(f.holeCuts[0].z, 22);

  a->SetEnabled(false);
  EXPECT_EQ(Frame().holeCutCount, 0);
  // The component is switched on again first, so that the inactive object alone accounts for the
  // missing cut in the second check.
  a->SetEnabled(true);
  a->gameObject()->SetActive(false);
  EXPECT_EQ(Frame().holeCutCount, 0);
}

TEST_F(HoleCutFill, TheRadiusScalesWithTheLargerHorizontalScaleLikeASphereTrigger) {
  struct Case {
    Vector3 scale;
    float radius;
  };
  // The factor is the larger of |x| and |z|. A y scale of 5 is ignored, so (1, 5, 1.5) gives 0.85
  // * 1.5 = 1.275, and a mirrored x of -2 counts as 2 and gives 1.7.
  for (Case c : {Case{{1, 1, 1}, 0.85f}, Case{{2, 1, 2}, 1.7f}, Case{{1, 5, 1.5f}, 1.275f}, Case{{-2, 1, 1}, 1.7f}}) {
    HoleCut* h = MakeHole({0, 0, 0}, 0.85f, c.scale);
    EXPECT_FLOAT_EQ(h->worldRadius(), c.radius);
    EXPECT_FLOAT_EQ(Frame().holeCuts[0].radius, c.radius);
    // Each case reads slot 0, so the hole just tested has to be gone from the frame before the
    // next one is made.
    Destroy(h->gameObject());
    Frame();
  }
}

TEST_F(HoleCutFill, ThereIsRoomForTwoCutsAndFurtherOnesAreLeftOut) {
  MakeHole({1, 0, 1}, 1);
  MakeHole({2, 0, 2}, 1);
  MakeHole({3, 0, 3}, 1);
  const RenderFrame& f = Frame();
  // The first two holes made keep their slots in that order, and the third, at x = 3, is dropped
  // without disturbing them.
  ASSERT_EQ(f.holeCutCount, RenderFrame::kMaxHoleCuts);
  EXPECT_FLOAT_EQ(f.holeCuts[0].x, 1);
  EXPECT_FLOAT_EQ(f.holeCuts[1].x, 2);

  RenderFrame own;
  // Equal discs are not merged: the same one added twice takes both slots, and the third call
  // reports the full array by returning false.
  EXPECT_TRUE(own.AddHoleCut(0, 0, 1));
  EXPECT_TRUE(own.AddHoleCut(0, 0, 1));
  EXPECT_FALSE(own.AddHoleCut(0, 0, 1));
  own.Clear();
  EXPECT_EQ(own.holeCutCount, 0);
}

// --- the planner keeps cut surfaces apart, in the view and in the shadow map ---

TEST(HoleCutPlan, CutSurfacesGetTheirOwnBatchesInTheViewAndTheShadowPass) {
  RenderFrame f;
  f.width = 100;
  f.height = 100;
  // Pitched down 45 degrees from height 8, the camera's centre ray drops 8 while it travels 8
  // along z, so it meets y = 0 at z = 2, right where the boxes stand. That keeps all three in
  // view.
  f.camera.position = {0, 8, -6};
  f.camera.rotation = Quaternion::Euler(45, 0, 0);
  f.shadowQuality = 2;
  auto track = Material::Create(Color::white());
  track->cutByHole = true;
  auto plain = Material::Create(Color::white());
  auto box = Mesh::Shared(PrimitiveShape::Box);
  // The draws hold raw pointers, which stay valid because track, plain and box live to the end of
  // the test. The plain draw sits between the two cut ones, so grouping cannot come from list
  // order alone.
  for (const auto& m : {track, plain, track}) {
    MeshDraw& d = f.meshes.emplace_back();
    d.mesh = box.get();
    d.material = m.get();
    d.model = Matrix4x4::TRS({0, 0, 2}, Quaternion::identity(), Vector3::one());
  }
  DrawPlanner planner;
  FramePlan plan;
  planner.Plan(f, 1024, plan);
  // No disc was added to this frame, so the flag follows from the materials drawn and not from the
  // number of cuts.
  EXPECT_TRUE(plan.holeCutDrawn);
  // Instances are summed rather than batches counted, so the check holds however many batches the
  // planner uses for the two cut boxes.
  auto instancesWith = [](const std::vector<DrawBatch>& batches, bool cut) {
    int n = 0;
    for (const DrawBatch& b : batches)
      if (((b.flags & kBatchHoleCut) != 0) == cut) n += static_cast<int>(b.instanceCount);
    return n;
  };
  EXPECT_EQ(instancesWith(plan.opaque, true), 2);
  EXPECT_EQ(instancesWith(plan.opaque, false), 1);
  EXPECT_EQ(instancesWith(plan.casters, true), 2);
  EXPECT_EQ(instancesWith(plan.casters, false), 1);

  track->cutByHole = false;
  // The same plan object is filled again, so the batches of the first call must not linger in it;
  // a leftover would break the size check below.
  planner.Plan(f, 1024, plan);
  EXPECT_FALSE(plan.holeCutDrawn);
  EXPECT_EQ(plan.opaque.size(), 1u) << "one batch again once nothing is cut";
}

// --- in pixels ---

constexpr int kWidth = 270;
constexpr int kHeight = 480;

struct Rgb {
  int r, g, b;
  // Integer weights of 3, 6 and 1 tenths: (100, 50, 20) gives 620 / 10 = 62. The division rounds
  // down, so a result of 0 means black or within a few steps of it.
  int luma() const { return (r * 3 + g * 6 + b) / 10; }
};

// Seen from straight above: a floor at y = 0 and, under it, a red box in the middle (top at
// y = -0.5) and a blue one off to the side; a post standing on the floor casts a shadow along +x.
class HoleCutPixels : public ::testing::Test {
 protected:
  static constexpr Vector3 kMiddleBox{0, -1, 0};
  static constexpr Vector3 kSideBox{1.8f, -1, -3.5f};
  static constexpr Vector3 kPost{-1.8f, 1, 3};

  // One window and renderer serve the whole suite. Either pointer can still be null afterwards,
  // and SetUp tells the two cases apart: no window skips the test, while a window without a
  // renderer fails it.
  static void SetUpTestSuite() {
    quembly::test::OpenOffscreenGl(kWidth, kHeight, qb::WindowDef{}.msaaSamples, window_, renderer_);
  }
  static void TearDownTestSuite() { quembly::test::CloseOffscreenGl(window_, renderer_); }

  void SetUp() override {
    if (!window_) GTEST_SKIP() << "no OpenGL ES 3.0 context can be created here (SDL offscreen/EGL)";
    ASSERT_NE(renderer_, nullptr) << "the GL renderer did not build its programs";
    // The frame takes the window's real drawable size because AtWorld uses the frame's width as
    // the row length of the pixels read back.
    frame_.width = window_->drawableWidth();
    frame_.height = window_->drawableHeight();
    frame_.camera.position = {0, 10, 0};
    frame_.camera.rotation = Quaternion::Euler(90, 0, 0);
    // Black is what an opening with nothing beneath it shows, which is how a test recognises one
    // by a luma of 0.
    frame_.background = Color::Hex(0x000000);
    // The light moves 0.5 along +x for each unit it falls, so the post, 2 high, throws a shadow
    // reaching 1 unit past its foot.
    frame_.light.direction = Vector3(0.5f, -1, 0).normalized();
    frame_.shadowQuality = 0;

    floor_->cutByHole = true;
    // Highlights would add white to the pixels and blur the colour tests, which need two channels
    // to stay low.
    floor_->specular = 0;
    red_->specular = 0;
    blue_->specular = 0;
    Add(Mesh::Shared(PrimitiveShape::Plane), floor_, {0, 0, 0});
    Add(Mesh::Shared(PrimitiveShape::Box), red_, kMiddleBox);
    Add(Mesh::Shared(PrimitiveShape::Box), blue_, kSideBox);
    Add(Mesh::Shared(PrimitiveShape::Box), blue_, kPost, {0.4f, 2, 0.4f});
  }

  void Add(const std::shared_ptr<Mesh>& mesh, const std::shared_ptr<Material>& material, Vector3 at,
           Vector3 scale = Vector3::one()) {
    // The draw keeps only a raw mesh pointer, so the fixture holds a share of the mesh for as long
    // as frame_ refers to it. The materials are held by the fixture's own members.
    meshes_.push_back(mesh);
    MeshDraw& d = frame_.meshes.emplace_back();
    d.mesh = mesh.get();
    d.material = material.get();
    d.model = Matrix4x4::TRS(at, Quaternion::identity(), scale);
  }

  void Draw() {
    renderer_->BeginFrame();
    renderer_->Render(frame_);
    // Read before the swap, since the back buffer's contents are not guaranteed after it. AtWorld
    // looks into this copy, so Draw() has to come first.
    pixels_ = window_->ReadPixels();
    window_->Swap();
  }

  // The pixel a world point lands on.
  Rgb AtWorld(Vector3 p) const {
    float aspect = static_cast<float>(frame_.width) / frame_.height;
    Matrix4x4 vp = frame_.camera.ProjectionMatrix(aspect) * frame_.camera.ViewMatrix();
    Vector3 ndc = vp.MultiplyPoint(p);
    // From -1..1 to pixels, with y flipped because row 0 is the top of the image. In a 270 x 480
    // frame the centre of view lands on (135, 240).
    int x = static_cast<int>((ndc.x * 0.5f + 0.5f) * frame_.width);
    int y = static_cast<int>((0.5f - ndc.y * 0.5f) * frame_.height);
    EXPECT_TRUE(x >= 0 && y >= 0 && x < frame_.width && y < frame_.height) << "off screen";
    // The expectation above records a failure but does not stop the function; clamping keeps the
    // index inside the buffer when it fails.
    x = std::clamp(x, 0, frame_.width - 1);
    y = std::clamp(y, 0, frame_.height - 1);
    const uint8_t* px = &pixels_[(static_cast<size_t>(y) * frame_.width + x) * 4];
    return {px[0], px[1], px[2]};
  }

  // The main channel must pass 100 and the others stay under 60, so an evenly mixed edge pixel
  // matches none of the three colours.
  static bool IsFloor(Rgb c) { return c.g > 100 && c.r < 60 && c.b < 60; }
  static bool IsRed(Rgb c) { return c.r > 100 && c.g < 60 && c.b < 60; }
  static bool IsBlue(Rgb c) { return c.b > 100 && c.r < 60 && c.g < 60; }

  static Window* window_;
  static GlRenderer* renderer_;
  // The test framework builds a new fixture for each test, so cuts, draws and material flags set
  // in one do not reach the next; only the window and renderer are shared.
  RenderFrame frame_;
  std::shared_ptr<Material> floor_ = Material::Create(Color(0.1f, 0.8f, 0.1f), "track");
  std::shared_ptr<Material> red_ = Material::Create(Color(0.9f, 0.1f, 0.1f), "red");
  std::shared_ptr<Material> blue_ = Material::Create(Color(0.1f, 0.1f, 0.9f), "blue");
  std::vector<std::shared_ptr<Mesh>> meshes_;
  std::vector<uint8_t> pixels_;
};

Window* HoleCutPixels::window_ = nullptr;
GlRenderer* HoleCutPixels::renderer_ = nullptr;

const Vector3 kMiddleTop{0, -0.5f, 0};
// Seen from height 10, this point is looked at through the floor at about (1.71, -3.33), its x and
// z times 10 / 10.5. That is 0.19 from a cut centred on the side box and 3.7 from one at the
// origin.
const Vector3 kSideTop{1.8f, -0.5f, -3.5f};
// The box's top edge at z = 0.5 appears at about z = 0.48 on the floor, so 0.95 is clear of the
// box yet inside a cut of radius 1.2.
const Vector3 kInsideCutBesideTheBox{0, 0, 0.95f};

TEST_F(HoleCutPixels, WhatLiesUnderTheTrackShowsOnlyThroughTheCut) {
  frame_.AddHoleCut(0, 0, 1.2f);
  Draw();
  EXPECT_TRUE(IsRed(AtWorld(kMiddleTop))) << "the box under the hole is seen";
  EXPECT_TRUE(IsFloor(AtWorld(kSideTop))) << "the floor hides the box outside the cut";
  EXPECT_EQ(AtWorld(kInsideCutBesideTheBox).luma(), 0) << "the floor is open there: the background shows";
  EXPECT_TRUE(IsFloor(AtWorld({0, 0, 1.5f}))) << "just outside the cut the floor is whole";
}

TEST_F(HoleCutPixels, OnlyCutByHoleSurfacesOpenAndOnlyWhereACutIs) {
  struct Case {
    const char* what;
    bool cutByHole, unlit;
    std::vector<HoleCutDisc> cuts;
    // Where a box is not seen the floor must be, so a pixel that is neither fails its case.
    bool middleSeen, sideSeen;
  };
  const Case cases[] = {
      {"no cut this frame", true, false, {}, false, false},
      {"a surface not marked is never cut", false, false, {{0, 0, 1.2f}}, false, false},
      {"a cut over the side box only (x and z apart)", true, false, {{1.8f, -3.5f, 1.2f}}, false, true},
      {"the cut at z, x swapped opens nothing there", true, false, {{-3.5f, 1.8f, 1.2f}}, false, false},
      {"two cuts open together", true, false, {{0, 0, 1.2f}, {1.8f, -3.5f, 1.2f}}, true, true},
      {"a cut of radius 0 opens nothing", true, false, {{0, 0, 0}}, false, false},
      {"an unlit surface is cut too", true, true, {{0, 0, 1.2f}}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    floor_->cutByHole = c.cutByHole;
    floor_->unlit = c.unlit;
    // All cases share one frame; resetting the count drops the previous case's discs and leaves
    // the meshes in place.
    frame_.holeCutCount = 0;
    for (const HoleCutDisc& d : c.cuts) frame_.AddHoleCut(d.x, d.z, d.radius);
    Draw();
    Rgb middle = AtWorld(kMiddleTop), side = AtWorld(kSideTop);
    EXPECT_EQ(IsRed(middle), c.middleSeen);
    EXPECT_EQ(IsFloor(middle), !c.middleSeen);
    EXPECT_EQ(IsBlue(side), c.sideSeen);
    EXPECT_EQ(IsFloor(side), !c.sideSeen);
  }
}

// The floor casts no shadow where it is cut, so light reaches the box in the hole at every shadow
// quality, while the post's shadow still falls on the (cut) floor.
TEST_F(HoleCutPixels, LightComesThroughTheCutAtEveryShadowQuality) {
  frame_.AddHoleCut(0, 0, 1.2f);
  // Going back toward the light from x = -1.2, the ray enters the post at x = -1.6, height 0.8,
  // and leaves at x = -2, height 1.6, below its top at 2. The open point mirrors it in z, so the
  // two look alike when nothing casts a shadow.
  const Vector3 inPostShadow{-1.2f, 0, 3};
  const Vector3 openFloor{-1.2f, 0, -3};
  int litBox = -1;
  // Quality 0 has to run first: it records the unshadowed red of the box that the other qualities
  // are compared with.
  for (int quality : {0, 1, 2}) {
    SCOPED_TRACE(quality);
    frame_.shadowQuality = quality;
    Draw();
    Rgb box = AtWorld(kMiddleTop);
    ASSERT_TRUE(IsRed(box));
    if (quality == 0) {
      litBox = box.r;
      EXPECT_NEAR(AtWorld(inPostShadow).luma(), AtWorld(openFloor).luma(), 2) << "no shadows at quality 0";
      continue;
    }
    // The ray reaching the middle of the box's top crosses the floor at x = -0.25, well inside the
    // cut's 1.2, so a floor that still cast its whole shadow would darken this pixel.
    EXPECT_NEAR(box.r, litBox, 3) << "the floor around the opening must not shadow the box";
    EXPECT_LT(AtWorld(inPostShadow).luma(), AtWorld(openFloor).luma() - 25) << "shadows still fall on the floor";
  }
}

}  // namespace
}  // namespace qb
