#pragma once
// A new, empty folder of its own below the system's temporary folder (<temp>/<prefix>-XXXXXX),
// removed with everything in it when the object goes; write permission is given back first, for
// the tests that take it away. Header-only, so the engine's module tests, which link nothing of
// the game's, share it with the rest, and the benchmarks and fuzz programs include it too.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quembly::test {

class TempFolder {
 public:
  explicit TempFolder(std::string_view prefix = "quembly-test") {
    std::error_code ec;
    std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    std::string pattern = ((ec ? std::filesystem::path("/tmp") : temp) / (std::string(prefix) + "-XXXXXX")).string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempFolder() {
    if (path_.empty() || kept_) return;
    MakeWritable(path_);
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // Empty when no folder could be made.
  const std::string& path() const { return path_; }
  std::filesystem::path dir() const { return path_; }
  // A name inside it.
  std::string Sub(std::string_view name) const { return (dir() / name).string(); }

  // Leaves the folder and what is in it behind when the object goes, for a look after a failure.
  void keep() { kept_ = true; }

  // Removes everything inside, keeping the folder itself.
  void Empty() const {
    std::vector<std::filesystem::path> inside;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(path_, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
      inside.push_back(it->path());
    }
    for (const auto& p : inside) std::filesystem::remove_all(p, ec);
  }

 private:
  static void MakeWritable(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
      if (it->is_directory(ec) && !it->is_symlink(ec)) MakeWritable(it->path());
    }
  }

  std::string path_;
  bool kept_ = false;
};

}  // namespace quembly::test
