#pragma once
// The store of the web build: the browser's local storage of the page's origin, written at every
// write, so a tab closed at any moment loses nothing and a reload goes on where the player was.
// Values are cached in memory; reads never touch the browser. Each key is one storage entry,
// "<prefix>i:<hex key>" holding the integer in decimal or "<prefix>s:<hex key>" holding the text's
// bytes in hex, so any bytes survive the browser's UTF-16 strings. A write the browser refuses
// (storage full or disabled) is logged once and the value stays in memory for this visit.
// Built for the web only.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/prefs/PreferenceStore.h"

namespace qb {

class BrowserPreferenceStore final : public PreferenceStore {
 public:
  using PreferenceStore::GetInt;
  using PreferenceStore::GetString;

  // Loads every entry under `prefix` (default "quembly:").
  explicit BrowserPreferenceStore(std::string prefix = "quembly:");

  std::int32_t GetInt(std::string_view key, std::int32_t defaultValue) const override;
  void SetInt(std::string_view key, std::int32_t value) override;
  std::string GetString(std::string_view key, std::string_view defaultValue) const override;
  void SetString(std::string_view key, std::string_view value) override;
  void DeleteKey(std::string_view key) override;
  bool HasKey(std::string_view key) const override;

  // Whether the browser's storage could be read and written when the store was made.
  bool IsPersistent() const { return persistent_; }

 private:
  void Write(char kind, std::string_view key, const std::string& value);
  void Remove(char kind, std::string_view key);

  std::string prefix_;
  MemoryPreferenceStore cache_;
  bool persistent_ = false;
  bool failureLogged_ = false;
};

}  // namespace qb
