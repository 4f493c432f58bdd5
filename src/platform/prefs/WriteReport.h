#pragma once
// A store that tells another process about every write it makes, so that a test which kills the
// game at a random moment knows what the game had been told was saved.
//
// Each Set/Delete is passed on to the store behind, framed by two records written to a file
// descriptor (a pipe, usually):
//
//   before the write:  "<kind>\t<key>\t<value>\n"    kind: i (integer), s (text), d (delete; no value)
//   once it returned:  ".\n"
//
// Key and text value are escaped so that a record is always one line: '\\' as "\\\\", tab as "\\t",
// line feed as "\\n", carriage return as "\\r", and any other byte below 0x20 or 0x7f as "\\xNN".
// A record is written whole before the write begins, so a reader that sees a complete record not
// yet followed by "." knows that exactly that write was under way; a torn last line means the
// process died before it started one.
//
// Reporting is best effort and never stops the game: once the descriptor fails (the reader went
// away), reporting ends, with one log line, and the store goes on as before.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/prefs/PreferenceStore.h"

namespace qb {

class WriteReportingStore final : public PreferenceStore {
 public:
  // Passes every call on to `inner` (not owned; it must outlive this) and reports writes to `fd`
  // (not owned; left open). Ignores SIGPIPE from then on, for the whole process, so that a reader
  // that goes away ends the report rather than the game.
  WriteReportingStore(PreferenceStore& inner, int fd);

  using PreferenceStore::GetInt;
  using PreferenceStore::GetString;

  std::int32_t GetInt(std::string_view key, std::int32_t defaultValue) const override;
  void SetInt(std::string_view key, std::int32_t value) override;
  std::string GetString(std::string_view key, std::string_view defaultValue) const override;
  void SetString(std::string_view key, std::string_view value) override;
  void DeleteKey(std::string_view key) override;
  bool HasKey(std::string_view key) const override;

  // Whether records still reach the descriptor.
  bool reporting() const { return fd_ >= 0; }

 private:
  void Send(const std::string& record);

  PreferenceStore& inner_;
  int fd_;
};

// What one key holds, as the report tells it: nothing (deleted), an integer or a text.
struct ReportedValue {
  enum class Kind { Absent, Int, Text };
  Kind kind = Kind::Absent;
  std::int32_t number = 0;
  std::string text;
  bool operator==(const ReportedValue&) const = default;
};

// One write found in a report.
struct ReportedWrite {
  std::string key;
  ReportedValue value;
  bool returned = false;  // its "." came: the game had been told it was saved
};

// Reads a report back: the writes in order. A complete record with no "." after it is the last
// write and has `returned` false; a torn last line is dropped. Returns nullopt, with `error`, for
// text that no reporting store writes (an unknown kind, a bad escape, a "." with nothing before it).
std::optional<std::vector<ReportedWrite>> ParseWriteReport(std::string_view report, std::string* error = nullptr);

// The escaping used in records, and its inverse (nullopt for a bad escape).
std::string EscapeForReport(std::string_view bytes);
std::optional<std::string> UnescapeReport(std::string_view escaped);

}  // namespace qb
