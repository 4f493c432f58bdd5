#pragma once
// What the desktop backend reads from the machine, each as a plain function.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

// Physical memory in megabytes from sysinfo(2); 0 when it cannot be read.
int ReadSystemMemoryMB();

// True when an interface other than loopback is up and running with an IPv4 or IPv6 address.
bool HasNetworkInterfaceUp();

// The XDG rule: $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share, then
// `appFolder`. With neither usable, the user database's home, then the temporary folder.
// Null or empty values count as unset.
std::filesystem::path DataFolderFor(const char* xdgDataHome, const char* home, std::string_view appFolder);

// Starts `argv[0]` (searched on PATH unless it holds '/') with exactly the given argument vector,
// no shell in between, standard input from /dev/null and no descriptor past 2 inherited. Does not
// wait: a background thread reaps the child when it ends, so it never lingers as a zombie.
// Returns false with `error` set when the program could not be started.
bool SpawnDetached(const std::vector<std::string>& argv, std::string& error);

}  // namespace qb
