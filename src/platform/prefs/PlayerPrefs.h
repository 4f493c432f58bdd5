#pragma once
// The preferences facade game code calls: PlayerPrefs::GetInt("Current_Level", 1).
// Every call goes to the current store of ServiceSlot<PreferenceStore> (offered by the app or a
// test, not owned; it must be withdrawn before it goes); while none is offered a built-in
// MemoryPreferenceStore serves, so nothing is saved. Values are not copied between stores.
// Main thread only, like the store behind it.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine/ServiceSlot.h"
#include "platform/prefs/PreferenceStore.h"

namespace qb {

class PlayerPrefs {
 public:
  PlayerPrefs() = delete;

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
