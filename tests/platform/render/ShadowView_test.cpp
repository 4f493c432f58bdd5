#include <gtest/gtest.h>

#include "platform/render/ShadowView.h"

namespace qb {
namespace {

RenderCamera GameCamera() {
  RenderCamera cam;
  cam.position = {0, 6, -8};
  cam.rotation = Quaternion::Euler(32, 0, 0);
  cam.fieldOfView = 60;
  cam.nearClip = 0.3f;
  cam.farClip = 200;
  return cam;
}

const Vector3 kLight{-0.32f, -0.77f, 0.56f};

TEST(ShadowViewTest, HoldsThePartOfTheViewThatShowsShadows) {
  RenderCamera cam = GameCamera();
  ShadowView s = FitShadowView(cam, 0.5625f, kLight, 30, 2048);
  // Points on the floor seen by the camera within the shadow distance land inside the light's clip box.
  for (Vector3 p : {Vector3{0, 0, 2}, Vector3{-3, 0, 10}, Vector3{4, 0, 15}, Vector3{0, 0, 18}}) {
    Vector3 clip = s.viewProjection.MultiplyPoint(p);
    EXPECT_LE(std::fabs(clip.x), 1.0f) << p.x << "," << p.z;
    EXPECT_LE(std::fabs(clip.y), 1.0f) << p.x << "," << p.z;
    EXPECT_LE(std::fabs(clip.z), 1.0f) << p.x << "," << p.z;
  }
  // Far past the shadow distance is outside.
  Vector3 far = s.viewProjection.MultiplyPoint({0, 0, 120});
  EXPECT_TRUE(std::fabs(far.x) > 1 || std::fabs(far.y) > 1 || std::fabs(far.z) > 1);
  EXPECT_GT(s.texelSize, 0);
}

TEST(ShadowViewTest, CastersAboveTheViewCountButNotOnesBeyondIt) {
  ShadowView s = FitShadowView(GameCamera(), 0.5625f, kLight, 30, 2048);
  EXPECT_TRUE(s.MayCast({0, 0.5f, 5}, 0.5f));
  // Up the light's ray from a point in view: outside the camera's view, its shadow falls into it.
  Vector3 up = Vector3{0, 0, 5} - kLight.normalized() * 25;
  EXPECT_TRUE(s.MayCast(up, 0.5f));
  EXPECT_FALSE(s.MayCast({200, 0, 5}, 1));
  Vector3 below = Vector3{0, 0, 5} + kLight.normalized() * 80;
  EXPECT_FALSE(s.MayCast(below, 1)) << "below the floor, past the box";
}

TEST(ShadowViewTest, AMovingCameraKeepsTheBoxSizeAndTexelGrid) {
  RenderCamera cam = GameCamera();
  ShadowView a = FitShadowView(cam, 0.5625f, kLight, 30, 1024);
  for (float dz : {0.013f, 0.37f, 5.1f}) {
    RenderCamera moved = cam;
    moved.position.z += dz;
    ShadowView b = FitShadowView(moved, 0.5625f, kLight, 30, 1024);
    EXPECT_FLOAT_EQ(b.boundsMax.x - b.boundsMin.x, a.boundsMax.x - a.boundsMin.x);
    EXPECT_FLOAT_EQ(b.boundsMax.y - b.boundsMin.y, a.boundsMax.y - a.boundsMin.y);
    // The box's corner moves by whole texels, so texels stay put in the world.
    float texelX = (a.boundsMax.x - a.boundsMin.x) / 1024;
    float steps = (b.boundsMin.x - a.boundsMin.x) / texelX;
    EXPECT_NEAR(steps, std::round(steps), 1e-2f) << dz;
  }
}

TEST(ShadowViewTest, ViewFromForwardPutsWorldXOnTheRightOfTheScreen) {
  Matrix4x4 v = ViewFromForward({0, 0, 0}, Vector3::forward(), Vector3::up());
  Vector3 right = v.MultiplyPoint3x4({1, 0, 5});
  EXPECT_GT(right.x, 0);
  EXPECT_LT(right.z, 0) << "ahead is -z in view space";
  // Looking straight down still gives a usable view.
  Matrix4x4 down = ViewFromForward({0, 10, 0}, Vector3::down(), Vector3::up());
  Vector3 below = down.MultiplyPoint3x4({0, 0, 0});
  EXPECT_NEAR(below.z, -10, 1e-4f);
}

}  // namespace
}  // namespace qb
