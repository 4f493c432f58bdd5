// The game killed with SIGKILL at random moments while the autopilot plays: after every kill the
// save opens sound (integrity "ok") and holds every value whose write had returned before the
// kill, and nothing the game never wrote.
//
// The game runs as its own program (`quembly --headless --autoplay N --offline`) and tells us each
// write through --report-writes (a pipe). Half the kills land at a random time, half right as a
// chosen write begins, where a write is most likely cut in two. Every run starts on the save the
// last kill left, so a save is reopened straight after a kill, as on a phone.
//
// The short run here makes 20 kills. scripts/killtest makes 200 (QUEMBLY_KILLS); other settings:
// QUEMBLY_KILL_JOBS (games at once, default 4), QUEMBLY_KILL_SEED, QUEMBLY_BINARY (the game).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/log/Log.h"
#include "platform/prefs/SqlitePreferenceStore.h"
#include "platform/prefs/WriteReport.h"
#include "support/TempFolder.h"

extern char** environ;

namespace quembly::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using qb::ReportedValue;
using qb::ReportedWrite;

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  if (!v || !*v) return fallback;
  return std::atoi(v);
}

std::string GameBinary() {
  if (const char* v = std::getenv("QUEMBLY_BINARY"); v && *v) return v;
  return std::string(QUEMBLY_TEST_BINARY_DIR) + "/quembly";
}

std::string Describe(const ReportedValue& v) {
  switch (v.kind) {
    case ReportedValue::Kind::Absent:
      return "absent";
    case ReportedValue::Kind::Int:
      return "int " + std::to_string(v.number);
    case ReportedValue::Kind::Text:
      return "text of " + std::to_string(v.text.size()) + " bytes \"" + qb::EscapeForReport(v.text.substr(0, 60)) +
             "\"";
  }
  return "?";
}

// What the save holds under `key`, told apart by kind.
ReportedValue ValueIn(const qb::SqlitePreferenceStore& store, const std::string& key) {
  ReportedValue v;
  if (!store.HasKey(key)) return v;
  if (store.GetInt(key, 0) == store.GetInt(key, 1)) {
    v.kind = ReportedValue::Kind::Int;
    v.number = store.GetInt(key, 0);
  } else {
    v.kind = ReportedValue::Kind::Text;
    v.text = store.GetString(key);
  }
  return v;
}

// Every key in a save file, read with a connection of our own.
std::vector<std::string> KeysIn(const std::string& file) {
  std::vector<std::string> keys;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key FROM prefs", -1, &st, nullptr) == SQLITE_OK) {
      while (sqlite3_step(st) == SQLITE_ROW) {
        const char* bytes = static_cast<const char*>(sqlite3_column_blob(st, 0));
        keys.emplace_back(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
      }
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return keys;
}

// One game, started with its write report on a pipe and its output thrown away.
class GameProcess {
 public:
  GameProcess(const std::string& dataDir, unsigned seed) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    read_ = fds[0];
    const std::vector<std::string> args = {
        GameBinary(), "--headless", "--offline",          "--autoplay",      "100000", "--data-dir",
        dataDir,      "--seed",     std::to_string(seed), "--report-writes", "3"};
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);  // dup2 clears close-on-exec
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) pid_ = -1;
  }
  ~GameProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (read_ >= 0) close(read_);
  }
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  bool started() const { return pid_ > 0 && read_ >= 0; }

  // Reads what the game reports until `until` passes or, when `atRecord` > 0, until that many
  // write records have come; then kills it. Returns how it ended (false: it exited by itself).
  bool RunAndKill(Clock::time_point until, int atRecord) {
    int records = 0;
    bool open = true;
    while (open && Clock::now() < until) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
      pollfd p{read_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(std::max<long long>(left, 0))) <= 0) continue;
      char buf[65536];
      const ssize_t n = read(read_, buf, sizeof buf);
      if (n <= 0) {
        open = false;
        break;
      }
      for (ssize_t i = 0; i < n; ++i) {
        // A record starts after a line feed with a kind letter; a "." line is no record.
        if (atRecord > 0 && (report_.empty() || report_.back() == '\n') && buf[i] != '.') ++records;
        report_ += buf[i];
      }
      if (atRecord > 0 && records >= atRecord) break;
    }
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    // Whatever reached the pipe before the kill.
    char buf[65536];
    for (ssize_t n; (n = read(read_, buf, sizeof buf)) > 0;) report_.append(buf, static_cast<std::size_t>(n));
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }

  const std::string& report() const { return report_; }

 private:
  pid_t pid_ = -1;
  int read_ = -1;
  std::string report_;
};

// Copies the save as the kill left it (file, WAL and shared memory) for checking, so that the
// next game still opens the killed save itself.
void CopySave(const fs::path& from, const fs::path& to) {
  fs::remove_all(to);
  fs::create_directories(to);
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const fs::path f = from / (std::string(qb::SqlitePreferenceStore::kFileName) + suffix);
    if (fs::exists(f)) fs::copy_file(f, to / f.filename());
  }
}

struct Totals {
  int kills = 0;
  int killedMidWrite = 0;    // a write had begun and not returned
  int beforeFirstWrite = 0;  // killed before the save was first written
  long long writesChecked = 0;
  long long keysChecked = 0;
};

// One line of games: play, kill, check, again, on the same save.
class KillLine {
 public:
  KillLine(fs::path dir, unsigned seed) : dir_(std::move(dir)), rng_(seed) {}

  // Plays and kills once; adds faults to `faults`. `alwaysAtWrite` makes it a kill as a write begins.
  void Once(Totals& totals, std::vector<std::string>& faults, bool alwaysAtWrite = false) {
    const fs::path data = dir_ / "data";
    const fs::path check = dir_ / "check";
    const int run = runs_++;
    const bool atWrite = rng_() % 2 == 0 || alwaysAtWrite;
    const int atRecord = atWrite ? 1 + static_cast<int>(rng_() % 14) : 0;
    const auto delay = std::chrono::milliseconds(atWrite ? 4000 : rng_() % 1500);
    std::ostringstream where;
    where << dir_.filename().string() << " run " << run << " (" << (atWrite ? "at write " : "after ms ")
          << (atWrite ? atRecord : static_cast<int>(delay.count())) << ")";

    GameProcess game(data.string(), static_cast<unsigned>(rng_()));
    if (!game.started()) {
      faults.push_back(where.str() + ": the game could not be started: " + GameBinary());
      return;
    }
    if (!game.RunAndKill(Clock::now() + delay, atRecord)) {
      faults.push_back(where.str() + ": the game ended before it was killed");
      return;
    }
    std::string error;
    const auto writes = qb::ParseWriteReport(game.report(), &error);
    if (!writes) {
      faults.push_back(where.str() + ": the write report cannot be read: " + error);
      return;
    }

    // What must be in the save now: every returned write on top of the last check, and for a
    // write under way either its old or its new value.
    std::optional<ReportedWrite> underWay;
    for (const ReportedWrite& w : *writes) {
      if (w.returned) {
        expected_[w.key] = w.value;
      } else {
        underWay = w;
      }
    }
    ++totals.kills;
    totals.writesChecked += static_cast<long long>(writes->size());
    if (underWay) ++totals.killedMidWrite;
    if (writes->empty() && expected_.empty()) ++totals.beforeFirstWrite;

    CopySave(data, check);
    qb::LogCapture log;
    {
      qb::SqlitePreferenceStore store(check.string());
      for (const qb::LogLine& line : log.Lines()) {
        if (line.level == qb::LogLevel::Error)
          faults.push_back(where.str() + ": opening the save logged: " + line.text);
      }
      const std::string integrity = store.IntegrityCheck();
      if (integrity != "ok") faults.push_back(where.str() + ": integrity check: " + integrity);
      for (auto& [key, want] : expected_) {
        ++totals.keysChecked;
        ReportedValue got = ValueIn(store, key);
        if (got == want) continue;
        if (underWay && underWay->key == key && got == underWay->value) {
          want = got;
          continue;
        }
        faults.push_back(where.str() + ": \"" + qb::EscapeForReport(key) + "\" holds " + Describe(got) +
                         ", written was " + Describe(want));
        want = got;  // judge the next run against what is really there
      }
      if (underWay && !expected_.count(underWay->key)) {
        ReportedValue got = ValueIn(store, underWay->key);
        if (got == underWay->value || got.kind == ReportedValue::Kind::Absent) {
          expected_[underWay->key] = got;
        } else {
          faults.push_back(where.str() + ": \"" + qb::EscapeForReport(underWay->key) + "\" holds " + Describe(got) +
                           " though only " + Describe(underWay->value) + " was being written");
        }
      }
    }
    // Nothing the game never wrote.
    for (const std::string& key : KeysIn((check / qb::SqlitePreferenceStore::kFileName).string())) {
      if (!expected_.count(key))
        faults.push_back(where.str() + ": the save holds \"" + qb::EscapeForReport(key) +
                         "\", which no write put there");
    }
  }

 private:
  fs::path dir_;
  std::mt19937 rng_;
  int runs_ = 0;
  std::map<std::string, ReportedValue> expected_;  // keys never written read as absent
};

TEST(KillTest, NothingThatWasSavedIsLostToAKill) {
  const std::string binary = GameBinary();
  ASSERT_TRUE(fs::exists(binary)) << "the game is not built: " << binary
                                  << " (build the quembly target, or set QUEMBLY_BINARY)";
  const int kills = std::max(1, EnvInt("QUEMBLY_KILLS", 20));
  const int jobs = std::clamp(EnvInt("QUEMBLY_KILL_JOBS", 4), 1, kills);
  const unsigned seed =
      static_cast<unsigned>(EnvInt("QUEMBLY_KILL_SEED", static_cast<int>(std::random_device{}() & 0x7fffffff)));
  TempFolder folder("quembly-killtest");
  ASSERT_FALSE(folder.path().empty());
  const fs::path root = folder.dir();

  Totals totals;
  std::vector<std::string> faults;
  std::mutex mutex;
  const auto started = Clock::now();
  std::vector<std::thread> lines;
  for (int j = 0; j < jobs; ++j) {
    const int share = kills / jobs + (j < kills % jobs ? 1 : 0);
    lines.emplace_back([&, j, share] {
      KillLine line(root / ("line" + std::to_string(j)), seed + static_cast<unsigned>(j) * 7919u);
      for (int k = 0; k < share; ++k) {
        Totals mine;
        std::vector<std::string> found;
        line.Once(mine, found);
        std::lock_guard lock(mutex);
        totals.kills += mine.kills;
        totals.killedMidWrite += mine.killedMidWrite;
        totals.beforeFirstWrite += mine.beforeFirstWrite;
        totals.writesChecked += mine.writesChecked;
        totals.keysChecked += mine.keysChecked;
        faults.insert(faults.end(), found.begin(), found.end());
      }
    });
  }
  for (auto& t : lines) t.join();
  // The kills that matter most are those that cut a write in two. Most kills at a write do; on a
  // loaded machine the game may finish each write first, so more are made until one lands (or
  // fifty more have not).
  int extraKills = 0;
  if (totals.killedMidWrite == 0) {
    KillLine line(root / "mid-write", seed + 104729u);
    while (totals.killedMidWrite == 0 && extraKills < 50 && faults.empty()) {
      line.Once(totals, faults, true);
      ++extraKills;
    }
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();

  std::printf(
      "kill test: %d kills (seed %u, %d at once) in %.1f s; %d mid-write, %d before the first write; "
      "%lld reported writes, %lld stored values checked; %zu faults\n",
      totals.kills, seed, jobs, seconds, totals.killedMidWrite, totals.beforeFirstWrite, totals.writesChecked,
      totals.keysChecked, faults.size());
  for (const std::string& f : faults) ADD_FAILURE() << f;
  EXPECT_EQ(totals.kills, kills + extraKills);
  EXPECT_GE(totals.killedMidWrite, 1) << "no kill landed while a write was under way: the saves were never tested "
                                         "against a torn write";
  if (!faults.empty()) {
    folder.keep();
    std::printf("kill test: the saves are kept in %s\n", root.c_str());
  }
}

}  // namespace
}  // namespace quembly::test
