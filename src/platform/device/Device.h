#pragma once
// The device and application services the game asks of the phone (or of the desktop standing
// in for it). The desktop backend is DesktopDevice; tests and headless runs use RecordingDevice.
// All calls are made from the main thread, except QuitRequested which any thread may read.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/ServiceSlot.h"

namespace qb {

class Device {
 public:
  // The device of the running game: the current one of ServiceSlot<Device>, offered by the
  // app (and tests); nullptr when none.
  static Device* Current();

  virtual ~Device() = default;

  // Physical memory in megabytes.
  virtual int SystemMemoryMB() const = 0;
  // Whether some connection to the internet seems to be there; false while offline.
  virtual bool InternetReachable() const = 0;
  // The identifier under which the store lists the game.
  virtual std::string PackageIdentifier() const = 0;
  // Vibrates for `milliseconds` (>= 0) where the device can; otherwise only notes the request.
  virtual void Vibrate(int milliseconds) = 0;
  // Opens an absolute http or https address in the system's browser or store (see
  // ParseWebAddress). Returns false, and logs, for a refused address or when no opener runs.
  virtual bool OpenAddress(std::string_view address) = 0;
  // Hands `text` (with `subject`) to the system's share facility. Returns whether it went out.
  // Leaves a short notice for the player in TakeNotice.
  virtual bool Share(std::string_view subject, std::string_view text) = 0;
  // The last notice left for the player (for example after sharing), once; then empty.
  virtual std::optional<std::string> TakeNotice() = 0;
  // Asks the game loop to end; the loop reads QuitRequested.
  virtual void Quit() = 0;
  virtual bool QuitRequested() const = 0;
  // The folder for the game's files (preferences, log, downloads). It exists after the call
  // unless it cannot be made, which is logged.
  virtual std::filesystem::path DataFolder() const = 0;
};

}  // namespace qb
