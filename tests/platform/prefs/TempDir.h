/*
 * Makes the folder in the constructor and removes it in the destructor, with an empty path_
 * meaning that creation failed and nothing is to be removed.
 */
#pragma once
// A fresh, empty folder under the system temp dir, removed with everything in it
// (permissions restored first) when the object goes.
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace qb::test {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quembly-prefs-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real name once it succeeds.
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempDir() {
    if (path_.empty()) return;
    std::error_code ec;
    MakeWritable(path_);
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string Sub(const std::string& name) const { return (path_ / name).string(); }

 private:
  static void MakeWritable(const std::filesystem::path& dir) {
    std::error_code ec;
    // Must precede the listing, which needs read permission on the folder.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    for (auto it = std::filesystem::directory_iterator(dir, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
      // is_directory follows links, so without the symlink test the permissions of folders outside
      // would change.
      if (it->is_directory(ec) && !it->is_symlink(ec)) MakeWritable(it->path());
    }
  }

  std::filesystem::path path_;
};

}  // namespace qb::test
