#pragma once
// The null backend of the preferences store: everything lives in this object and is
// gone with it. Also the cache the SQLite backend reads from.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "platform/prefs/PreferenceStore.h"

namespace qb {

class MemoryPreferenceStore final : public PreferenceStore {
 public:
  using PreferenceStore::GetInt;
  using PreferenceStore::GetString;

  std::int32_t GetInt(std::string_view key, std::int32_t defaultValue) const override;
  void SetInt(std::string_view key, std::int32_t value) override;
  std::string GetString(std::string_view key, std::string_view defaultValue) const override;
  void SetString(std::string_view key, std::string_view value) override;
  void DeleteKey(std::string_view key) override;
  bool HasKey(std::string_view key) const override;

  // What a key holds, without copying a text; nullptr when the key is absent.
  // Valid until the next write to this store.
  const std::int32_t* FindInt(std::string_view key) const;
  const std::string* FindString(std::string_view key) const;

  // Number of keys held; forgets them all.
  std::size_t Size() const { return values_.size(); }
  void Clear() { values_.clear(); }

 private:
  // Lets lookups take a string_view without building a std::string per read.
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };
  using Value = std::variant<std::int32_t, std::string>;

  std::unordered_map<std::string, Value, KeyHash, std::equal_to<>> values_;
};

}  // namespace qb
