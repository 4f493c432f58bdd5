/*
 * Writes go to a sibling named path plus ".new", which is renamed over the target only once the
 * stream has flushed without error; reads return a bounded prefix.
 */
#include "platform/engine/ReplaceFile.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace qb {

bool ReplaceFile(const std::string& path, const std::function<void(std::ostream&)>& write) {
  if (path.empty()) return false;
  namespace fs = std::filesystem;
  const std::string temporary = path + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    write(out);
    // Buffered bytes may fail only when pushed out, so the state is tested after the flush.
    out.flush();
    if (!out) {
      out.close();
      std::error_code ignored;
      fs::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(temporary, path, ec);
  if (ec) {
    fs::remove(temporary, ec);
    return false;
  }
  return true;
}

std::string ReadFileStart(const std::string& path, std::size_t most) {
  std::string text;
  if (path.empty()) return text;
  std::ifstream in(path, std::ios::binary);
  if (!in) return text;
  text.resize(most);
  in.read(text.data(), static_cast<std::streamsize>(most));
  // Trims to what was read: asking 100 bytes of a 30-byte file leaves 30.
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

}  // namespace qb
