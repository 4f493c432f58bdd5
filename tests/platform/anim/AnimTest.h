#pragma once
// Shared pieces of the animation tests: one real Engine per test run in frames of 0.02 s,
// and a box-built character whose limbs are pivots with a box hanging below each.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Time.h"

namespace qb::animtest {

constexpr float kFrame = 0.02f;
// Frame times are summed in floats; positions and times agree to well within this.
constexpr float kTolerance = 1e-4f;

inline void ExpectNear(Vector3 expected, Vector3 actual, float tolerance = kTolerance) {
  EXPECT_NEAR(expected.x, actual.x, tolerance);
  EXPECT_NEAR(expected.y, actual.y, tolerance);
  EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// Same rotation (q and -q included).
inline void ExpectSameRotation(Quaternion expected, Quaternion actual, float tolerance = 1e-4f) {
  float dot = expected.x * actual.x + expected.y * actual.y + expected.z * actual.z + expected.w * actual.w;
  EXPECT_NEAR(1.0f, std::fabs(dot), tolerance)
      << "expected euler " << expected.eulerAngles().x << "," << expected.eulerAngles().y << ","
      << expected.eulerAngles().z << " got " << actual.eulerAngles().x << "," << actual.eulerAngles().y << ","
      << actual.eulerAngles().z;
}

class AnimTest : public ::testing::Test {
 protected:
  static EngineDef Def() {
    EngineDef def;
    def.seed = 1234;
    return def;
  }

  void Frames(int count) { engine.RunFrames(count, kFrame); }

  // "Runner" with limb pivots LegL, LegR (hips), ArmL, ArmR (shoulders) and a unit box "Box"
  // hanging half a unit below each pivot, so a limb's box shows which way it swings.
  GameObject* MakeCharacter(const std::string& name = "Runner") {
    GameObject* root = GameObject::Create(name);
    auto limb = [&](const char* limbName, Vector3 at) {
      GameObject* pivot = GameObject::Create(limbName, root->transform());
      pivot->transform()->SetLocalPosition(at);
      GameObject* box = GameObject::Create("Box", pivot->transform());
      box->transform()->SetLocalPosition({0, -0.5f, 0});
    };
    limb("LegL", {-0.2f, 1.0f, 0});
    limb("LegR", {0.2f, 1.0f, 0});
    limb("ArmL", {-0.5f, 2.0f, 0});
    limb("ArmR", {0.5f, 2.0f, 0});
    return root;
  }

  // World z of a limb's box relative to its pivot: > 0 swung forward, < 0 swung back.
  static float Reach(GameObject* character, const std::string& limb) {
    Transform* pivot = character->transform()->Find(limb);
    Transform* box = pivot->Find("Box");
    return box->position().z - pivot->position().z;
  }

  Engine engine{Def()};
};

}  // namespace qb::animtest
