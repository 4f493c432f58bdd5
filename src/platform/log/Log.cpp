/*
 * Sends log lines to a spdlog logger and to the live LogCaptures. Log::Write is the common path:
 * it records the line in the captures, applies the level, then logs it; Tell and Warn also print
 * it on a Brief terminal. One process-wide state, guarded by one mutex, holds the logger, the
 * captures and the terminal mode. Each capture guards its own lines with a second mutex, taken
 * inside the first while recording.
 */
#include "platform/log/Log.h"

#include <algorithm>
#include <atomic>
#include <ctime>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace qb {
namespace {

struct LogState {
  // Guards the logger, the captures and the terminal mode. The level is atomic instead, as
  // SetLevel stores it without the lock.
  std::mutex mutex;
  std::shared_ptr<spdlog::logger> logger;
  // Not owned: each capture adds itself when made and removes itself when destroyed.
  std::vector<LogCapture*> captures;
  std::atomic<int> level{static_cast<int>(LogLevel::Info)};
  Log::Terminal terminal = Log::Terminal::Everything;
};

LogState& State() {
  static LogState* state = new LogState();  // outlives static destructors that still log
  return *state;
}

// A log name that is not a plain file (a link above all: appending through it would write
// wherever it points, as whoever runs the game) is renamed aside, so that a fresh file is made in
// its place. The rename moves the link itself; its target is never touched.
void MoveAsideUnlessPlainFile(const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // symlink_status looks at the link itself; status would follow it, and a link to a plain file
  // would pass for one.
  fs::file_status status = fs::symlink_status(path, ec);
  if (ec || !fs::exists(status) || fs::is_regular_file(status)) return;
  const std::string stamp = path.string() + ".aside-" + std::to_string(std::time(nullptr));
  std::string target = stamp;
  // The stamp counts whole seconds, so a name may be taken already: after x.aside-1000 come
  // x.aside-1000-2, x.aside-1000-3 and so on.
  for (int n = 2; fs::exists(fs::symlink_status(target, ec)); ++n) target = stamp + "-" + std::to_string(n);
  fs::rename(path, target, ec);
  if (ec) {
    // Printed directly, as the logger for this file is still being built.
    fmt::print(stderr, "log: {} is not a plain file and cannot be moved aside ({})\n", path.string(), ec.message());
  } else {
    fmt::print(stderr, "log: {} was not a plain file: moved aside to {}\n", path.string(), target);
  }
}

// A file that cannot be opened costs only the file sink. With no sinks at all the logger is still
// valid and drops what it gets.
std::shared_ptr<spdlog::logger> MakeLogger(const std::string& dataDir, bool toStderr) {
  std::vector<spdlog::sink_ptr> sinks;
  if (toStderr) sinks.push_back(std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
  if (!dataDir.empty()) {
    try {
      std::filesystem::create_directories(dataDir);
      const std::filesystem::path file = std::filesystem::path(dataDir) / Log::kFileName;
      MoveAsideUnlessPlainFile(file);
      // Only a plain file is opened: a name that is still not one is left out of the log.
      std::error_code ec;
      // Looked at again because the move may have failed. A name that does not exist passes, and
      // the sink creates the file.
      std::filesystem::file_status status = std::filesystem::symlink_status(file, ec);
      if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        throw std::runtime_error("it is not a plain file");
      // Rotated files are renamed, never opened through a link: a rename replaces a link.
      sinks.push_back(std::make_shared<spdlog::sinks::rotating_file_sink_mt>(file.string(), Log::kFileBytes,
                                                                             Log::kOldFiles, false));
    } catch (const std::exception& e) {
      fmt::print(stderr, "log: cannot open the log file in {}: {}\n", dataDir, e.what());
    }
  }
  auto logger = std::make_shared<spdlog::logger>("quembly", sinks.begin(), sinks.end());
  logger->set_pattern("%Y-%m-%d %H:%M:%S.%e %^%l%$ %v");
  // Lets everything through, since Write has already applied the level.
  logger->set_level(spdlog::level::trace);
  // Info and error lines are flushed at once; debug lines may stay buffered until the next of
  // those.
  logger->flush_on(spdlog::level::info);
  return logger;
}

}  // namespace

void Log::Configure(const std::string& dataDir, Terminal terminal) {
  // Built before the lock is taken, so opening files does not hold up threads that are logging.
  auto logger = MakeLogger(dataDir, terminal == Terminal::Everything);
  std::lock_guard lock(State().mutex);
  State().logger = std::move(logger);
  State().terminal = terminal;
}

void Log::Tell(std::string_view line) {
  // Write takes the same mutex, which is not recursive, so it must return before the lock below is
  // taken.
  Write(LogLevel::Info, line);
  std::lock_guard lock(State().mutex);
  // Only Brief prints here: with Everything the logger's stderr sink has the line already, and it
  // would show twice.
  if (State().terminal == Terminal::Brief) fmt::print(stderr, "{}\n", line);
}

void Log::Warn(std::string_view line) {
  Write(LogLevel::Error, line);
  std::lock_guard lock(State().mutex);
  if (State().terminal == Terminal::Brief) fmt::print(stderr, "warning: {}\n", line);
}

void Log::SetLevel(LogLevel level) { State().level = static_cast<int>(level); }

void Log::Write(LogLevel level, std::string_view line) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  // Captures come before the level check, so they also get lines the logger drops: at the default
  // Info (1), a Debug line (0) is recorded but not logged.
  for (auto* c : s.captures) c->Record(level, line);
  if (static_cast<int>(level) < s.level) return;
  // Lines written before any Configure go to stderr. A logger configured with Terminal::Off is not
  // null, so it stays silent.
  if (!s.logger) s.logger = MakeLogger("", true);
  switch (level) {
    case LogLevel::Debug:
      s.logger->debug("{}", line);
      break;
    case LogLevel::Info:
      s.logger->info("{}", line);
      break;
    case LogLevel::Error:
      s.logger->error("{}", line);
      break;
  }
}

LogCapture::LogCapture() {
  std::lock_guard lock(State().mutex);
  State().captures.push_back(this);
}

LogCapture::~LogCapture() {
  // Waits for a Write in progress, so no thread is still recording into this capture when its
  // members go.
  std::lock_guard lock(State().mutex);
  auto& v = State().captures;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void LogCapture::Record(LogLevel level, std::string_view line) {
  std::lock_guard lock(mutex_);
  lines_.push_back({level, std::string(line)});
}

// Returns a copy, which stays valid while other threads go on recording.
std::vector<LogLine> LogCapture::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

bool LogCapture::Contains(std::string_view needle) const { return Count(needle) > 0; }

bool LogCapture::Contains(LogLevel level, std::string_view needle) const {
  std::lock_guard lock(mutex_);
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const LogLine& l) { return l.level == level && l.text.find(needle) != std::string::npos; });
}

// Counts lines, not occurrences: a line holding the needle twice adds 1. An empty needle matches
// every line.
int LogCapture::Count(std::string_view needle) const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
                                        [&](const LogLine& l) { return l.text.find(needle) != std::string::npos; }));
}

void LogCapture::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace qb
