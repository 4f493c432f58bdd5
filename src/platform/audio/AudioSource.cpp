/*
 * Connects audio source components to the device of the current AudioSystem. A source takes a
 * voice in Awake, plays and stops through it, and gives it back in OnDestroy. The device pointer
 * is compared with the current one before it is used, since the device may be replaced or go away
 * while sources live.
 */
#include "platform/audio/AudioSource.h"

#include "platform/engine/ServiceSlot.h"
#include "platform/engine/Time.h"

namespace qb {

void AudioSource::Awake() {
  device_ = AudioSystem::Device();
  if (device_) {
    voice_ = device_->CreateVoice();
    device_->SetVolume(voice_, volume);
  }
  // Must come after the voice is made, as Play does nothing without one.
  if (playOnAwake) Play();
}

void AudioSource::OnDestroy() {
  // The device may have gone with the system at shutdown; only a live one gets the voice back.
  if (device_ && device_ == AudioSystem::Device() && voice_ >= 0) device_->DestroyVoice(voice_);
  voice_ = -1;
  device_ = nullptr;
}

void AudioSource::Play() {
  if (!device_ || voice_ < 0 || device_ != AudioSystem::Device()) return;
  // `volume` is a plain field, so a change made since the last play reaches the device here.
  device_->SetVolume(voice_, volume);
  std::shared_ptr<AudioClip> sound = clip;
  // The shift is looked up on each play, so a new SetClipPitch is heard from the next Play on.
  if (int shift = ClipPitch(clip.get()); shift != 0)
    if (auto pitched = clip->Pitched(shift)) sound = std::move(pitched);
  device_->Play(voice_, std::move(sound));
}

void AudioSource::SetClipPitch(std::shared_ptr<AudioClip> c, int semitones) {
  pitchedClip_ = std::move(c);
  pitchSemitones_ = pitchedClip_ ? semitones : 0;
}

void AudioSource::Stop() {
  if (device_ && voice_ >= 0 && device_ == AudioSystem::Device()) device_->Stop(voice_);
}

bool AudioSource::isPlaying() const {
  return device_ && voice_ >= 0 && device_ == AudioSystem::Device() && device_->IsPlaying(voice_);
}

AudioSystem::AudioSystem(Engine& engine, AudioDevice& device) : engine_(engine), device_(device) {
  ServiceSlot<AudioSystem>::Offer(this);
  engine_.AddSystem(this);
}

AudioSystem::~AudioSystem() {
  engine_.RemoveSystem(this);
  ServiceSlot<AudioSystem>::Withdraw(this);
}

// Unscaled time keeps the device's clock running when the game's time scale is 0.
void AudioSystem::AfterLateUpdate() { device_.Update(Time::unscaledDeltaTime()); }

AudioDevice* AudioSystem::Device() {
  AudioSystem* current = ServiceSlot<AudioSystem>::Current();
  return current ? &current->device_ : nullptr;
}

}  // namespace qb
