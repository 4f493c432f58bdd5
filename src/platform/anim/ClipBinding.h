#pragma once
// A clip tied to the object tree it animates. The track targets are looked up once, when the
// clip is bound, and held as weak references: a target destroyed later is skipped, and a path
// that matches nothing is logged once (with the object and clip names) and skipped, so a
// misnamed limb never stops the rest of the pose. A clip is not changed once it is bound.
#include <cstddef>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"

namespace qb {

class ClipBinding {
 public:
  ClipBinding() = default;
  // Binds `clip` to the tree under `root` (nullptr clip: unbound).
  ClipBinding(SharedClip clip, Transform* root);

  const SharedClip& clip() const { return clip_; }
  bool bound() const { return clip_ != nullptr; }

  // Poses every bound target at clip time `time` (already wrapped or clamped by the caller).
  void Sample(float time) const;

 private:
  struct Target {
    std::size_t track;  // index into the clip's tracks
    Ref<Transform> transform;
  };
  SharedClip clip_;
  std::vector<Target> targets_;
};

}  // namespace qb
