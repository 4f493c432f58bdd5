/*
 * Serves the game's device requests through SDL, a spawned opener program and the file system.
 * Vibration opens the haptic device on first use and keeps its handle until destruction, while
 * addresses are checked before anything is started. Overrides take precedence over the machine for
 * the way the opener is started and for the data folder. Vibrations that could not be played and
 * the notice from sharing stay in the object for the caller to read later.
 */
#include "platform/device/DesktopDevice.h"

#include <SDL.h>
#include <stdlib.h>

#include <cassert>

#include "platform/device/DeviceProbes.h"
#include "platform/device/WebAddress.h"
#include "platform/log/Log.h"

namespace qb {
namespace fs = std::filesystem;

DesktopDevice::DesktopDevice(DeviceOverrides overrides) : overrides_(std::move(overrides)) {}

DesktopDevice::~DesktopDevice() {
  // The handle is closed before its subsystem is shut down, since it belongs to that subsystem.
  if (haptic_) SDL_HapticClose(static_cast<SDL_Haptic*>(haptic_));
  if (hapticSubsystemOurs_) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

bool DesktopDevice::OpenHaptic() {
  // The first outcome stands for the object's lifetime: after a failure later calls return false
  // at once, so a device plugged in afterwards is not noticed.
  if (hapticTried_) return haptic_ != nullptr;
  hapticTried_ = true;
  if (!SDL_WasInit(SDL_INIT_HAPTIC)) {
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) {
      Log::Debugf("device: no haptic support: {}", SDL_GetError());
      return false;
    }
    // Set only when this object started the subsystem, so the destructor leaves one that was
    // already running alone.
    hapticSubsystemOurs_ = true;
  }
  if (SDL_NumHaptics() < 1) return false;
  SDL_Haptic* h = SDL_HapticOpen(0);
  if (!h) return false;
  if (!SDL_HapticRumbleSupported(h) || SDL_HapticRumbleInit(h) != 0) {
    // The handle is still local here, so it must be closed before leaving. haptic_ is set only
    // once rumble is ready, which lets Vibrate play on it without further checks.
    SDL_HapticClose(h);
    return false;
  }
  haptic_ = h;
  return true;
}

void DesktopDevice::Vibrate(int milliseconds) {
  assert(milliseconds >= 0);
  // With asserts compiled out, a negative value would become a huge duration in the Uint32 cast
  // below.
  if (milliseconds < 0) milliseconds = 0;
  if (OpenHaptic() &&
      SDL_HapticRumblePlay(static_cast<SDL_Haptic*>(haptic_), 0.75f, static_cast<Uint32>(milliseconds)) == 0) {
    return;
  }
  unfeltVibrations_.push_back(milliseconds);
  Log::Debugf("device: vibrate {} ms (no haptic device)", milliseconds);
}

bool DesktopDevice::OpenAddress(std::string_view address) {
  if (!IsOpenableWebAddress(address)) {
    Log::Errorf("device: refused to open the address {}", QuoteForLog(address));
    return false;
  }
  // One argument vector, the address as one element of it: nothing of it is ever read by a shell.
  const std::vector<std::string> argv = {overrides_.opener, std::string(address)};
  std::string error;
  const bool started = overrides_.spawn ? overrides_.spawn(argv, error) : SpawnDetached(argv, error);
  if (!started) {
    Log::Errorf("device: cannot start {} to open {}: {}", QuoteForLog(overrides_.opener), address, error);
    return false;
  }
  Log::Infof("device: opening {}", address);
  return true;
}

bool DesktopDevice::Share(std::string_view subject, std::string_view text) {
  // The clipboard belongs to SDL's video subsystem. The view is copied because SDL needs a
  // terminated string.
  if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_SetClipboardText(std::string(text).c_str()) == 0) {
    notice_ = "Copied to the clipboard";
    Log::Infof("device: shared {} on the clipboard", QuoteForLog(subject));
    return true;
  }
  notice_ = "Sharing is not available here";
  Log::Infof("device: cannot share {} (no clipboard): {}", QuoteForLog(subject), QuoteForLog(text));
  return false;
}

fs::path DesktopDevice::DataFolder() const {
  fs::path folder = overrides_.dataFolder
                        ? *overrides_.dataFolder
                        : DataFolderFor(getenv("XDG_DATA_HOME"), getenv("HOME"), overrides_.dataFolderName);
  // With an error code a failure is logged instead of thrown, and the path is returned either way.
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) Log::Errorf("device: cannot make the data folder {}: {}", folder.string(), ec.message());
  return folder;
}

}  // namespace qb
