#include "app/GameApp.h"

#include <cstdlib>
#include <filesystem>

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/SqlitePreferenceStore.h"

namespace quembly {

std::string ResolveDataDir(const Options& options) {
  if (!options.dataDir.empty()) return options.dataDir;
  namespace fs = std::filesystem;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg && fs::path(xdg).is_absolute()) return (fs::path(xdg) / "quembly").string();
  const char* home = std::getenv("HOME");
  if (home && *home) return (fs::path(home) / ".local" / "share" / "quembly").string();
  return (fs::temp_directory_path() / "quembly").string();
}

namespace {

int RunHeadless(qb::Engine& engine, const Options& options) {
  long long frames = options.frames < 0 ? 600 : options.frames;
  long long ran = 0;
  for (; ran < frames && !engine.quitRequested(); ++ran) engine.Frame(0.02f);
  qb::Log::Infof("headless run ended after {} frames", ran);
  return 0;
}

}  // namespace

int RunGame(const Options& options) {
  std::string dataDir = ResolveDataDir(options);
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  qb::Log::Configure(ec ? std::string() : dataDir);
  if (ec) qb::Log::Errorf("data folder {} cannot be made ({}); saves stay in memory", dataDir, ec.message());

  qb::SqlitePreferenceStore store(dataDir);
  qb::PlayerPrefs::Use(&store);

  qb::EngineDef def;
  def.dataDir = dataDir;
  def.seed = options.seed;
  def.screenWidth = options.width;
  def.screenHeight = options.height;
  int code = 0;
  {
    qb::Engine engine(def);
    code = RunHeadless(engine, options);
  }
  qb::PlayerPrefs::Use(nullptr);
  return code;
}

}  // namespace quembly
