// The device in a phone's browser: what the page can tell of it, vibration through the browser,
// addresses opened in a new tab, sharing through the system's share sheet or the clipboard.
#include <emscripten.h>

#include <cassert>

#include "platform/device/DesktopDevice.h"
#include "platform/device/DeviceProbes.h"
#include "platform/device/WebAddress.h"
#include "platform/log/Log.h"

namespace qb {
namespace fs = std::filesystem;

DesktopDevice::DesktopDevice(DeviceOverrides overrides) : overrides_(std::move(overrides)) {}

DesktopDevice::~DesktopDevice() = default;

// The browser's vibration needs no device of ours.
bool DesktopDevice::OpenHaptic() {
  hapticTried_ = true;
  hapticSubsystemOurs_ = false;
  haptic_ = nullptr;
  return false;
}

void DesktopDevice::Vibrate(int milliseconds) {
  assert(milliseconds >= 0);
  if (milliseconds < 0) milliseconds = 0;
  OpenHaptic();
  // clang-format off
  const bool felt = EM_ASM_INT({
    try {
      return (navigator.vibrate && navigator.vibrate($0)) ? 1 : 0;
    } catch (e) {
      return 0;
    }
  }, milliseconds) != 0;
  // clang-format on
  if (felt) return;
  unfeltVibrations_.push_back(milliseconds);
  Log::Debugf("device: vibrate {} ms (the browser cannot)", milliseconds);
}

bool DesktopDevice::OpenAddress(std::string_view address) {
  if (!IsOpenableWebAddress(address)) {
    Log::Errorf("device: refused to open the address {}", QuoteForLog(address));
    return false;
  }
  const std::string text(address);
  if (overrides_.spawn) {
    std::string error;
    if (!overrides_.spawn({overrides_.opener, text}, error)) {
      Log::Errorf("device: cannot open {}: {}", address, error);
      return false;
    }
    return true;
  }
  // A new tab with no way back to this page. With noopener the browser answers null even when the
  // tab opened, so only a refusal it throws counts as a failure.
  // clang-format off
  const bool asked = EM_ASM_INT({
    try {
      window.open(UTF8ToString($0), '_blank', 'noopener,noreferrer');
      return 1;
    } catch (e) {
      return 0;
    }
  }, text.c_str()) != 0;
  // clang-format on
  if (!asked) {
    Log::Errorf("device: the browser refused to open {}", address);
    return false;
  }
  Log::Infof("device: opening {} in a new tab", address);
  return true;
}

bool DesktopDevice::Share(std::string_view subject, std::string_view text) {
  const std::string s(subject), t(text);
  // 2: the share sheet, 1: the clipboard, 0: neither. Both answer later; the player sees the sheet,
  // or the notice below.
  // clang-format off
  const int how = EM_ASM_INT({
    var subject = UTF8ToString($0);
    var text = UTF8ToString($1);
    try {
      if (navigator.share) {
        navigator.share({title : subject, text : text}).catch(function(e) {});
        return 2;
      }
      if (navigator.clipboard && navigator.clipboard.writeText) {
        navigator.clipboard.writeText(text).catch(function(e) {});
        return 1;
      }
    } catch (e) {
    }
    return 0;
  }, s.c_str(), t.c_str());
  // clang-format on
  if (how == 2) {
    Log::Infof("device: shared {} through the share sheet", QuoteForLog(subject));
    return true;
  }
  if (how == 1) {
    notice_ = "Copied to the clipboard";
    Log::Infof("device: shared {} on the clipboard", QuoteForLog(subject));
    return true;
  }
  notice_ = "Sharing is not available here";
  Log::Infof("device: cannot share {} (no share sheet, no clipboard)", QuoteForLog(subject));
  return false;
}

fs::path DesktopDevice::DataFolder() const {
  fs::path folder =
      overrides_.dataFolder ? *overrides_.dataFolder : DataFolderFor(nullptr, nullptr, overrides_.dataFolderName);
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) Log::Errorf("device: cannot make the data folder {}: {}", folder.string(), ec.message());
  return folder;
}

}  // namespace qb
