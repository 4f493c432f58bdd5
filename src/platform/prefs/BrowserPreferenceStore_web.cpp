/*
 * Mirrors an in-memory cache into the browser's local storage through small JavaScript snippets.
 * The constructor fetches the entries under the prefix as one text block, decodes them and fills
 * the cache, which then answers the reads. Each change goes to the cache first and then to
 * storage, so a refused write leaves the value readable. If the first access fails, persistent_
 * stays false and storage is not touched again.
 */
#include "platform/prefs/BrowserPreferenceStore.h"

#include <emscripten.h>

#include <cstdlib>

#include "platform/log/Log.h"

namespace qb {
namespace {

std::string Hex(std::string_view bytes) {
  static const char* kDigits = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char c : bytes) {
    // Char may be signed, and a byte from 0x80 up would then give a negative index. Byte 0xE9
    // becomes "e9".
    auto u = static_cast<unsigned char>(c);
    out += kDigits[u >> 4];
    out += kDigits[u & 15];
  }
  return out;
}

int Nibble(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Accepts only what Hex produces: an even number of lowercase digits. On failure `out` may hold
// the bytes decoded so far, so callers must not use it.
bool Unhex(std::string_view hex, std::string& out) {
  if (hex.size() % 2) return false;
  out.clear();
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    int hi = Nibble(hex[i]), lo = Nibble(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
  }
  return true;
}

// Returns 1 when written, 0 when the browser refused (full, disabled, private mode).
int StorageSet(const std::string& name, const std::string& value) {
  // clang-format off
  return EM_ASM_INT({
    try {
      window.localStorage.setItem(UTF8ToString($0), UTF8ToString($1));
      return 1;
    } catch (e) {
      return 0;
    }
  }, name.c_str(), value.c_str());
  // clang-format on
}

void StorageRemove(const std::string& name) {
  // clang-format off
  EM_ASM({
    try {
      window.localStorage.removeItem(UTF8ToString($0));
    } catch (e) {
    }
  }, name.c_str());
  // clang-format on
}

// Every entry under `prefix` as "name\nvalue\n" pairs (names and values are hex and digits: no
// newlines), or null when the storage cannot be reached. The caller frees it.
char* StorageEntries(const std::string& prefix) {
  // clang-format off
  return reinterpret_cast<char*>(EM_ASM_INT({
    try {
      var s = window.localStorage;
      var p = UTF8ToString($0);
      var out = "";
      for (var i = 0; i < s.length; i++) {
        var k = s.key(i);
        // The prefix is cut off here, so the constructor sees names such as "i:61" for the integer
        // key "a".
        if (k.startsWith(p)) out += k.substring(p.length) + '\n' + s.getItem(k) + '\n';
      }
      // The trial write comes after the walk, so it neither appears in the list nor shifts the
      // indices. If it throws, the catch returns 0 and the entries already read are dropped too.
      var probe = p + 'probe';
      s.setItem(probe, '1');
      s.removeItem(probe);
      // lengthBytesUTF8 does not count the terminating NUL.
      var n = lengthBytesUTF8(out) + 1;
      var mem = _malloc(n);
      stringToUTF8(out, mem, n);
      return mem;
    } catch (e) {
      return 0;
    }
  }, prefix.c_str()));
  // clang-format on
}

}  // namespace

BrowserPreferenceStore::BrowserPreferenceStore(std::string prefix) : prefix_(std::move(prefix)) {
  char* entries = StorageEntries(prefix_);
  if (!entries) {
    Log::Error("store: the browser's storage cannot be used; progress stays in memory for this visit");
    return;
  }
  persistent_ = true;
  // This view and the names and values cut from it point into `entries`, which must therefore live
  // until the loop ends.
  std::string_view all(entries);
  int loaded = 0, skipped = 0;
  while (!all.empty()) {
    auto nl = all.find('\n');
    if (nl == std::string_view::npos) break;
    std::string_view name = all.substr(0, nl);
    all.remove_prefix(nl + 1);
    nl = all.find('\n');
    if (nl == std::string_view::npos) break;
    std::string_view value = all.substr(0, nl);
    all.remove_prefix(nl + 1);
    std::string key, text;
    // A bare "i:" or "s:" passes, since it stands for the empty key.
    if (name.size() < 2 || name[1] != ':' || !Unhex(name.substr(2), key)) {
      ++skipped;
      continue;
    }
    if (name[0] == 'i') {
      char* end = nullptr;
      // strtol needs a terminated string, and the view runs on into the following text. The check
      // on *end then rejects trailing characters, as in "12x".
      std::string digits(value);
      long v = std::strtol(digits.c_str(), &end, 10);
      if (digits.empty() || *end || v < INT32_MIN || v > INT32_MAX) {
        ++skipped;
        continue;
      }
      cache_.SetInt(key, static_cast<std::int32_t>(v));
      ++loaded;
    } else if (name[0] == 's' && Unhex(value, text)) {
      cache_.SetString(key, text);
      ++loaded;
    } else {
      ++skipped;
    }
  }
  std::free(entries);
  if (skipped) Log::Errorf("store: {} unreadable entries in the browser's storage were ignored", skipped);
  Log::Infof("store: {} values from the browser's storage", loaded);
}

std::int32_t BrowserPreferenceStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
  return cache_.GetInt(key, defaultValue);
}

std::string BrowserPreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
  return cache_.GetString(key, defaultValue);
}

bool BrowserPreferenceStore::HasKey(std::string_view key) const { return cache_.HasKey(key); }

void BrowserPreferenceStore::SetInt(std::string_view key, std::int32_t value) {
  cache_.SetInt(key, value);
  // A key may have only one entry. If both kinds stayed in storage, the next load would keep
  // whichever the browser lists last.
  Remove('s', key);
  Write('i', key, std::to_string(value));
}

void BrowserPreferenceStore::SetString(std::string_view key, std::string_view value) {
  cache_.SetString(key, value);
  Remove('i', key);
  Write('s', key, Hex(value));
}

void BrowserPreferenceStore::DeleteKey(std::string_view key) {
  cache_.DeleteKey(key);
  // The stored kind is not looked up; removing an entry that does not exist does nothing in local
  // storage.
  Remove('i', key);
  Remove('s', key);
}

void BrowserPreferenceStore::Write(char kind, std::string_view key, const std::string& value) {
  if (!persistent_) return;
  std::string name = prefix_ + kind + ":" + Hex(key);
  if (StorageSet(name, value)) return;
  // Only the first refusal is logged, but later writes still try the storage and may succeed.
  if (!failureLogged_) {
    Log::Errorf("store: the browser refused to save '{}' (storage full or off); it stays for this visit",
                std::string(key).substr(0, 80));
    failureLogged_ = true;
  }
}

void BrowserPreferenceStore::Remove(char kind, std::string_view key) {
  if (persistent_) StorageRemove(prefix_ + kind + ":" + Hex(key));
}

}  // namespace qb
