/*
 * Asks the Linux system for memory size, network state and a data folder, and starts programs
 * detached from the game. The functions share no state and can be called in any order. Failures
 * come back as plain values: 0, false, a fallback path or an error text.
 */
#include "platform/device/DeviceProbes.h"

#include <errno.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/sysinfo.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cassert>
#include <thread>

extern char** environ;

namespace qb {

int ReadSystemMemoryMB() {
  struct sysinfo info {};
  if (sysinfo(&info) != 0) return 0;
  // totalram counts units of mem_unit bytes, so it is widened before multiplying. For example,
  // 2097152 units of 4096 bytes are 8589934592 bytes, which the division below turns into 8192 MB.
  unsigned long long bytes = static_cast<unsigned long long>(info.totalram) * info.mem_unit;
  return static_cast<int>(bytes / (1024ull * 1024ull));
}

bool HasNetworkInterfaceUp() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool found = false;
  // The list holds an entry per address, so one interface can appear several times; the first
  // match ends the walk.
  for (ifaddrs* a = list; a && !found; a = a->ifa_next) {
    // An interface without an address has a null pointer here, which must be skipped before
    // reading the family.
    if (!a->ifa_addr) continue;
    int family = a->ifa_addr->sa_family;
    if (family != AF_INET && family != AF_INET6) continue;
    unsigned flags = a->ifa_flags;
    found = (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
  }
  freeifaddrs(list);
  return found;
}

std::filesystem::path DataFolderFor(const char* xdgDataHome, const char* home, std::string_view appFolder) {
  namespace fs = std::filesystem;
  // The XDG rule ignores relative paths: they would depend on where the game was started.
  if (xdgDataHome && *xdgDataHome && fs::path(xdgDataHome).is_absolute()) {
    return fs::path(xdgDataHome) / appFolder;
  }
  if (home && *home) return fs::path(home) / ".local" / "share" / appFolder;
  // getpwuid_r puts the strings of the entry into this buffer, so pw_dir is valid only while the
  // buffer lives.
  std::string buffer(16384, '\0');
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
      *found->pw_dir) {
    return fs::path(found->pw_dir) / ".local" / "share" / appFolder;
  }
  std::error_code ec;
  fs::path temp = fs::temp_directory_path(ec);
  return (ec ? fs::path("/tmp") : temp) / appFolder;
}

bool SpawnDetached(const std::vector<std::string>& args, std::string& error) {
  assert(!args.empty());
  if (args.empty() || args[0].empty()) {
    error = "no program given";
    return false;
  }
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  // The pointers borrow from args, which outlives the spawn call; the cast only satisfies the C
  // signature.
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // Our sockets and files are none of the browser's business.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  // A blocked signal mask and ignored signals would carry over into the new program. It starts
  // with nothing blocked and SIGPIPE at its default action, and both settings take effect only
  // through the flags set below.
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    // posix_spawnp returns the error number itself, so errno is not consulted.
    error = strerror(rc);
    return false;
  }
  // The pid is captured by value because the detached thread outlives this call. The loop repeats
  // the wait when a signal interrupts it.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace qb
