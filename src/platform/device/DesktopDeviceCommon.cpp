// What the desktop device and its browser backend answer alike: the overrides first, then the
// probes, and the notice and quit flags the game reads back.
#include <optional>
#include <string>

#include "platform/device/DesktopDevice.h"
#include "platform/device/DeviceProbes.h"

namespace qb {

int DesktopDevice::SystemMemoryMB() const {
  if (overrides_.systemMemoryMB) return *overrides_.systemMemoryMB;
  return ReadSystemMemoryMB();
}

bool DesktopDevice::InternetReachable() const {
  if (overrides_.offline) return false;
  if (overrides_.internetReachable) return *overrides_.internetReachable;
  return HasNetworkInterfaceUp();
}

std::string DesktopDevice::PackageIdentifier() const { return overrides_.packageIdentifier; }

std::optional<std::string> DesktopDevice::TakeNotice() {
  std::optional<std::string> out = std::move(notice_);
  notice_.reset();
  return out;
}

void DesktopDevice::Quit() { quit_ = true; }

bool DesktopDevice::QuitRequested() const { return quit_; }

}  // namespace qb
