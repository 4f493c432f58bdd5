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

}  // namespace qb
