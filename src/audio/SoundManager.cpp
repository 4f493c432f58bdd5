/*
 * Plays clips on the audio sources that Awake gathers from its own object, so Awake must run
 * before Play_Sound. A pick-up raises a flag that a delayed call lowers again, and repeats in
 * between are dropped, not queued.
 */
#include "audio/SoundManager.h"

#include <cassert>

#include "common/PreferenceKeys.h"
#include "platform/device/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"
#include "platform/prefs/PlayerPrefs.h"

namespace quembly {

qb::Ref<SoundManager> SoundManager::Instance;

namespace {
const qb::InvokeTable<SoundManager> kInvokable{{"setfalse", &SoundManager::setfalse}};
}  // namespace

void SoundManager::Awake() {
  Instance = this;
  Audio_Sources.clear();
  for (qb::AudioSource* s : gameObject()->GetComponents<qb::AudioSource>()) Audio_Sources.emplace_back(s);
}

void SoundManager::Play_Sound(int i, const std::shared_ptr<qb::AudioClip>& clip) {
  if (qb::PlayerPrefs::GetInt(keys::Sound, 1) != 1) return;
  assert(i >= 0 && static_cast<std::size_t>(i) < Audio_Sources.size() && "no such audio source");
  // The assert is gone in NDEBUG builds, so this test is what stops a bad index there.
  if (i < 0 || static_cast<std::size_t>(i) >= Audio_Sources.size() || !Audio_Sources[i]) {
    qb::Log::Errorf("sound: no audio source {} on '{}'", i, gameObject()->name);
    return;
  }
  // Compared by pointer; the null test keeps an unset Obj_Get from matching a null clip.
  if (clip && clip == Obj_Get) {
    if (_sound_running) return;
    _sound_running = true;
    Audio_Sources[i]->PlayClip(Obj_Get);
    Invoke("setfalse", 0.05f);
    return;
  }
  Audio_Sources[i]->PlayClip(clip);
}

void SoundManager::setfalse() { _sound_running = false; }

void SoundManager::Vibrate(int milliseconds) {
  if (qb::Device* d = qb::Device::Current()) d->Vibrate(milliseconds);
}

}  // namespace quembly
