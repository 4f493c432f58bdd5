// Writes keys and values of both kinds, chosen by the input, into the SQLite store in a scratch
// folder, reopening the file now and then and always at the end: every read, before and after a
// reopen, must give what was set (any bytes in keys and texts, the empty key, empty texts, kinds
// replacing each other, deletions), and in a healthy folder no write may fail.
//
// The input is a list of operations, each a kind byte, a key, and the value the kind needs:
//   kind % 5: 0 SetInt (4 bytes, little-endian)   1 SetString (text)   2 DeleteKey
//             3 reopen the store                 4 read the key back now
//   key:  one byte n; n < 128 picks a known key, otherwise the next n - 128 bytes are the key
//   text: one byte n; n < 255 is the length of the bytes that follow, 255 is followed by a
//         16-bit little-endian length (long texts such as a stored level script)
// A truncated operation takes what is left.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "FuzzSeeds.h"
#include "platform/log/Log.h"
#include "platform/prefs/SqlitePreferenceStore.h"
#include "support/TempFolder.h"

using quembly::fuzz::Expect;
using namespace std::string_literals;

namespace {

constexpr std::size_t kMaxOperations = 256;
constexpr int kMaxReopens = 4;

// The game's own keys and the awkward ones: empty, case twins, embedded NUL, a trailing space,
// bytes that are not UTF-8, a prefix of another key.
const std::vector<std::string>& KnownKeys() {
  static const std::vector<std::string> keys = {
      "Current_Level",
      "Current_Ball",
      "Current_Hole",
      "Unlock_Hole_3",
      "Unlock_Ball_12",
      "BestScore",
      "Sound",
      "Viberation",
      "tutorial",
      "All_level_Txt",
      "incomplete_level",
      "RateDone",
      "",
      "a",
      "A",
      "a\0b"s,
      "a\0"s,
      "\0"s,
      "Sound ",
      "\xff\xfe",
      "\xe2\x82\xac",
      "Unlock_Hole_",
  };
  return keys;
}

enum Op : std::uint8_t { kSetInt = 0, kSetString = 1, kDelete = 2, kReopen = 3, kRead = 4, kOpCount = 5 };

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool Done() const { return pos_ >= bytes_.size(); }
  std::uint8_t Byte() { return Done() ? 0 : bytes_[pos_++]; }
  std::string Bytes(std::size_t n) {
    n = std::min(n, bytes_.size() - pos_);
    std::string out(reinterpret_cast<const char*>(bytes_.data() + pos_), n);
    pos_ += n;
    return out;
  }
  std::int32_t Int() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(Byte()) << (8 * i);
    return static_cast<std::int32_t>(v);
  }
  std::string Key() {
    const std::uint8_t n = Byte();
    if (n < 128) return KnownKeys()[n % KnownKeys().size()];
    return Bytes(n - 128u);
  }
  std::string Text() {
    std::size_t n = Byte();
    if (n == 255) n = Byte() | (static_cast<std::size_t>(Byte()) << 8);
    return Bytes(n);
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

// The same operations encoded the other way, for the seeds.
struct Writer {
  std::string bytes;
  Writer& Key(std::uint8_t known) { return bytes += static_cast<char>(known), *this; }
  Writer& Key(const std::string& raw) {
    bytes += static_cast<char>(128 + raw.size());
    bytes += raw;
    return *this;
  }
  Writer& SetInt(std::uint8_t known, std::int32_t v) {
    bytes += static_cast<char>(kSetInt);
    Key(known);
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
    return *this;
  }
  Writer& SetString(std::uint8_t known, const std::string& text) {
    bytes += static_cast<char>(kSetString);
    Key(known);
    if (text.size() < 255) {
      bytes += static_cast<char>(text.size());
    } else {
      bytes += '\xff';
      bytes += static_cast<char>(text.size() & 0xFF);
      bytes += static_cast<char>(text.size() >> 8);
    }
    bytes += text;
    return *this;
  }
  Writer& Op(std::uint8_t op, std::uint8_t known) {
    bytes += static_cast<char>(op);
    return Key(known);
  }
};

using Value = std::variant<std::int32_t, std::string>;

struct Model {
  std::map<std::string, Value> values;
  std::set<std::string> touched;  // every key the input named, so deletions are checked too
};

void ExpectKey(const qb::SqlitePreferenceStore& store, const Model& model, const std::string& key, const char* when) {
  const auto it = model.values.find(key);
  const std::string where = std::string(when) + ", key of " + std::to_string(key.size()) + " bytes";
  if (it == model.values.end()) {
    Expect(!store.HasKey(key), "a deleted or never set key is present " + where);
    Expect(store.GetInt(key, 123457) == 123457, "an absent key reads as an integer " + where);
    Expect(store.GetString(key, "\x01missing") == "\x01missing", "an absent key reads as a text " + where);
    return;
  }
  Expect(store.HasKey(key), "a set key is missing " + where);
  if (const auto* number = std::get_if<std::int32_t>(&it->second)) {
    Expect(store.GetInt(key, ~*number) == *number, "an integer reads back as another " + where);
    Expect(store.GetString(key, "\x01not a text") == "\x01not a text", "an integer reads as a text " + where);
  } else {
    const std::string& text = std::get<std::string>(it->second);
    Expect(store.GetString(key, text + "x") == text, "a text reads back as another " + where);
    Expect(store.GetInt(key, 7) == 7 && store.GetInt(key, -7) == -7, "a text reads as an integer " + where);
  }
}

void ExpectAll(const qb::SqlitePreferenceStore& store, const Model& model, const char* when) {
  Expect(store.IsPersistent(), std::string("the store works from memory in a writable folder ") + when);
  Expect(!store.HasUnsavedValues(), std::string("a value failed to reach the file ") + when);
  for (const std::string& key : model.touched) ExpectKey(store, model, key, when);
}

std::vector<quembly::fuzz::Seed> MakeSeeds() {
  std::vector<quembly::fuzz::Seed> seeds;
  // A first session of the game: level, skins, sound, a generated layout.
  seeds.push_back({"first_session", Writer{}
                                        .SetInt(0, 1)
                                        .SetInt(1, 0)
                                        .SetInt(6, 1)
                                        .SetString(10, "3 1 4 1 5")
                                        .SetInt(0, 2)
                                        .Op(kReopen, 0)
                                        .Op(kRead, 0)
                                        .Op(kRead, 10)
                                        .bytes});
  // Kinds replacing each other, deleted, set again; then read after a reopen.
  seeds.push_back({"kinds_replace", Writer{}
                                        .SetInt(12, -1)
                                        .SetString(12, "")
                                        .Op(kDelete, 12)
                                        .SetString(13, "lower")
                                        .SetInt(14, 2147483647)
                                        .SetInt(13, -2147483647 - 1)
                                        .Op(kReopen, 0)
                                        .SetString(14, "upper")
                                        .bytes});
  // Keys and texts of awkward bytes.
  seeds.push_back({"odd_bytes", Writer{}
                                    .SetString(15, "\0\xff\xfe\0"s)
                                    .SetString(16, "\xe2\x82")
                                    .SetInt(17, 5)
                                    .SetString(19, "'; DROP TABLE prefs; --")
                                    .Op(kReopen, 0)
                                    .bytes});
  // A whole stored level script: a long text.
  std::string script = "Quembly levels";
  for (int i = 0; i < 600; ++i) script += "\n" + std::to_string(i % 9) + " " + std::to_string(i % 7);
  seeds.push_back({"long_text", Writer{}.SetString(9, script).Op(kReopen, 0).SetString(9, "0 1").bytes});
  // Keys outside the known list.
  Writer raw;
  raw.bytes += static_cast<char>(kSetInt);
  raw.Key("Unlock_Ball_99");
  raw.bytes += "\x01\x00\x00\x00"s;
  raw.bytes += static_cast<char>(kDelete);
  raw.Key("never set");
  seeds.push_back({"raw_keys", raw.bytes});
  return seeds;
}

// A folder of this process's own, emptied before each input, so no input meets a file another
// left behind.
std::unique_ptr<quembly::test::TempFolder> scratch;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  quembly::fuzz::WriteSeedsIfAsked(*argc, *argv, MakeSeeds);
  // Errors are caught per input below; the console would only slow the run down.
  qb::Log::Configure("", false);
  scratch = std::make_unique<quembly::test::TempFolder>("quembly-fuzz-prefs-values");
  Expect(!scratch->path().empty(), "cannot create a scratch folder");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scratch->Empty();
  const std::string dir = scratch->dir().string();
  qb::LogCapture log;
  Model model;
  auto store = std::make_unique<qb::SqlitePreferenceStore>(dir);
  Reader in(std::span(data, size));
  int reopens = 0;
  for (std::size_t n = 0; n < kMaxOperations && !in.Done(); ++n) {
    const auto op = static_cast<Op>(in.Byte() % kOpCount);
    const std::string key = in.Key();
    model.touched.insert(key);
    switch (op) {
      case kSetInt: {
        const std::int32_t v = in.Int();
        store->SetInt(key, v);
        model.values[key] = v;
        break;
      }
      case kSetString: {
        std::string text = in.Text();
        store->SetString(key, text);
        model.values[key] = std::move(text);
        break;
      }
      case kDelete:
        store->DeleteKey(key);
        model.values.erase(key);
        break;
      case kReopen:
        if (reopens++ < kMaxReopens) {
          store.reset();
          store = std::make_unique<qb::SqlitePreferenceStore>(dir);
          ExpectAll(*store, model, "after a reopen");
        }
        break;
      case kRead:
      default:
        ExpectKey(*store, model, key, "before a reopen");
        break;
    }
  }
  ExpectAll(*store, model, "before closing");
  store.reset();
  store = std::make_unique<qb::SqlitePreferenceStore>(dir);
  ExpectAll(*store, model, "after the final reopen");
  Expect(store->IntegrityCheck() == "ok", "the file fails its integrity check: " + store->IntegrityCheck());
  store.reset();

  for (const qb::LogLine& line : log.Lines()) {
    Expect(line.level != qb::LogLevel::Error, "the store logged an error: " + line.text);
  }
  return 0;
}
