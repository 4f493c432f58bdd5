/*
 * Answers device requests from the overrides or fixed defaults and stores what was asked in lists,
 * without vibrating, opening or sharing anything. Addresses pass the same check as on the desktop
 * before they are recorded. The file system is touched only for the data folder, which is made on
 * request and, if temporary, removed by the destructor.
 */
#include "platform/device/RecordingDevice.h"

#include <stdlib.h>

#include <cassert>

#include "platform/device/WebAddress.h"
#include "platform/log/Log.h"

namespace qb {
namespace fs = std::filesystem;

RecordingDevice::RecordingDevice(DeviceOverrides overrides) : overrides_(std::move(overrides)) {}

RecordingDevice::~RecordingDevice() {
  // Only a folder made by DataFolder is named here, so one given in the overrides is never
  // deleted.
  if (!ownFolder_.empty()) {
    std::error_code ec;
    fs::remove_all(ownFolder_, ec);
  }
}

int RecordingDevice::SystemMemoryMB() const { return overrides_.systemMemoryMB.value_or(4096); }

bool RecordingDevice::InternetReachable() const {
  // offline wins over the other setting, so SetInternetReachable(true) has no effect while it is
  // set.
  return !overrides_.offline && overrides_.internetReachable.value_or(true);
}

std::string RecordingDevice::PackageIdentifier() const { return overrides_.packageIdentifier; }

void RecordingDevice::Vibrate(int milliseconds) {
  assert(milliseconds >= 0);
  vibrations_.push_back(milliseconds);
  Log::Debugf("device: vibrate {} ms (recorded)", milliseconds);
}

bool RecordingDevice::OpenAddress(std::string_view address) {
  if (!IsOpenableWebAddress(address)) {
    Log::Errorf("device: refused to open the address {}", QuoteForLog(address));
    return false;
  }
  openedAddresses_.emplace_back(address);
  Log::Infof("device: open {} (recorded)", address);
  return true;
}

bool RecordingDevice::Share(std::string_view subject, std::string_view text) {
  shares_.push_back({std::string(subject), std::string(text)});
  notice_ = "Copied to the clipboard";
  return true;
}

std::optional<std::string> RecordingDevice::TakeNotice() {
  std::optional<std::string> out = std::move(notice_);
  // Moving from an optional leaves it holding a moved-from string, so without the reset the next
  // call would return a notice again.
  notice_.reset();
  return out;
}

void RecordingDevice::Quit() { quit_ = true; }

bool RecordingDevice::QuitRequested() const { return quit_; }

fs::path RecordingDevice::DataFolder() const {
  if (overrides_.dataFolder) {
    std::error_code ec;
    fs::create_directories(*overrides_.dataFolder, ec);
    if (ec) Log::Errorf("device: cannot make the data folder {}: {}", overrides_.dataFolder->string(), ec.message());
    return *overrides_.dataFolder;
  }
  // The folder is made on the first call and reused, so repeated calls agree on the path. If
  // making it fails, the member stays empty, an empty path is returned and the next call tries
  // again.
  if (ownFolder_.empty()) {
    std::error_code ec;
    fs::path temp = fs::temp_directory_path(ec);
    std::string pattern = ((ec ? fs::path("/tmp") : temp) / "quembly-device-XXXXXX").string();
    // mkdtemp creates the folder and replaces the X characters in place, so afterwards pattern
    // holds the real name.
    if (mkdtemp(pattern.data())) {
      ownFolder_ = pattern;
    } else {
      Log::Errorf("device: cannot make a temporary data folder in {}", temp.string());
    }
  }
  return ownFolder_;
}

}  // namespace qb
