#pragma once
// The device for tests and headless runs: it does nothing to the machine and records every
// request, so a test can check what the game asked for.
#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/device/Device.h"
#include "platform/device/DeviceOverrides.h"

namespace qb {

class RecordingDevice final : public Device {
 public:
  // Unset overrides read as: 4096 MB of memory, internet reachable, and a fresh temporary data
  // folder that is removed again with the device.
  explicit RecordingDevice(DeviceOverrides overrides = {});
  ~RecordingDevice() override;
  RecordingDevice(const RecordingDevice&) = delete;
  RecordingDevice& operator=(const RecordingDevice&) = delete;

  int SystemMemoryMB() const override;
  bool InternetReachable() const override;
  std::string PackageIdentifier() const override;
  void Vibrate(int milliseconds) override;
  // Records accepted addresses (returns true) and refuses the rest as DesktopDevice does.
  bool OpenAddress(std::string_view address) override;
  // Records the share and returns true; the notice is the desktop's.
  bool Share(std::string_view subject, std::string_view text) override;
  std::optional<std::string> TakeNotice() override;
  void Quit() override;
  bool QuitRequested() const override;
  std::filesystem::path DataFolder() const override;

  struct SharedText {
    std::string subject;
    std::string text;
  };
  const std::vector<int>& vibrations() const { return vibrations_; }
  const std::vector<std::string>& openedAddresses() const { return openedAddresses_; }
  const std::vector<SharedText>& shares() const { return shares_; }

  // Changes what InternetReachable reports from now on (a network that comes and goes).
  void SetInternetReachable(bool reachable) { overrides_.internetReachable = reachable; }

 private:
  DeviceOverrides overrides_;
  std::vector<int> vibrations_;
  std::vector<std::string> openedAddresses_;
  std::vector<SharedText> shares_;
  std::optional<std::string> notice_;
  std::atomic<bool> quit_{false};
  mutable std::filesystem::path ownFolder_;  // the temporary folder made when none was given
};

}  // namespace qb
