/*
 * Plays clips through SDL_mixer, where a voice's id is also its mixer channel number. Open claims
 * the process-wide mixer, loads the call table, tries the wanted driver and then a fallback, and
 * leaves in format_ what Play asks clips to be converted to. Voices may exist while the device is
 * closed: their volumes are kept and applied by Open, while Play starts nothing. Halt is the one
 * place where a voice's chunk is freed, and Play, Stop, DestroyVoice and Close go through it.
 */
#include "platform/audio/SdlMixerAudioDevice.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <cstdint>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include "platform/audio/SdlMixerApi.h"
#include "platform/engine/SharedModule.h"
#include "platform/log/Log.h"

namespace qb {
namespace {

// SDL_mixer keeps one device per process.
std::atomic<bool> gMixerInUse{false};

// 16-bit and 32-bit formats are accepted only in the machine's own byte order; for anything else
// the result is false and out stays unset.
bool ToSampleFormat(Uint16 sdl, SampleFormat& out) {
  switch (sdl) {
    case AUDIO_U8:
      out = SampleFormat::U8;
      return true;
    case AUDIO_S8:
      out = SampleFormat::S8;
      return true;
    case AUDIO_S16SYS:
      out = SampleFormat::S16;
      return true;
    case AUDIO_S32SYS:
      out = SampleFormat::S32;
      return true;
    case AUDIO_F32SYS:
      out = SampleFormat::F32;
      return true;
    default:
      return false;
  }
}

SharedModule& ProgramsMixerModule() {
  static SharedModule module(SharedModule::BesideProgram(QUEMBLY_MIXER_MODULE));
  return module;
}

std::string CurrentDriver() {
  const char* name = SDL_GetCurrentAudioDriver();
  return name ? name : "";
}

}  // namespace

SdlMixerAudioDevice::~SdlMixerAudioDevice() { Close(); }

std::string SdlMixerAudioDevice::TryDriver(const std::string& driver, const SdlAudioDef& def) {
  // After a first try that started the subsystem, the fallback try skips this block and changes
  // driver through SDL_AudioInit below.
  if (!ownsSubsystem_) {
    // The hint outranks SDL_AUDIODRIVER only when we name a driver ourselves.
    if (!driver.empty()) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
    const int rc = SDL_InitSubSystem(SDL_INIT_AUDIO);
    if (!driver.empty()) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (rc < 0) return SDL_GetError();
    ownsSubsystem_ = true;
  }
  // Someone else may have started audio first, or an earlier try left another driver running.
  if (!driver.empty() && CurrentDriver() != driver && SDL_AudioInit(driver.c_str()) < 0) return SDL_GetError();
  if (CurrentDriver().empty()) return "no audio driver is running";
  // Only the rate may differ from the request, so sample format and channel count stay as asked,
  // with SDL converting. The actual rate is read back below.
  if (mix_->OpenAudioDevice(def.sampleRate, AUDIO_S16SYS, def.channels, def.bufferFrames, nullptr,
                          SDL_AUDIO_ALLOW_FREQUENCY_CHANGE) < 0)
    return SDL_GetError();
  int rate = 0, channels = 0;
  Uint16 sdlFormat = 0;
  if (mix_->QuerySpec(&rate, &sdlFormat, &channels) == 0) {
    mix_->CloseAudio();
    return SDL_GetError();
  }
  SampleFormat sampleFormat;
  if (!ToSampleFormat(sdlFormat, sampleFormat)) {
    mix_->CloseAudio();
    return fmt::format("the mixer runs in sample format {:#x}, which clips cannot be converted to", sdlFormat);
  }
  format_ = {rate, channels, sampleFormat};
  return {};
}

void SdlMixerAudioDevice::PrepareMixer() { ProgramsMixerModule().LoadSoon(); }

bool SdlMixerAudioDevice::Open(const SdlAudioDef& def) {
  assert(def.sampleRate > 0 && def.channels > 0 && def.bufferFrames > 0);
  if (open_) return true;
  // The exchange tests and claims in one step, so two devices opening on different threads cannot
  // both get through. The failing returns after it must give the claim back, or no later Open
  // could succeed.
  if (gMixerInUse.exchange(true)) {
    Log::Error("audio: another SDL mixer device is already open; this one stays silent");
    return false;
  }
  if (!mix_) {
    std::string why;
    mix_ = LoadSdlMixerApi(mixerModule_ ? *mixerModule_ : ProgramsMixerModule(), &why);
    if (!mix_) {
      Log::Warnf("audio: no mixer ({}); sound is off", why);
      gMixerInUse = false;
      return false;
    }
  }
  const char* diskFile = SDL_getenv("SDL_DISKAUDIOFILE");
  const std::string fallback = diskFile && *diskFile ? "disk" : "dummy";
  const std::string first = def.driver.empty() ? "default" : def.driver;

  std::string why = TryDriver(def.driver, def);
  if (!why.empty()) {
    Log::Errorf("audio: cannot open the {} audio driver ({}); falling back to '{}'", first, why, fallback);
    why = TryDriver(fallback, def);
    if (!why.empty()) {
      Log::Warnf("audio: the '{}' audio driver failed too ({}); sound is off", fallback, why);
      if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
      ownsSubsystem_ = false;
      gMixerInUse = false;
      return false;
    }
  }
  open_ = true;
  driver_ = CurrentDriver();
  // Zero makes EnsureChannels allocate on the freshly opened mixer: 8 channels for 3 voices, 12
  // for 12.
  mixerChannels_ = 0;
  EnsureChannels(std::max<int>(8, static_cast<int>(voices_.size())));
  for (int i = 0; i < static_cast<int>(voices_.size()); ++i) ApplyVolume(i);
  Log::Infof("audio: {} Hz, {} channel(s), on the '{}' driver", format_.sampleRate, format_.channels, driver_);
  return true;
}

void SdlMixerAudioDevice::Close() {
  if (!open_) return;
  // Chunks are freed through the mixer, so this has to come before CloseAudio; the voices stay
  // alive with their volumes.
  for (int i = 0; i < static_cast<int>(voices_.size()); ++i) Halt(i);
  mix_->CloseAudio();
  if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  ownsSubsystem_ = false;
  open_ = false;
  driver_.clear();
  mixerChannels_ = 0;
  gMixerInUse = false;
}

bool SdlMixerAudioDevice::Valid(int voice) const {
  const bool ok = voice >= 0 && voice < static_cast<int>(voices_.size()) && voices_[voice].alive;
  assert(ok && "audio voice id that was never created or already destroyed");
  if (!ok) Log::Errorf("audio: no voice {}; the request is ignored", voice);
  return ok;
}

void SdlMixerAudioDevice::EnsureChannels(int count) {
  // With 8 channels, a ninth voice asks for 9 and the request becomes max(9, 16) = 16. Before
  // opening nothing is allocated; Open catches up.
  if (!open_ || count <= mixerChannels_) return;
  // Grow in steps so a scene adding sources one by one does not reallocate the mixer each time.
  mixerChannels_ = mix_->AllocateChannels(std::max(count, 2 * mixerChannels_));
}

int SdlMixerAudioDevice::CreateVoice() {
  auto it = std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.alive; });
  if (it == voices_.end()) it = voices_.insert(voices_.end(), Voice{});
  *it = Voice{};
  it->alive = true;
  const int id = static_cast<int>(it - voices_.begin());
  EnsureChannels(id + 1);
  // A reused channel still has its previous owner's volume in the mixer, so the new voice's level
  // is written over it.
  ApplyVolume(id);
  return id;
}

void SdlMixerAudioDevice::DestroyVoice(int voice) {
  if (!Valid(voice)) return;
  Halt(voice);
  voices_[voice] = Voice{};
}

// Does not check the id, and an idle voice needs no mixer call. The chunk goes before the clip,
// since it points into the clip's samples.
void SdlMixerAudioDevice::Halt(int voice) {
  Voice& v = voices_[voice];
  if (v.chunk) {
    // Both calls hold SDL's audio lock, so once they return the mixer no longer reads the clip.
    mix_->HaltChannel(voice);
    mix_->FreeChunk(v.chunk);
    v.chunk = nullptr;
  }
  v.clip.reset();
}

void SdlMixerAudioDevice::Play(int voice, std::shared_ptr<AudioClip> clip) {
  if (!Valid(voice)) return;
  // Halting comes first, so a null or empty clip also silences whatever the voice was playing.
  Halt(voice);
  if (!open_ || !clip || clip->Empty()) return;
  std::span<const std::uint8_t> bytes = clip->DeviceSamples(format_);
  if (bytes.empty()) return;  // conversion failure, already logged
  if (bytes.size() > UINT32_MAX) {
    Log::Errorf("audio: clip '{}' is too long to play ({} bytes)", clip->Name(), bytes.size());
    return;
  }
  // The mixer never writes through this pointer: the chunk is not "allocated", and nothing edits it.
  Mix_Chunk* chunk = mix_->QuickLoadRaw(const_cast<Uint8*>(bytes.data()), static_cast<Uint32>(bytes.size()));
  if (!chunk) {
    Log::Errorf("audio: cannot make a mixer chunk of clip '{}': {}", clip->Name(), Mix_GetError());
    return;
  }
  // The voice holds the chunk and clip before the mixer starts reading them, and if starting fails
  // Halt can release both.
  Voice& v = voices_[voice];
  v.chunk = chunk;
  v.clip = std::move(clip);
  if (mix_->PlayChannelTimed(voice, chunk, 0, -1) < 0) {
    Log::Errorf("audio: cannot play clip '{}' on voice {}: {}", v.clip->Name(), voice, Mix_GetError());
    Halt(voice);
  }
}

void SdlMixerAudioDevice::Stop(int voice) {
  if (!Valid(voice)) return;
  Halt(voice);
}

// A clip that ends by itself leaves its chunk in place until the next Halt, so the mixer has to be
// asked as well.
bool SdlMixerAudioDevice::IsPlaying(int voice) const {
  if (!Valid(voice)) return false;
  return open_ && voices_[voice].chunk && mix_->Playing(voice) != 0;
}

void SdlMixerAudioDevice::ApplyVolume(int voice) {
  if (!open_) return;
  const float level = muted_ ? 0.0f : voices_[voice].volume;
  // SDL_mixer's scale ends at MIX_MAX_VOLUME, which is 128: a volume of 0.5 becomes 64.
  mix_->Volume(voice, static_cast<int>(std::lround(level * MIX_MAX_VOLUME)));
}

void SdlMixerAudioDevice::SetVolume(int voice, float volume) {
  if (!Valid(voice)) return;
  voices_[voice].volume = std::clamp(volume, 0.0f, 1.0f);
  ApplyVolume(voice);
}

void SdlMixerAudioDevice::SetMuted(bool muted) {
  // Muting leaves each voice's own volume alone, so unmuting restores it; clips run on silently
  // meanwhile.
  muted_ = muted;
  for (int i = 0; i < static_cast<int>(voices_.size()); ++i)
    if (voices_[i].alive) ApplyVolume(i);
}

void SdlMixerAudioDevice::Prepare(AudioClip& clip) {
  if (open_) clip.DeviceSamples(format_);
}

}  // namespace qb
