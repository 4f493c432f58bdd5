#include "content/CharacterClips.h"

#include <cmath>
#include <memory>

#include "platform/engine/Math.h"

namespace quembly::content {

using qb::AnimationClip;
using qb::AnimatorController;
using qb::SharedClip;
using qb::SharedController;
using qb::TrackProperty;

namespace {

// Keys per cycle: sampled from a sine so the limbs slow at the ends of their swing, which a
// straight there-and-back between two keys does not.
constexpr int kKeysPerStride = 8;

void Swing(AnimationClip& clip, const std::string& limb, float stride, float amplitude) {
  for (int i = 0; i <= kKeysPerStride; ++i) {
    float phase = static_cast<float>(i) / kKeysPerStride;
    // The last key repeats the first exactly, so the loop closes without a jump.
    float angle = i == kKeysPerStride ? 0.0f : amplitude * std::sin(2.0f * qb::kPi * phase);
    clip.Key(limb, TrackProperty::Rotation, stride * phase, {angle, 0, 0});
  }
}

}  // namespace

SharedClip MakeRunClip(const RunClipDef& def) {
  auto clip = std::make_shared<AnimationClip>(def.name, true);
  // A negative angle about x swings a limb hanging below its pivot forward (+z).
  Swing(*clip, def.leftLeg, def.stride, -def.legSwing);
  Swing(*clip, def.rightLeg, def.stride, def.legSwing);
  Swing(*clip, def.leftArm, def.stride, def.armSwing);
  Swing(*clip, def.rightArm, def.stride, -def.armSwing);
  clip->length = def.stride;
  return clip;
}

SharedClip MakeIdleClip(const RunClipDef& def) {
  auto clip = std::make_shared<AnimationClip>("Idle", true);
  for (const std::string* limb : {&def.leftLeg, &def.rightLeg, &def.leftArm, &def.rightArm})
    clip->Key(*limb, TrackProperty::Rotation, 0, {0, 0, 0});
  clip->length = def.stride;
  return clip;
}

SharedController MakeRunController(const RunClipDef& def) {
  auto c = std::make_shared<AnimatorController>();
  c->AddBool("run", false)
      .AddState("Idle", MakeIdleClip(def))
      .AddState("Run", MakeRunClip(def))
      .AddTransition("Idle", "Run", "run", true)
      .AddTransition("Run", "Idle", "run", false);
  return c;
}

}  // namespace quembly::content
