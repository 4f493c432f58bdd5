#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "HostileAddresses.h"
#include "platform/device/DesktopDevice.h"
#include "platform/device/DeviceProbes.h"
#include "platform/device/RecordingDevice.h"
#include "platform/device/WebAddress.h"
#include "platform/log/Log.h"
#include "support/TempFolder.h"

namespace qb {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

using quembly::test::TempFolder;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// What one run of the recording opener saw.
struct OpenerRun {
  std::vector<std::string> args;
  bool sawLeakedDescriptor = false;
};

// Stands in for xdg-open: each run writes its arguments, NUL-terminated, to a file of its own
// (named after its process id, moved into place when complete), and notes whether descriptor
// `watchedFd` was passed down to it.
class RecordingOpener {
 public:
  RecordingOpener(const fs::path& dir, int watchedFd) : dir_(dir / "runs") {
    fs::create_directories(dir_);
    script_ = dir / "opener.sh";
    std::ofstream out(script_);
    out << "#!/bin/sh\n"
        << "out='" << dir_.string() << "'/run.$$\n"
        << "{ for a in \"$@\"; do printf '%s\\0' \"$a\"; done\n"
        << "  if [ -e /proc/$$/fd/" << watchedFd << " ]; then printf 'LEAKED\\n'; fi\n"
        << "} > \"$out.tmp\" && mv \"$out.tmp\" \"$out\"\n";
    out.close();
    fs::permissions(script_, fs::perms::owner_all);
  }

  std::string path() const { return script_.string(); }

  // The finished runs so far.
  std::vector<OpenerRun> Runs() const {
    std::vector<OpenerRun> runs;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      if (entry.path().extension() == ".tmp") continue;
      std::string data = ReadFile(entry.path());
      OpenerRun run;
      const std::string leaked = "LEAKED\n";
      if (data.size() >= leaked.size() && data.compare(data.size() - leaked.size(), leaked.size(), leaked) == 0) {
        run.sawLeakedDescriptor = true;
        data.resize(data.size() - leaked.size());
      }
      std::size_t start = 0;
      for (std::size_t i = 0; i < data.size(); ++i) {
        if (data[i] == '\0') {
          run.args.push_back(data.substr(start, i - start));
          start = i + 1;
        }
      }
      runs.push_back(run);
    }
    return runs;
  }

  // Waits until `count` runs have finished (or 10 s pass).
  std::vector<OpenerRun> WaitForRuns(std::size_t count) const {
    auto until = std::chrono::steady_clock::now() + 10s;
    std::vector<OpenerRun> runs = Runs();
    while (runs.size() < count && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(5ms);
      runs = Runs();
    }
    return runs;
  }

  void Clear() const {
    for (const auto& entry : fs::directory_iterator(dir_)) fs::remove(entry.path());
  }

 private:
  fs::path dir_;
  fs::path script_;
};

class OpenAddressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    // A descriptor opened without close-on-exec, as careless code elsewhere might.
    leakyFd_ = open("/dev/null", O_RDONLY);
    ASSERT_GE(leakyFd_, 3);
    opener_ = std::make_unique<RecordingOpener>(folder_.path(), leakyFd_);
    DeviceOverrides overrides;
    overrides.opener = opener_->path();
    device_ = std::make_unique<DesktopDevice>(overrides);
  }
  void TearDown() override {
    if (leakyFd_ >= 0) close(leakyFd_);
  }

  TempFolder folder_;
  int leakyFd_ = -1;
  std::unique_ptr<RecordingOpener> opener_;
  std::unique_ptr<DesktopDevice> device_;
};

TEST_F(OpenAddressTest, AcceptedAddressArrivesAsExactlyOneArgument) {
  const std::string pwned = (folder_.dir() / "pwned").string();
  // Each of these would do harm if a shell ever saw it; they are legal addresses all the same.
  const std::string addresses[] = {
      "https://play.google.com/store/apps/details?id=com.quembly.game&hl=en",
      "https://example.com/?q=$(touch$IFS'" + pwned + "')",
      "https://example.com/;touch$IFS'" + pwned + "';#frag",
      "HTTP://example.com/it's*(fine)!&&x=$HOME",
      "http://[::1]:8080/%20x",
  };
  for (const auto& address : addresses) {
    SCOPED_TRACE(address);
    opener_->Clear();
    ASSERT_TRUE(device_->OpenAddress(address));
    auto runs = opener_->WaitForRuns(1);
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs[0].args.size(), 1u);
    EXPECT_EQ(runs[0].args[0], address);
    EXPECT_FALSE(runs[0].sawLeakedDescriptor) << "the opener inherited one of our descriptors";
  }
  EXPECT_FALSE(fs::exists(pwned));
}

TEST_F(OpenAddressTest, RefusedAddressesNeverStartTheOpener) {
  const std::string pwned = (folder_.dir() / "pwned").string();
  const std::string refused[] = {
      "https://example.com/$(touch " + pwned + ")",
      "https://example.com/`touch " + pwned + "`",
      "https://example.com/;touch " + pwned,
      "https://example.com/\ntouch " + pwned,
      "https://example.com|touch " + pwned,
      "-https://example.com/",
      "file:///etc/passwd",
      "javascript:alert(1)",
  };
  LogCapture log;
  for (const auto& address : refused) EXPECT_FALSE(device_->OpenAddress(address)) << address;
  EXPECT_EQ(log.Count("refused to open"), static_cast<int>(std::size(refused)));
  for (const auto& address : test::HostileAddresses())
    EXPECT_FALSE(device_->OpenAddress(address)) << QuoteForLog(address);

  // One accepted address afterwards: once it has run, any stray run would have shown up too.
  ASSERT_TRUE(device_->OpenAddress("https://example.com/after"));
  auto runs = opener_->WaitForRuns(1);
  std::this_thread::sleep_for(200ms);
  runs = opener_->Runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].args, std::vector<std::string>{"https://example.com/after"});
  EXPECT_FALSE(fs::exists(pwned));
}

// The spawn put in place of the real one sees every argument vector the device would run.
TEST(OpenAddressSpawnTest, OnlyWebAddressesAreRunAndEachAsOneArgument) {
  std::vector<std::vector<std::string>> runs;
  DeviceOverrides overrides;
  overrides.opener = "/usr/bin/xdg-open";
  overrides.spawn = [&runs](const std::vector<std::string>& argv, std::string&) {
    runs.push_back(argv);
    return true;
  };
  DesktopDevice device(overrides);

  const std::vector<std::string> hostile = test::HostileAddresses();
  ASSERT_GE(hostile.size(), 50u);
  LogCapture log;
  for (const auto& address : hostile) EXPECT_FALSE(device.OpenAddress(address)) << QuoteForLog(address);
  EXPECT_TRUE(runs.empty()) << "a refused address reached the opener: " << QuoteForLog(runs.front().back());
  EXPECT_EQ(log.Count("refused to open"), static_cast<int>(hostile.size()));

  // Legal addresses full of what a shell would act on go through whole, as one argument.
  const std::vector<std::string> legal = {
      "https://store.quembly.example/store/apps/details?id=com.quembly.game",
      "https://quembly.example/privacy-policy.html",
      "http://example.com/?a=$(id)&b=;id;&c='x'!*(+)",
      "HTTPS://EXAMPLE.COM:8443/%2Fetc%2Fpasswd#$HOME",
      "https://" + std::string(63, 'a') + ".example/" + std::string(1900, 'b'),
  };
  for (const auto& address : legal) EXPECT_TRUE(device.OpenAddress(address)) << address.substr(0, 80);
  ASSERT_EQ(runs.size(), legal.size());
  for (std::size_t i = 0; i < legal.size(); ++i) {
    EXPECT_EQ(runs[i], (std::vector<std::string>{"/usr/bin/xdg-open", legal[i]}));
  }
}

TEST(OpenAddressSpawnTest, AnOpenerThatCannotStartIsAFailure) {
  DeviceOverrides overrides;
  overrides.spawn = [](const std::vector<std::string>&, std::string& error) {
    error = "No such file or directory";
    return false;
  };
  DesktopDevice device(overrides);
  LogCapture log;
  EXPECT_FALSE(device.OpenAddress("https://example.com/"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "No such file or directory"));
}

TEST_F(OpenAddressTest, MissingOpenerIsReportedAsFailure) {
  DeviceOverrides overrides;
  overrides.opener = (folder_.dir() / "no-such-opener").string();
  DesktopDevice device(overrides);
  LogCapture log;
  EXPECT_FALSE(device.OpenAddress("https://example.com/"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no-such-opener"));
}

TEST(RecordingDeviceTest, RecordsWhatTheGameAskedFor) {
  RecordingDevice device;
  device.Vibrate(100);
  device.Vibrate(0);
  device.Vibrate(250);
  EXPECT_EQ(device.vibrations(), (std::vector<int>{100, 0, 250}));

  EXPECT_TRUE(device.OpenAddress("https://play.google.com/store/apps/details?id=com.quembly.game"));
  EXPECT_FALSE(device.OpenAddress("file:///etc/passwd"));
  EXPECT_EQ(device.openedAddresses(),
            std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.quembly.game"});

  EXPECT_FALSE(device.TakeNotice().has_value());
  EXPECT_TRUE(device.Share("Velmora", "https://example.com/store"));
  ASSERT_EQ(device.shares().size(), 1u);
  EXPECT_EQ(device.shares()[0].subject, "Velmora");
  EXPECT_EQ(device.shares()[0].text, "https://example.com/store");
  EXPECT_TRUE(device.TakeNotice().has_value());
  EXPECT_FALSE(device.TakeNotice().has_value()) << "a notice is shown once";

  EXPECT_FALSE(device.QuitRequested());
  device.Quit();
  EXPECT_TRUE(device.QuitRequested());
}

TEST(RecordingDeviceTest, DefaultDataFolderIsItsOwnAndGoesAway) {
  fs::path folder;
  {
    RecordingDevice device;
    folder = device.DataFolder();
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(device.DataFolder(), folder);
    RecordingDevice other;
    EXPECT_NE(other.DataFolder(), folder);
  }
  EXPECT_FALSE(fs::exists(folder));
}

// Both backends answer the overridable values the same way.
template <typename T>
class DeviceValuesTest : public ::testing::Test {};
using Backends = ::testing::Types<RecordingDevice, DesktopDevice>;
TYPED_TEST_SUITE(DeviceValuesTest, Backends);

TYPED_TEST(DeviceValuesTest, MemoryOverrideIsReportedAsGiven) {
  for (int mb : {512, 1799, 1800, 3799, 3800, 12000}) {
    DeviceOverrides overrides;
    overrides.systemMemoryMB = mb;
    TypeParam device(overrides);
    EXPECT_EQ(device.SystemMemoryMB(), mb);
  }
}

TYPED_TEST(DeviceValuesTest, OfflineIsNeverReachable) {
  struct Case {
    std::optional<bool> reachable;
    bool offline;
    bool expected;
  };
  const Case cases[] = {
      {true, false, true},
      {false, false, false},
      {true, true, false},
      {std::nullopt, true, false},
  };
  for (const auto& c : cases) {
    DeviceOverrides overrides;
    overrides.internetReachable = c.reachable;
    overrides.offline = c.offline;
    TypeParam device(overrides);
    EXPECT_EQ(device.InternetReachable(), c.expected);
  }
}

TYPED_TEST(DeviceValuesTest, PackageIdentifierAndDataFolderOverrides) {
  EXPECT_EQ(TypeParam().PackageIdentifier(), "com.quembly.game");
  TempFolder temp;
  DeviceOverrides overrides;
  overrides.packageIdentifier = "com.example.other";
  overrides.dataFolder = temp.dir() / "given" / "place";
  TypeParam device(overrides);
  EXPECT_EQ(device.PackageIdentifier(), "com.example.other");
  EXPECT_EQ(device.DataFolder(), temp.dir() / "given" / "place");
  EXPECT_TRUE(fs::is_directory(temp.dir() / "given" / "place"));
}

TEST(DesktopDeviceTest, MemoryIsTheMachines) {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  long kb = 0;
  while (meminfo >> key) {
    if (key == "MemTotal:") {
      meminfo >> kb;
      break;
    }
  }
  ASSERT_GT(kb, 0);
  DesktopDevice device;
  EXPECT_NEAR(device.SystemMemoryMB(), kb / 1024, 1);
}

TEST(DesktopDeviceTest, DataFolderFollowsXdgDataHome) {
  TempFolder temp;
  const char* saved = getenv("XDG_DATA_HOME");
  std::string restore = saved ? saved : "";
  setenv("XDG_DATA_HOME", temp.path().c_str(), 1);
  DesktopDevice device;
  fs::path folder = device.DataFolder();
  if (saved) {
    setenv("XDG_DATA_HOME", restore.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
  EXPECT_EQ(folder, temp.dir() / "quembly");
  EXPECT_TRUE(fs::is_directory(folder));
}

TEST(DataFolderForTest, FollowsTheXdgRule) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
  };
  const Case cases[] = {
      {"/data/xdg", "/home/player", "/data/xdg/quembly"},
      {"", "/home/player", "/home/player/.local/share/quembly"},
      {nullptr, "/home/player", "/home/player/.local/share/quembly"},
      {"relative/data", "/home/player", "/home/player/.local/share/quembly"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DataFolderFor(c.xdg, c.home, "quembly"), fs::path(c.expected)) << (c.xdg ? c.xdg : "(unset)");
  }
  fs::path fallback = DataFolderFor(nullptr, nullptr, "quembly");
  EXPECT_TRUE(fallback.is_absolute());
  EXPECT_EQ(fallback.filename(), "quembly");
}

TEST(DesktopDeviceTest, VibrationWithoutHapticDeviceIsRecordedAndLogged) {
  LogCapture log;
  DesktopDevice device;
  device.Vibrate(100);
  if (device.unfeltVibrations().empty()) GTEST_SKIP() << "this machine has a haptic device";
  EXPECT_EQ(device.unfeltVibrations(), std::vector<int>{100});
  EXPECT_TRUE(log.Contains(LogLevel::Debug, "vibrate 100 ms"));
}

TEST(DesktopDeviceTest, ShareUsesTheClipboardWhenVideoRuns) {
  DesktopDevice device;
  ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  EXPECT_FALSE(device.Share("Velmora", "https://example.com/store"));
  auto notice = device.TakeNotice();
  ASSERT_TRUE(notice.has_value());
  EXPECT_FALSE(notice->empty());

  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  EXPECT_TRUE(device.Share("Velmora", "https://example.com/store"));
  char* text = SDL_GetClipboardText();
  EXPECT_STREQ(text, "https://example.com/store");
  SDL_free(text);
  EXPECT_TRUE(device.TakeNotice().has_value());
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(DesktopDeviceTest, QuitSetsTheFlagTheLoopReads) {
  DesktopDevice device;
  EXPECT_FALSE(device.QuitRequested());
  device.Quit();
  EXPECT_TRUE(device.QuitRequested());
}

}  // namespace
}  // namespace qb
