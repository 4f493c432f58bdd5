/*
 * Finds the assets folder and reads one text file from it whole. LoadTextResource checks the name
 * before it builds a path and the size before it opens the file; each failed step logs its own
 * error and returns nullopt.
 */
#include "common/Resources.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/GameSettings.h"
#include "platform/log/Log.h"

namespace quembly {

namespace {
// Resources are small texts; anything larger is not one of ours.
constexpr std::uintmax_t kMaxResourceBytes = 8u * 1024u * 1024u;

// With no '.' or '/' among the accepted characters, a name cannot step out of the assets folder.
// Lengths 1 to 64 pass.
bool PlainName(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}
}  // namespace

std::string AssetsDirectory() {
  const std::string& configured = GameSettings::Current().assetsDir;
  if (!configured.empty()) return configured;
  // A variable that is set but empty counts as unset.
  if (const char* env = std::getenv("QUEMBLY_ASSETS_DIR"); env && *env) return env;
  return std::string(QUEMBLY_SOURCE_DIR) + "/assets";
}

std::optional<std::string> LoadTextResource(std::string_view name) {
  if (!PlainName(name)) {
    qb::Log::Errorf("resources: '{}' is not a resource name", name);
    return std::nullopt;
  }
  std::filesystem::path path = std::filesystem::path(AssetsDirectory()) / (std::string(name) + ".txt");
  std::error_code ec;
  std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) {
    qb::Log::Errorf("resources: '{}' not found at {} ({})", name, path.string(), ec.message());
    return std::nullopt;
  }
  if (size > kMaxResourceBytes) {
    qb::Log::Errorf("resources: '{}' at {} is {} bytes, more than a resource may be", name, path.string(), size);
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    qb::Log::Errorf("resources: '{}' at {} cannot be read", name, path.string());
    return std::nullopt;
  }
  std::ostringstream text;
  // An empty file sets failbit on `text`, yet the result is still an empty string, not nullopt.
  text << in.rdbuf();
  return text.str();
}

}  // namespace quembly
