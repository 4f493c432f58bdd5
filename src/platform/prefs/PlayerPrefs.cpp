/*
 * Forwards each static call to the store that is current at that moment, falling back to a
 * built-in memory store. The store is looked up anew on every call, so offering or withdrawing one
 * takes effect with the next call.
 */
#include "platform/prefs/PlayerPrefs.h"

#include "platform/prefs/MemoryPreferenceStore.h"

namespace qb {
namespace {

PreferenceStore& BuiltIn() {
  // Created on the first call that finds no offered store and kept from then on, so its values
  // reappear when an offered store is withdrawn.
  static MemoryPreferenceStore* store = new MemoryPreferenceStore();  // outlives static destructors
  return *store;
}

}  // namespace

PreferenceStore& PlayerPrefs::Store() {
  PreferenceStore* offered = ServiceSlot<PreferenceStore>::Current();
  return offered ? *offered : BuiltIn();
}

std::int32_t PlayerPrefs::GetInt(std::string_view key, std::int32_t defaultValue) {
  return Store().GetInt(key, defaultValue);
}
std::int32_t PlayerPrefs::GetInt(std::string_view key) { return Store().GetInt(key); }
void PlayerPrefs::SetInt(std::string_view key, std::int32_t value) { Store().SetInt(key, value); }

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
  return Store().GetString(key, defaultValue);
}
std::string PlayerPrefs::GetString(std::string_view key) { return Store().GetString(key); }
void PlayerPrefs::SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }

void PlayerPrefs::DeleteKey(std::string_view key) { Store().DeleteKey(key); }
bool PlayerPrefs::HasKey(std::string_view key) { return Store().HasKey(key); }

}  // namespace qb
