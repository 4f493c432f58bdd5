#pragma once
// What a test, a demo or the command line may set about the device. Unset values come from the
// machine; the defaults written here are the build's.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qb {

struct DeviceOverrides {
  // Reported instead of the machine's memory size.
  std::optional<int> systemMemoryMB;
  // Reported instead of looking at the network interfaces.
  std::optional<bool> internetReachable;
  // Plays as with no network at all: the internet is never reachable, whatever else is set.
  bool offline = false;
  // The identifier under which the store lists the game.
  std::string packageIdentifier = "com.quembly.game";
  // Used instead of the usual data folder (XDG_DATA_HOME or ~/.local/share, then dataFolderName).
  std::optional<std::filesystem::path> dataFolder;
  std::string dataFolderName = "quembly";
  // The program that opens an address in the browser or store; found on PATH unless it holds '/'.
  // It is run with exactly one argument, the address.
  std::string opener = "xdg-open";
  // Starts the opener from its argument vector ({opener, address}); false with `error` when it
  // cannot. Unset: SpawnDetached (no shell, nothing inherited). Tests put their own here to see
  // exactly what would be run.
  std::function<bool(const std::vector<std::string>& argv, std::string& error)> spawn;
};

}  // namespace qb
