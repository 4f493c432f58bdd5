/*
 * Stores keyframes and evaluates them. Key keeps each track sorted by time, which the binary
 * searches in Key and Evaluate rely on. A player first maps its running time into the clip with
 * WrapTime, then tracks are evaluated at the result.
 */
#include "platform/anim/AnimationClip.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace qb {

AnimationTrack& AnimationTrack::Key(float time, Vector3 value) {
  auto it = std::lower_bound(keys.begin(), keys.end(), time, [](const Keyframe& k, float t) { return k.time < t; });
  // Times are compared exactly; keys a rounding error apart are both kept.
  if (it != keys.end() && it->time == time) {
    it->value = value;
  } else {
    keys.insert(it, Keyframe{time, value});
  }
  return *this;
}

Vector3 AnimationTrack::Evaluate(float time) const {
  assert(!keys.empty() && "a track needs at least one key");
  if (keys.empty()) return {};
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  // The early returns above guarantee a key on both sides. With keys at 0 and 2, time 0.5 gives f
  // = 0.25.
  auto next = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
  auto prev = next - 1;
  float span = next->time - prev->time;
  float f = span > 0 ? (time - prev->time) / span : 1.0f;
  return Vector3::Lerp(prev->value, next->value, f);
}

AnimationTrack& AnimationClip::Track(const std::string& path, TrackProperty property) {
  for (auto& t : tracks)
    if (t.path == path && t.property == property) return t;
  tracks.push_back(AnimationTrack{path, property, {}});
  return tracks.back();
}

AnimationClip& AnimationClip::Key(const std::string& path, TrackProperty property, float time, Vector3 value) {
  Track(path, property).Key(time, value);
  length = std::max(length, time);
  return *this;
}

float AnimationClip::WrapTime(double elapsed) const {
  if (length <= 0) return 0;
  if (!loop) return static_cast<float>(std::clamp(elapsed, 0.0, static_cast<double>(length)));
  // fmod keeps the sign of `elapsed`: with length 2, -0.5 stays -0.5 and becomes 1.5 below.
  double wrapped = std::fmod(elapsed, static_cast<double>(length));
  if (wrapped < 0) wrapped += length;
  // fmod can leave a hair under `length` from rounding; that instant is the start again.
  float t = static_cast<float>(wrapped);
  return t >= length ? 0.0f : t;
}

}  // namespace qb
