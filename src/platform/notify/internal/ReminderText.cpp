/*
 * Turns due times and free text into the one-line forms that logs and listings use.
 */
#include <ctime>

#include "platform/notify/internal/ReminderIds.h"

namespace qb::notify_detail {

std::string LocalTimeText(std::chrono::system_clock::time_point time) {
  std::time_t t = std::chrono::system_clock::to_time_t(time);
  std::tm tm{};
  localtime_r(&t, &tm);
  char text[32];
  std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
  return std::string(text, n);
}

std::string OneLine(const std::string& text) {
  static const char* kHex = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  // Bytes are read as unsigned so that UTF-8 bytes from 0x80 up pass unchanged; a tab, 0x09,
  // becomes \x09.
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace qb::notify_detail
