#pragma once
// Every fuzz program writes its own starting corpus, so the seeds come from the same code that
// makes real inputs (the synthesiser, the store, the shipped level script) and never go stale:
//   fuzz_<name> --write-seeds DIR
// writes each seed as DIR/<seed name> and exits; any other command line goes to libFuzzer as is.
// Also the one place for the check that stops a run when an invariant breaks.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace quembly::fuzz {

struct Seed {
  std::string name;   // file name inside the seed folder: letters, digits, '-', '_', '.'
  std::string bytes;  // the input, any bytes
};

// Call first thing in LLVMFuzzerInitialize. When the arguments start with `--write-seeds DIR`,
// writes every seed `makeSeeds()` returns into DIR (created as needed) and exits with 0, or with 1
// when a seed cannot be written. Otherwise returns at once and leaves the arguments alone.
template <typename MakeSeeds>
void WriteSeedsIfAsked(int argc, char** argv, MakeSeeds makeSeeds) {
  if (argc < 3 || std::strcmp(argv[1], "--write-seeds") != 0) return;
  const std::filesystem::path dir = argv[2];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "%s: cannot create %s: %s\n", argv[0], dir.c_str(), ec.message().c_str());
    std::exit(1);
  }
  const std::vector<Seed> seeds = makeSeeds();
  for (const Seed& seed : seeds) {
    std::ofstream out(dir / seed.name, std::ios::binary | std::ios::trunc);
    out.write(seed.bytes.data(), static_cast<std::streamsize>(seed.bytes.size()));
    if (!out) {
      std::fprintf(stderr, "%s: cannot write the seed %s in %s\n", argv[0], seed.name.c_str(), dir.c_str());
      std::exit(1);
    }
  }
  std::printf("%s: %zu seeds in %s\n", argv[0], seeds.size(), dir.c_str());
  std::exit(0);
}

// The whole content of a file; `*ok` (when given) tells whether it could be opened.
inline std::string ReadFile(const std::filesystem::path& path, bool* ok = nullptr) {
  std::ifstream in(path, std::ios::binary);
  if (ok) *ok = in.is_open();
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Stops the run with the input libFuzzer is holding when `ok` is false: abort() is a crash to
// libFuzzer, which then saves the input as crash-<hash>.
inline void Expect(bool ok, std::string_view what) {
  if (ok) return;
  std::fprintf(stderr, "invariant broken: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

}  // namespace quembly::fuzz
