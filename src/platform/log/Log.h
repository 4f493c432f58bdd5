#pragma once
// The engine's log: info and error lines to standard error and to a file in the
// data folder. Tests capture lines through a LogCapture.
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <spdlog/fmt/fmt.h>

namespace qb {

enum class LogLevel { Debug, Info, Error };

namespace Log {

// The log file in the data folder. Past kFileBytes it is renamed to quembly.1.log (the older
// ones moving up to quembly.<kOldFiles>.log, the oldest dropped), so the log stays within
// (kOldFiles + 1) * kFileBytes however often the game starts.
inline constexpr const char* kFileName = "quembly.log";
inline constexpr std::size_t kFileBytes = 2 * 1024 * 1024;
inline constexpr std::size_t kOldFiles = 2;

// What standard error shows of the log. Everything: every line as the file has it. Brief: only
// what a person at the terminal needs, the lines written with Tell (plain) and Warn ("warning:"
// first). Off: nothing.
enum class Terminal { Off, Brief, Everything };

// Opens (or reopens) the log file `quembly.log` in `dataDir`; an empty dir logs to stderr only.
// Safe to call again; a file that cannot be opened is reported on stderr and skipped. A
// `quembly.log` that is a link (or anything but a plain file) is moved aside first, never
// written through.
void Configure(const std::string& dataDir, Terminal terminal);
inline void Configure(const std::string& dataDir, bool toStderr = true) {
  Configure(dataDir, toStderr ? Terminal::Everything : Terminal::Off);
}

// A line of the plain account of what the game is doing: an info line in the log, and shown on
// a Brief terminal as it stands.
void Tell(std::string_view line);
// A problem the person running the game can act on: an error line in the log, and shown on a
// Brief terminal after "warning: ".
void Warn(std::string_view line);

// Lowest level written; Debug lines are dropped by default.
void SetLevel(LogLevel level);

void Write(LogLevel level, std::string_view line);

inline void Debug(std::string_view line) { Write(LogLevel::Debug, line); }
inline void Info(std::string_view line) { Write(LogLevel::Info, line); }
inline void Error(std::string_view line) { Write(LogLevel::Error, line); }

template <typename... Args>
void Infof(fmt::format_string<Args...> f, Args&&... args) {
  Write(LogLevel::Info, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args>
void Errorf(fmt::format_string<Args...> f, Args&&... args) {
  Write(LogLevel::Error, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args>
void Tellf(fmt::format_string<Args...> f, Args&&... args) {
  Tell(fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args>
void Warnf(fmt::format_string<Args...> f, Args&&... args) {
  Warn(fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args>
void Debugf(fmt::format_string<Args...> f, Args&&... args) {
  Write(LogLevel::Debug, fmt::format(f, std::forward<Args>(args)...));
}

}  // namespace Log

struct LogLine {
  LogLevel level;
  std::string text;
};

// While alive, records every line written (from any thread). Nested captures all record.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogLine> Lines() const;
  // Whether some line contains `needle` (at the given level, or any level).
  bool Contains(std::string_view needle) const;
  bool Contains(LogLevel level, std::string_view needle) const;
  int Count(std::string_view needle) const;
  void Clear();

  void Record(LogLevel level, std::string_view line);

 private:
  mutable std::mutex mutex_;
  std::vector<LogLine> lines_;
};

}  // namespace qb
