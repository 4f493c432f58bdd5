// What the browser tells of the phone it runs on. No programs can be started from a page.
#include <emscripten.h>

#include "platform/device/DeviceProbes.h"

namespace qb {

int ReadSystemMemoryMB() {
  // navigator.deviceMemory is rounded (0.25 to 8 GB) and missing in some browsers.
  // clang-format off
  return EM_ASM_INT({
    var gb = (typeof navigator !== 'undefined' && navigator.deviceMemory) ? navigator.deviceMemory : 0;
    return Math.round(gb * 1024);
  });
  // clang-format on
}

bool HasNetworkInterfaceUp() {
  // clang-format off
  return EM_ASM_INT({ return (typeof navigator === 'undefined' || navigator.onLine !== false) ? 1 : 0; }) != 0;
  // clang-format on
}

std::filesystem::path DataFolderFor(const char*, const char*, std::string_view appFolder) {
  return std::filesystem::path("/data") / appFolder;
}

bool SpawnDetached(const std::vector<std::string>&, std::string& error) {
  error = "a web page cannot start programs";
  return false;
}

}  // namespace qb
