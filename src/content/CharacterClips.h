#pragma once
// The runners' run, built in code, for characters made of boxes: each limb is a pivot object at
// the hip or shoulder (its box hangs below it as a child), resting with no rotation. The run
// swings the limbs about their local x axis: legs in opposition, and each arm against the leg on
// its own side; the left leg swings forward first.
#include <string>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimatorController.h"

namespace quembly::content {

struct RunClipDef {
  std::string name = "Run";
  // Paths of the limb pivots relative to the animated object.
  std::string leftLeg = "LegL";
  std::string rightLeg = "LegR";
  std::string leftArm = "ArmL";
  std::string rightArm = "ArmR";
  float stride = 0.5f;  // seconds for one full cycle (left leg forward, back, forward again)
  float legSwing = 35;  // degrees each way from rest
  float armSwing = 30;  // degrees each way from rest
};

// A looping clip of length `stride` that starts and ends at rest.
qb::SharedClip MakeRunClip(const RunClipDef& def = {});
// A looping clip named "Idle" holding the same limbs at rest (so leaving the run puts them back).
qb::SharedClip MakeIdleClip(const RunClipDef& def = {});
// States "Idle" (entry) and "Run" with the boolean parameter "run": Idle -> Run when it is true,
// Run -> Idle when it is false.
qb::SharedController MakeRunController(const RunClipDef& def = {});

}  // namespace quembly::content
