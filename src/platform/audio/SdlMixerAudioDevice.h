#pragma once
// The real audio backend: SDL's audio device with SDL_mixer, one mixer channel per voice. SDL_mixer
// comes from the mixer module, loaded when the device first opens (see SdlMixerApi.h).
#include <string>
#include <vector>

#include "platform/audio/AudioDevice.h"

struct Mix_Chunk;

namespace qb {

class SharedModule;
struct SdlMixerApi;

struct SdlAudioDef {
  int sampleRate = 44100;   // asked of the device; it may run at another rate, and clips follow it
  int channels = 2;         // the device gets exactly this many; SDL converts for the hardware
  int bufferFrames = 1024;  // frames per mix: smaller answers faster and wakes the mixer more often
  std::string driver{};     // SDL audio driver to try first; empty lets SDL choose (SDL_AUDIODRIVER applies)
};

class SdlMixerAudioDevice final : public AudioDevice {
 public:
  // `mixerModule` is where SDL_mixer is loaded from (a test's); null takes the module beside the
  // program. A given module must outlive the device.
  explicit SdlMixerAudioDevice(SharedModule* mixerModule = nullptr) : mixerModule_(mixerModule) {}
  ~SdlMixerAudioDevice() override;
  SdlMixerAudioDevice(const SdlMixerAudioDevice&) = delete;
  SdlMixerAudioDevice& operator=(const SdlMixerAudioDevice&) = delete;

  // Opens SDL audio and SDL_mixer. When the driver fails (no sound card, no sound server) it falls back
  // to SDL's "disk" driver if SDL_DISKAUDIOFILE is set, else to "dummy", logging the failure and the
  // driver used. Returns false, logged, when even the fallback fails or another device of this kind is
  // open (SDL_mixer is one per process), or when the mixer module cannot be loaded; the device then
  // plays nothing and play goes on.
  // Voices created before opening work once it is open.
  bool Open(const SdlAudioDef& def = {});
  // Starts loading the mixer module beside the program on a thread, for a device that will open
  // soon: the module and the libraries under it take tens of milliseconds to load.
  static void PrepareMixer();
  // Stops every voice and closes the device; voices stay valid. Safe when not open.
  void Close();
  bool IsOpen() const { return open_; }
  // The SDL driver in use, such as "alsa", "pulseaudio", "dummy" or "disk"; empty when closed.
  const std::string& DriverName() const { return driver_; }
  // What the device consumes; meaningful once open.
  const AudioFormat& Format() const { return format_; }

  int CreateVoice() override;
  void DestroyVoice(int voice) override;
  void Play(int voice, std::shared_ptr<AudioClip> clip) override;
  void Stop(int voice) override;
  bool IsPlaying(int voice) const override;
  void SetVolume(int voice, float volume) override;
  void SetMuted(bool muted) override;
  bool Muted() const override { return muted_; }
  void Prepare(AudioClip& clip) override;

 private:
  struct Voice {
    bool alive = false;
    float volume = 1.0f;
    // The chunk only points into the clip's converted samples, so the clip is held while the chunk lives.
    Mix_Chunk* chunk = nullptr;
    std::shared_ptr<AudioClip> clip;
  };
  bool Valid(int voice) const;
  // Empty on success, else why the driver could not be used.
  std::string TryDriver(const std::string& driver, const SdlAudioDef& def);
  void Halt(int voice);
  void ApplyVolume(int voice);
  void EnsureChannels(int count);

  SharedModule* mixerModule_ = nullptr;
  const SdlMixerApi* mix_ = nullptr;  // set by the first Open that loads the module, kept
  std::vector<Voice> voices_;
  bool open_ = false;
  bool ownsSubsystem_ = false;
  bool muted_ = false;
  int mixerChannels_ = 0;
  std::string driver_;
  AudioFormat format_;
};

}  // namespace qb
