#pragma once
// Keyframed motion of an object tree: each track drives the LOCAL position, rotation (Euler
// degrees) or scale of one object found by a path relative to the animated object
// ("LegL", "Body/ArmR"; an empty path is the animated object itself). Clips are shared data:
// build one, hand the same shared_ptr to every player that uses it.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Math.h"

namespace qb {

enum class TrackProperty { Position, Rotation, Scale };

struct Keyframe {
  float time = 0;  // seconds from the start of the clip
  Vector3 value;   // rotation tracks: Euler degrees
};

struct AnimationTrack {
  std::string path;
  TrackProperty property = TrackProperty::Position;
  std::vector<Keyframe> keys;  // kept sorted by time

  // Adds a key, keeping the keys in time order; a key at the same time as an existing one
  // replaces it. Returns *this so keys chain.
  AnimationTrack& Key(float time, Vector3 value);

  // Value at `time`, linear between neighbouring keys, held flat before the first key and
  // after the last. Rotations interpolate their Euler angles component-wise, so a swing from
  // -40 to 40 degrees passes through 0 and a key of 350 after 10 turns the long way, as written.
  // A track without keys asserts.
  Vector3 Evaluate(float time) const;
};

struct AnimationClip {
  std::string name;
  float length = 0;   // seconds; grows to the time of the latest key added through Track().Key()
  bool loop = false;  // looping clips wrap their time, others hold the last pose
  std::vector<AnimationTrack> tracks;

  AnimationClip() = default;
  AnimationClip(std::string clipName, bool looping) : name(std::move(clipName)), loop(looping) {}

  // The track for (path, property), made on first use; the reference lasts until the next
  // track is added. Keys added through it do not update `length`: use Key() below for that,
  // or set `length` yourself.
  AnimationTrack& Track(const std::string& path, TrackProperty property);
  // Adds a key to the (path, property) track and stretches `length` to cover it.
  AnimationClip& Key(const std::string& path, TrackProperty property, float time, Vector3 value);

  // The clip time for `elapsed` seconds of playback: wrapped into [0, length) when looping
  // (negative time wraps backwards), clamped to [0, length] otherwise.
  float WrapTime(double elapsed) const;
};

using SharedClip = std::shared_ptr<const AnimationClip>;

}  // namespace qb
