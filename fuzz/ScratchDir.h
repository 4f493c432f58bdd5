#pragma once
// A private folder for one fuzz process under the system's temporary folder ($TMPDIR when set),
// emptied before each input and removed with the process. Targets that go through real files (the
// store) work in it, so no input ever meets a file another input left behind.
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace quembly::fuzz {

class ScratchDir {
 public:
  // Creates `<temp>/<prefix>-XXXXXX`; a process that cannot have one cannot fuzz, so it stops.
  explicit ScratchDir(const std::string& prefix) {
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / (prefix + "-XXXXXX")).string();
    if (ec || !mkdtemp(pattern.data())) {
      std::perror("cannot create a scratch folder");
      std::abort();
    }
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }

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
  std::filesystem::path path_;
};

}  // namespace quembly::fuzz
