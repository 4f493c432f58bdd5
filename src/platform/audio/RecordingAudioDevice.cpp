/*
 * Keeps a list of voices and a log of events instead of making sound. Play, Stop and Update change
 * a voice's clip, and whatever ends a clip goes through End, which records the event and lets the
 * clip go. Time passes only when Update is called, so a clip can finish by itself only there.
 */
#include "platform/audio/RecordingAudioDevice.h"

#include <algorithm>
#include <cassert>

#include "platform/log/Log.h"

namespace qb {

bool RecordingAudioDevice::Valid(int voice) const {
  const bool ok = voice >= 0 && voice < static_cast<int>(voices_.size()) && voices_[voice].alive;
  assert(ok && "audio voice id that was never created or already destroyed");
  if (!ok) Log::Errorf("audio: no voice {}; the request is ignored", voice);
  return ok;
}

int RecordingAudioDevice::CreateVoice() {
  // The lowest destroyed slot is reused before the list grows: with voices 0, 1 and 2 and 1
  // destroyed, the next id is 1 again.
  auto it = std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.alive; });
  if (it == voices_.end()) it = voices_.insert(voices_.end(), Voice{});
  *it = Voice{};
  it->alive = true;
  return static_cast<int>(it - voices_.begin());
}

void RecordingAudioDevice::DestroyVoice(int voice) {
  if (!Valid(voice)) return;
  Stop(voice);
  voices_[voice] = Voice{};
}

// Needs v.clip to be set, because the event reads its name and semitones before the clip is
// released.
void RecordingAudioDevice::End(Voice& v, int id, AudioEventKind kind) {
  events_.push_back({kind, id, v.clip->Name(), v.play, false, v.clip->Semitones()});
  v.clip.reset();
  v.position = 0.0;
}

void RecordingAudioDevice::Play(int voice, std::shared_ptr<AudioClip> clip) {
  if (!Valid(voice)) return;
  Voice& v = voices_[voice];
  if (!clip || clip->Empty()) {
    Stop(voice);
    return;
  }
  // Must run before v.play changes, so the Cut event carries the number of the Play it ended.
  if (v.clip) End(v, voice, AudioEventKind::Cut);
  v.play = ++plays_;
  v.position = 0.0;
  playedClips_.push_back(clip->Name());
  // Reads the clip while the pointer is still set; the move below empties it.
  events_.push_back({AudioEventKind::Play, voice, clip->Name(), v.play, muted_, clip->Semitones()});
  v.clip = std::move(clip);
}

void RecordingAudioDevice::Stop(int voice) {
  if (!Valid(voice)) return;
  Voice& v = voices_[voice];
  if (v.clip) End(v, voice, AudioEventKind::Stop);
}

bool RecordingAudioDevice::IsPlaying(int voice) const {
  if (!Valid(voice)) return false;
  return voices_[voice].clip != nullptr;
}

void RecordingAudioDevice::SetVolume(int voice, float volume) {
  if (!Valid(voice)) return;
  voices_[voice].volume = std::clamp(volume, 0.0f, 1.0f);
}

void RecordingAudioDevice::Update(double realSeconds) {
  for (std::size_t i = 0; i < voices_.size(); ++i) {
    Voice& v = voices_[i];
    if (!v.clip) continue;
    v.position += realSeconds;
    if (v.position >= v.clip->LengthSeconds()) End(v, static_cast<int>(i), AudioEventKind::End);
  }
}

int RecordingAudioDevice::PlayCount(std::string_view clip) const {
  return static_cast<int>(std::count(playedClips_.begin(), playedClips_.end(), clip));
}

std::string RecordingAudioDevice::CurrentClip(int voice) const {
  if (!Valid(voice) || !voices_[voice].clip) return {};
  return voices_[voice].clip->Name();
}

float RecordingAudioDevice::Volume(int voice) const {
  if (!Valid(voice)) return 0.0f;
  return voices_[voice].volume;
}

}  // namespace qb
