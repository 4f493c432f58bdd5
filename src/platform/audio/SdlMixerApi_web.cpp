// The page links SDL_mixer in: its calls are at hand, with no module to load.
#include "platform/audio/SdlMixerApi.h"

namespace qb {

const SdlMixerApi* LoadSdlMixerApi(SharedModule&, std::string*) {
  static const SdlMixerApi api = LinkedSdlMixerApi();
  return &api;
}

}  // namespace qb
