#pragma once
// The SDL_mixer calls the mixer device makes. On the desktop they come from the mixer module, a
// library of ours that links SDL_mixer (and the dozen libraries under it: fluidsynth, jack, codecs)
// so that the game itself does not; the module is loaded when a windowed game opens its speakers,
// and kept. The web build links SDL_mixer into the page and takes the calls from there.
#include <string>

#include <SDL2/SDL_mixer.h>

namespace qb {

class SharedModule;

struct SdlMixerApi {
  decltype(&Mix_OpenAudioDevice) OpenAudioDevice = nullptr;
  decltype(&Mix_QuerySpec) QuerySpec = nullptr;
  decltype(&Mix_CloseAudio) CloseAudio = nullptr;
  decltype(&Mix_AllocateChannels) AllocateChannels = nullptr;
  decltype(&Mix_QuickLoad_RAW) QuickLoadRaw = nullptr;
  decltype(&Mix_FreeChunk) FreeChunk = nullptr;
  decltype(&Mix_PlayChannelTimed) PlayChannelTimed = nullptr;
  decltype(&Mix_HaltChannel) HaltChannel = nullptr;
  decltype(&Mix_Playing) Playing = nullptr;
  decltype(&Mix_Volume) Volume = nullptr;
};

// The calls of the SDL_mixer linked into the caller (the module, or the web page); only they use it.
inline SdlMixerApi LinkedSdlMixerApi() {
  return {&Mix_OpenAudioDevice, &Mix_QuerySpec,        &Mix_CloseAudio,  &Mix_AllocateChannels,
          &Mix_QuickLoad_RAW,   &Mix_FreeChunk,        &Mix_PlayChannelTimed, &Mix_HaltChannel,
          &Mix_Playing,         &Mix_Volume};
}

// The module's one entry point.
using SdlMixerApiFn = const SdlMixerApi* (*)();
inline constexpr const char* kSdlMixerApiSymbol = "quembly_sdl_mixer_api";

// The calls from `module` (loaded on the first call, then kept), or null with `error` set when it
// cannot be loaded. The web build ignores the module.
const SdlMixerApi* LoadSdlMixerApi(SharedModule& module, std::string* error);

}  // namespace qb
