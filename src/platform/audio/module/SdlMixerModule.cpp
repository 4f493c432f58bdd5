// The mixer module: SDL_mixer's calls handed to the game, which loads this library only when it
// opens its speakers, so that a headless game or a test never maps SDL_mixer and what it links.
#include <type_traits>

#include "platform/audio/SdlMixerApi.h"

extern "C" __attribute__((visibility("default"))) const qb::SdlMixerApi* quembly_sdl_mixer_api() {
  static const qb::SdlMixerApi api = qb::LinkedSdlMixerApi();
  return &api;
}
static_assert(std::is_same_v<decltype(&quembly_sdl_mixer_api), qb::SdlMixerApiFn>);
