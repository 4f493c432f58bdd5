#pragma once
// The preferences facade game code calls: PlayerPrefs::GetInt("Current_Level", 1).
// Every call goes to the store chosen with Use(); until one is chosen (or after
// Use(nullptr)) a built-in MemoryPreferenceStore serves, so nothing is saved.
// Main thread only, like the store behind it.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/prefs/PreferenceStore.h"

namespace qb {

class PlayerPrefs {
 public:
  PlayerPrefs() = delete;

  // Routes every later call to `store` (not owned; it must outlive its use here), or to
  // the built-in memory store for nullptr. Values are not copied between stores.
  static void Use(PreferenceStore* store);
  // The store calls go to now.
  static PreferenceStore& Store();

  // The same contract as PreferenceStore's operations of the same names.
  static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue);
  static std::int32_t GetInt(std::string_view key);
  static void SetInt(std::string_view key, std::int32_t value);
  static std::string GetString(std::string_view key, std::string_view defaultValue);
  static std::string GetString(std::string_view key);
  static void SetString(std::string_view key, std::string_view value);
  static void DeleteKey(std::string_view key);
  static bool HasKey(std::string_view key);
};

}  // namespace qb
