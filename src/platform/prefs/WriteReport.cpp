/*
 * Frames every write to an inner store with records on a descriptor, and turns such a report back
 * into a list of writes. The setters and DeleteKey share one path: Send the record, call the inner
 * store, Send the "." line; reads go straight through. EscapeForReport keeps tabs and line feeds
 * out of keys and texts, which lets ParseWriteReport split on the bare ones and undo the rest with
 * UnescapeReport. A change to the record format must therefore be made on both sides.
 */
#include "platform/prefs/WriteReport.h"

#include <cerrno>
#include <charconv>
#include <cstring>

#include <signal.h>
#include <unistd.h>

#include "platform/log/Log.h"

namespace qb {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Bytes from 0x80 up pass through unchanged, so UTF-8 text stays readable in the report.
std::string EscapeForReport(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    // Where char is signed, a byte such as 0xc3 is negative: it would pass for a control character
    // below 0x20 and index kHex out of range.
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (u < 0x20 || u == 0x7f) {
          out += "\\x";
          // High half first: 0x1b gives 1 and 11, written as "\x1b".
          out += kHex[u >> 4];
          out += kHex[u & 15];
        } else {
          out += c;
        }
    }
  }
  return out;
}

std::optional<std::string> UnescapeReport(std::string_view escaped) {
  std::string out;
  out.reserve(escaped.size());
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    const char c = escaped[i];
    if (c == '\t' || c == '\n') return std::nullopt;  // never written bare
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++i == escaped.size()) return std::nullopt;
    switch (escaped[i]) {
      case '\\':
        out += '\\';
        break;
      case 't':
        out += '\t';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 'x': {
        // Both digits must be there: in "\x1b" i is 1 and the size 4, so 3 is still inside; "\x1"
        // has size 3 and is refused.
        if (i + 2 >= escaped.size()) return std::nullopt;
        const int hi = HexValue(escaped[i + 1]), lo = HexValue(escaped[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        // Leaves i on the second digit; the loop's own ++i then steps past it.
        i += 2;
        break;
      }
      default:
        return std::nullopt;
    }
  }
  return out;
}

WriteReportingStore::WriteReportingStore(PreferenceStore& inner, int fd) : inner_(inner), fd_(fd) {
  // A reader that goes away must end the report, not the game: the failed write then returns EPIPE.
  ::signal(SIGPIPE, SIG_IGN);
}

// A pipe may take only part of a record, so the rest is offered again until all of it is written.
// After the first failure fd_ is -1 and later calls return at once.
void WriteReportingStore::Send(const std::string& record) {
  if (fd_ < 0) return;
  std::size_t sent = 0;
  while (sent < record.size()) {
    const ssize_t n = ::write(fd_, record.data() + sent, record.size() - sent);
    // Interrupted by a signal before anything was written: the same bytes are tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Log::Errorf("prefs: the write report on descriptor {} failed ({}); reporting stops", fd_,
                  n < 0 ? std::strerror(errno) : "nothing written");
      fd_ = -1;
      return;
    }
    sent += static_cast<std::size_t>(n);
  }
}

std::int32_t WriteReportingStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
  return inner_.GetInt(key, defaultValue);
}

std::string WriteReportingStore::GetString(std::string_view key, std::string_view defaultValue) const {
  return inner_.GetString(key, defaultValue);
}

bool WriteReportingStore::HasKey(std::string_view key) const { return inner_.HasKey(key); }

// The order carries the meaning: if the process dies inside the inner call, the record stands
// without its ".". Writes must not overlap, since ParseWriteReport refuses a record that begins
// before the previous one has its ".".
void WriteReportingStore::SetInt(std::string_view key, std::int32_t value) {
  Send("i\t" + EscapeForReport(key) + "\t" + std::to_string(value) + "\n");
  inner_.SetInt(key, value);
  Send(".\n");
}

void WriteReportingStore::SetString(std::string_view key, std::string_view value) {
  Send("s\t" + EscapeForReport(key) + "\t" + EscapeForReport(value) + "\n");
  inner_.SetString(key, value);
  Send(".\n");
}

void WriteReportingStore::DeleteKey(std::string_view key) {
  Send("d\t" + EscapeForReport(key) + "\n");
  inner_.DeleteKey(key);
  Send(".\n");
}

// Walks the report line by line; the last entry of `writes` doubles as the state, its `returned`
// telling whether a "." or a new record may come next. An empty report gives an empty list, not
// nullopt.
std::optional<std::vector<ReportedWrite>> ParseWriteReport(std::string_view report, std::string* error) {
  auto fail = [error](std::string why) -> std::optional<std::vector<ReportedWrite>> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  std::vector<ReportedWrite> writes;
  std::size_t lineNo = 0;
  while (!report.empty()) {
    const std::size_t eol = report.find('\n');
    if (eol == std::string_view::npos) break;  // torn: the process died writing it
    const std::string_view line = report.substr(0, eol);
    report.remove_prefix(eol + 1);
    ++lineNo;
    const std::string where = "line " + std::to_string(lineNo);
    if (line == ".") {
      if (writes.empty() || writes.back().returned) return fail(where + ": a \".\" with no write before it");
      writes.back().returned = true;
      continue;
    }
    if (!writes.empty() && !writes.back().returned) return fail(where + ": a write began before the last returned");
    // The shortest record is "d" and a tab: the deletion of the empty key.
    if (line.size() < 2 || line[1] != '\t') return fail(where + ": not a record");
    const char kind = line[0];
    std::string_view rest = line.substr(2);
    const std::size_t tab = rest.find('\t');
    ReportedWrite w;
    // Tabs inside a key are escaped, so the first bare tab ends it. A delete has no value, so its
    // whole rest is the key.
    std::optional<std::string> key = UnescapeReport(kind == 'd' ? rest : rest.substr(0, tab));
    if (!key) return fail(where + ": a bad key");
    w.key = std::move(*key);
    if (kind == 'd') {
      if (tab != std::string_view::npos) return fail(where + ": a delete with a value");
      w.value.kind = ReportedValue::Kind::Absent;
    } else {
      if (tab == std::string_view::npos) return fail(where + ": a record with no value");
      const std::string_view value = rest.substr(tab + 1);
      if (kind == 'i') {
        w.value.kind = ReportedValue::Kind::Int;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), w.value.number);
        // The number must fill the whole field: "12x" stops early, and 2147483648 is out of range
        // for 32 bits.
        if (ec != std::errc() || end != value.data() + value.size()) return fail(where + ": a bad integer");
      } else if (kind == 's') {
        std::optional<std::string> text = UnescapeReport(value);
        if (!text) return fail(where + ": a bad text");
        w.value.kind = ReportedValue::Kind::Text;
        w.value.text = std::move(*text);
      } else {
        return fail(where + ": an unknown kind");
      }
    }
    writes.push_back(std::move(w));
  }
  return writes;
}

}  // namespace qb
