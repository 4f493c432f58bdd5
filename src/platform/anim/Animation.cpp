/*
 * Keeps named clips and plays one of them at a time. Play selects an entry, rewinds the clock and
 * poses the object at once; Update then advances the clock, settles whether the clip has ended,
 * and samples. The current clip is held as an index into clips_, so it stays valid when AddClip
 * makes the vector grow.
 */
#include "platform/anim/Animation.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"

namespace qb {
namespace {
// In seconds: a clip of length 1 counts as ended at 0.999995.
constexpr double kEndTolerance = 1e-5;
}  // namespace

Animation::Animation(SharedClip defaultClip, bool autoPlay)
    : clip(std::move(defaultClip)), playAutomatically(autoPlay) {
  if (clip) AddClip(clip);
}

void Animation::AddClip(SharedClip newClip) {
  if (!newClip) return;
  std::string name = newClip->name;
  AddClip(std::move(newClip), std::move(name));
}

void Animation::AddClip(SharedClip newClip, std::string name) {
  if (!newClip) return;
  if (Entry* e = Find(name)) {
    e->clip = std::move(newClip);
    // The old binding was made for the replaced clip; clearing it makes the next Sample bind the
    // new one.
    e->binding = {};
    return;
  }
  clips_.push_back({std::move(name), std::move(newClip), {}});
}

Animation::Entry* Animation::Find(std::string_view name) {
  for (auto& e : clips_)
    if (e.name == name) return &e;
  return nullptr;
}

const Animation::Entry* Animation::Find(std::string_view name) const {
  for (auto& e : clips_)
    if (e.name == name) return &e;
  return nullptr;
}

SharedClip Animation::GetClip(std::string_view name) const {
  const Entry* e = Find(name);
  return e ? e->clip : nullptr;
}

bool Animation::Play(std::string_view name) {
  Entry* e = Find(name);
  if (!e) {
    if (std::find(reportedMissing_.begin(), reportedMissing_.end(), name) == reportedMissing_.end()) {
      reportedMissing_.emplace_back(name);
      Log::Errorf("Animation on '{}': no clip named '{}'", gameObject()->name, name);
    }
    return false;
  }
  int index = static_cast<int>(e - clips_.data());
  if (playing_ && current_ == index) return true;
  current_ = index;
  playing_ = true;
  time_ = 0;
  Sample(*e);
  return true;
}

bool Animation::Play() {
  if (!clip) {
    Log::Errorf("Animation on '{}': Play() with no default clip", gameObject()->name);
    return false;
  }
  const Entry* held = Find(clip->name);
  // `clip` is a public field and may have been reassigned since construction, or another clip may
  // be held under its name. In both cases it is put into the set before playing by name.
  if (!held || held->clip != clip) AddClip(clip);
  return Play(clip->name);
}

void Animation::Stop() {
  playing_ = false;
  time_ = 0;
}

bool Animation::IsPlaying(std::string_view name) const {
  return playing_ && current_ >= 0 && clips_[current_].name == name;
}

std::string_view Animation::playingClip() const {
  // After Stop or the clip's end current_ keeps its value, so the last name is still reported.
  return current_ >= 0 ? std::string_view(clips_[current_].name) : std::string_view();
}

void Animation::Sample(Entry& e) {
  if (!e.binding.bound()) e.binding = ClipBinding(e.clip, transform());
  e.binding.Sample(e.clip->WrapTime(time_));
}

void Animation::Start() {
  if (playAutomatically && clip && !playing_) Play();
}

void Animation::Update() {
  if (!playing_) return;
  Entry& e = clips_[current_];
  time_ += static_cast<double>(Time::deltaTime()) * speed;
  // A clip that does not loop ends on its last pose. Frame times summed in floats fall a hair
  // short of a length they should meet exactly, hence the tolerance.
  bool ended = false;
  // Looping clips run on, with WrapTime folding the time. Others end at either side: at `length`
  // when running forwards, or at 0 when a negative speed takes the time below it.
  if (!e.clip->loop) {
    if (time_ + kEndTolerance >= e.clip->length) {
      time_ = e.clip->length;
      ended = true;
    } else if (time_ < 0) {
      time_ = 0;
      ended = true;
    }
  }
  // Sampled before playing_ is cleared, so the final pose is applied in the frame that ends the
  // clip.
  Sample(e);
  if (ended) playing_ = false;
}

}  // namespace qb
