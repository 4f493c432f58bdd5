#pragma once
// The device on a desktop computer: real memory size, interfaces, data folder and browser;
// vibration through an SDL haptic device when one is plugged in; sharing through the clipboard.
#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/device/Device.h"
#include "platform/device/DeviceOverrides.h"

namespace qb {

class DesktopDevice final : public Device {
 public:
  explicit DesktopDevice(DeviceOverrides overrides = {});
  ~DesktopDevice() override;
  DesktopDevice(const DesktopDevice&) = delete;
  DesktopDevice& operator=(const DesktopDevice&) = delete;

  int SystemMemoryMB() const override;
  // True when a non-loopback interface is up and running (see HasNetworkInterfaceUp).
  bool InternetReachable() const override;
  std::string PackageIdentifier() const override;
  // Rumbles the first SDL haptic device; with none, records the request and logs it at debug level.
  void Vibrate(int milliseconds) override;
  // Checks the address with ParseWebAddress, then starts the opener with {opener, address}
  // (through DeviceOverrides::spawn when set). A refused address never reaches the spawn.
  bool OpenAddress(std::string_view address) override;
  // Puts `text` on the clipboard when SDL video is running; otherwise logs it and returns false.
  bool Share(std::string_view subject, std::string_view text) override;
  std::optional<std::string> TakeNotice() override;
  void Quit() override;
  bool QuitRequested() const override;
  std::filesystem::path DataFolder() const override;

  // Vibrations asked for while no haptic device could play them, in order.
  const std::vector<int>& unfeltVibrations() const { return unfeltVibrations_; }

 private:
  bool OpenHaptic();

  DeviceOverrides overrides_;
  std::vector<int> unfeltVibrations_;
  std::optional<std::string> notice_;
  std::atomic<bool> quit_{false};
  bool hapticTried_ = false;
  bool hapticSubsystemOurs_ = false;
  void* haptic_ = nullptr;  // SDL_Haptic*, kept out of this header
};

}  // namespace qb
