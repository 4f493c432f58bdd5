/*
 * Finds the module's entry point by name and calls it for the SDL_mixer function table.
 */
#include "platform/audio/SdlMixerApi.h"

#include "platform/engine/SharedModule.h"

namespace qb {

const SdlMixerApi* LoadSdlMixerApi(SharedModule& module, std::string* error) {
  auto api = reinterpret_cast<SdlMixerApiFn>(module.Find(kSdlMixerApiSymbol, error));
  return api ? api() : nullptr;
}

}  // namespace qb
