#pragma once
// Notify-internal: identifiers and due times shared by the schedulers.
#include <chrono>
#include <climits>
#include <cmath>
#include <random>
#include <string>

namespace qb::notify_detail {

// A random identifier in [0, INT_MAX) that `taken` does not refuse. Uses the scheduler's own
// generator: the engine's shared one stays the game's, so a seeded run replays the same levels.
template <typename Taken>
int NewReminderId(std::mt19937& random, Taken&& taken) {
  std::uniform_int_distribution<int> pick(0, INT_MAX - 1);
  for (;;) {
    int id = pick(random);
    if (!taken(id)) return id;
  }
}

// `now` plus a delay in seconds, to the millisecond; negative or not-a-number delays count as 0,
// and delays are held to a hundred years.
inline std::chrono::system_clock::time_point DueTime(std::chrono::system_clock::time_point now, double seconds) {
  constexpr double kLongest = 100.0 * 365 * 86400;
  if (!(seconds > 0)) seconds = 0;
  if (seconds > kLongest) seconds = kLongest;
  auto ms = std::chrono::milliseconds(static_cast<long long>(std::llround(seconds * 1000)));
  return now + std::chrono::duration_cast<std::chrono::system_clock::duration>(ms);
}

// A time as people read it: local time, "2025-06-01 14:03:09".
std::string LocalTimeText(std::chrono::system_clock::time_point time);

// `text` safe for one line of a terminal or a log: control bytes (tabs and newlines too) as \xNN.
std::string OneLine(const std::string& text);

}  // namespace qb::notify_detail
