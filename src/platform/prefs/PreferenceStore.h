#pragma once
// The saved progress and settings of the game: integers and texts under text keys.
// One interface, two backends: MemoryPreferenceStore (no files; tests and headless
// runs) and SqlitePreferenceStore (the data folder). Game code reaches the store set
// for the run through PlayerPrefs.
#include <cstdint>
#include <string>
#include <string_view>

namespace qb {

// Contract shared by every backend:
// - Keys are exact, case-sensitive byte strings; the empty key is a key like any other.
// - A key holds one kind of value, an integer or a text. Setting one kind replaces a value
//   of the other kind; reading a key as the kind it does not hold yields the default.
// - Reads never fail: an absent key (or one of the other kind) yields the default.
// - Every write is visible to every later read at once.
// - Main thread only.
//
// Implementers override the two-argument reads; the one-argument reads are fixed here.
// A derived class brings them back into scope with `using PreferenceStore::GetInt;`
// and `using PreferenceStore::GetString;`.
class PreferenceStore {
 public:
  virtual ~PreferenceStore() = default;

  // The integer stored under `key`, or `defaultValue` when there is none.
  virtual std::int32_t GetInt(std::string_view key, std::int32_t defaultValue) const = 0;
  // The integer stored under `key`, or 0 when there is none.
  std::int32_t GetInt(std::string_view key) const { return GetInt(key, 0); }
  // Stores `value` under `key`, replacing whatever the key held.
  virtual void SetInt(std::string_view key, std::int32_t value) = 0;

  // The text stored under `key`, or `defaultValue` when there is none. An empty stored
  // text is a value: it is returned, not the default.
  virtual std::string GetString(std::string_view key, std::string_view defaultValue) const = 0;
  // The text stored under `key`, or the empty text when there is none.
  std::string GetString(std::string_view key) const { return GetString(key, {}); }
  // Stores `value` (any bytes, any length) under `key`, replacing whatever the key held.
  virtual void SetString(std::string_view key, std::string_view value) = 0;

  // Removes `key`; afterwards it is absent. Removing an absent key does nothing.
  virtual void DeleteKey(std::string_view key) = 0;
  // Whether `key` holds a value of either kind.
  virtual bool HasKey(std::string_view key) const = 0;
};

}  // namespace qb
