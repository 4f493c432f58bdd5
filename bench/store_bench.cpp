// The SQLite preferences store on this machine: reads come from the in-memory cache,
// each write is one autocommit through to the WAL.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>

#include "platform/prefs/SqlitePreferenceStore.h"
#include "support/TempFolder.h"

namespace {

constexpr int kReads = 10000;
constexpr int kWrites = 1000;

// The keys one play-scene load reads, more or less.
const std::array<std::string, 12> kKeys = {"Current_Level", "Current_Ball", "Current_Hole", "Unlock_Hole_0",
                                           "Unlock_Ball_0", "BestScore",    "Sound",        "Viberation",
                                           "tutorial",      "fromStarting", "RateDone",     "Unlock_Ball_12"};

// A store in its own temp folder, filled like a player's after some play; removed after.
class BenchStore {
 public:
  BenchStore() {
    Reopen();
    for (std::size_t i = 0; i < kKeys.size(); ++i) store_->SetInt(kKeys[i], static_cast<int>(i));
    store_->SetString("incomplete_level", "3 1 4 1 5 9 2 6 5 3 5 8 9 7 9");
    store_->SetString("All_level_Txt", std::string(20000, 'L'));
  }
  ~BenchStore() { store_.reset(); }
  void Reopen() {
    store_.reset();
    store_ = std::make_unique<qb::SqlitePreferenceStore>(dir_.path());
  }
  qb::SqlitePreferenceStore& store() { return *store_; }

 private:
  quembly::test::TempFolder dir_{"quembly-store-bench"};
  std::unique_ptr<qb::SqlitePreferenceStore> store_;
};

void BM_CachedIntReads(benchmark::State& state) {
  BenchStore bench;
  for (auto _ : state) {
    for (int i = 0; i < kReads; ++i) {
      benchmark::DoNotOptimize(bench.store().GetInt(kKeys[i % kKeys.size()], 1));
    }
  }
  state.SetItemsProcessed(state.iterations() * kReads);
}
BENCHMARK(BM_CachedIntReads)->Unit(benchmark::kMicrosecond);

void BM_CachedTextReads(benchmark::State& state) {
  BenchStore bench;
  for (auto _ : state) {
    for (int i = 0; i < kReads; ++i) benchmark::DoNotOptimize(bench.store().GetString("incomplete_level"));
  }
  state.SetItemsProcessed(state.iterations() * kReads);
}
BENCHMARK(BM_CachedTextReads)->Unit(benchmark::kMicrosecond);

void BM_IntWrites(benchmark::State& state) {
  BenchStore bench;
  int value = 0;
  for (auto _ : state) {
    for (int i = 0; i < kWrites; ++i) bench.store().SetInt(kKeys[i % kKeys.size()], ++value);
  }
  state.SetItemsProcessed(state.iterations() * kWrites);
}
BENCHMARK(BM_IntWrites)->Unit(benchmark::kMillisecond);

void BM_TextWrites(benchmark::State& state) {
  BenchStore bench;
  std::string layout = "3 1 4 1 5 9 2 6 5 3 5 8 9 7 9 3 2 3 8 4 6 2 6 4 3 3 8 3 2 7 9";
  for (auto _ : state) {
    for (int i = 0; i < kWrites; ++i) {
      layout[i % layout.size() & ~1u] = static_cast<char>('0' + i % 10);
      bench.store().SetString("incomplete_level", layout);
    }
  }
  state.SetItemsProcessed(state.iterations() * kWrites);
}
BENCHMARK(BM_TextWrites)->Unit(benchmark::kMillisecond);

// What a launch pays: open, quick_check, load every value.
void BM_Open(benchmark::State& state) {
  BenchStore bench;
  for (auto _ : state) bench.Reopen();
}
BENCHMARK(BM_Open)->Unit(benchmark::kMicrosecond);

}  // namespace
