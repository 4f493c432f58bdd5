/*
 * Looks up the targets of a clip's tracks at construction, so that Sample only evaluates keys and
 * writes local position, rotation or scale.
 */
#include "platform/anim/ClipBinding.h"

#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"

namespace qb {

ClipBinding::ClipBinding(SharedClip clip, Transform* root) : clip_(std::move(clip)) {
  if (!clip_ || !root) return;
  targets_.reserve(clip_->tracks.size());
  for (std::size_t i = 0; i < clip_->tracks.size(); ++i) {
    const AnimationTrack& track = clip_->tracks[i];
    // A track without keys has no value to give, so it must not drive its target.
    if (track.keys.empty()) continue;
    Transform* target = track.path.empty() ? root : root->Find(track.path);
    if (!target) {
      Log::Errorf("animation clip '{}' on '{}': no child at '{}', track skipped", clip_->name, root->gameObject()->name,
                  track.path);
      continue;
    }
    // The track index is kept because skipped tracks leave targets_ shorter than tracks: if track
    // 1 of three is empty, the entries hold 0 and 2.
    targets_.push_back({i, Ref<Transform>(target)});
  }
}

void ClipBinding::Sample(float time) const {
  for (const Target& t : targets_) {
    Transform* transform = t.transform.get();
    if (!transform) continue;
    const AnimationTrack& track = clip_->tracks[t.track];
    Vector3 v = track.Evaluate(time);
    switch (track.property) {
      case TrackProperty::Position:
        transform->SetLocalPosition(v);
        break;
      case TrackProperty::Rotation:
        transform->SetLocalEulerAngles(v);
        break;
      case TrackProperty::Scale:
        transform->SetLocalScale(v);
        break;
    }
  }
}

}  // namespace qb
