/*
 * Keeps integers and texts in one hash map whose values are variants, so a key holds one kind at a
 * time. The typed reads go through FindInt and FindString, which turn a missing key or the other
 * kind into null, and the getters turn null into the default.
 */
#include "platform/prefs/MemoryPreferenceStore.h"

namespace qb {

const std::int32_t* MemoryPreferenceStore::FindInt(std::string_view key) const {
  auto it = values_.find(key);
  // get_if gives null when the variant holds a text, so a mismatch looks like an absent key.
  return it == values_.end() ? nullptr : std::get_if<std::int32_t>(&it->second);
}

const std::string* MemoryPreferenceStore::FindString(std::string_view key) const {
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : std::get_if<std::string>(&it->second);
}

std::int32_t MemoryPreferenceStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
  const std::int32_t* value = FindInt(key);
  return value ? *value : defaultValue;
}

std::string MemoryPreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
  const std::string* value = FindString(key);
  return value ? *value : std::string(defaultValue);
}

void MemoryPreferenceStore::SetInt(std::string_view key, std::int32_t value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), value);
  } else {
    // Assigning an integer also discards a text the key held before.
    it->second = value;
  }
}

void MemoryPreferenceStore::SetString(std::string_view key, std::string_view value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), std::string(value));
  } else if (auto* text = std::get_if<std::string>(&it->second)) {
    text->assign(value.data(), value.size());  // reuses the buffer on a rewrite
  } else {
    it->second = std::string(value);
  }
}

void MemoryPreferenceStore::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  // Erasing through the iterator avoids building a std::string for the key.
  if (it != values_.end()) values_.erase(it);
}

bool MemoryPreferenceStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

}  // namespace qb
