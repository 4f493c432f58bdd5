/*
 * Builds one headless run of the game for a test and gives the test ways to drive it. The
 * constructor saves the process-wide settings, redirects the addresses, starts the services and
 * registers the scenes; the destructor puts the shared state back so that the next test starts
 * clean. Scene loads, clicks and captures all advance through Frame(), which also keeps the frame
 * count. Objects are addressed by slash-separated paths from a root.
 */
#include "support/GameHarness.h"

#include <cstdlib>
#include <filesystem>

#include <unistd.h>

#include "common/GameSettings.h"
#include "common/PreferenceKeys.h"
#include "content/Scenes.h"
#include "gameplay/GameManager.h"
#include "platform/device/Device.h"
#include "platform/engine/Scene.h"
#include "platform/engine/World.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Light.h"
#include "platform/render/Texture.h"
#include "platform/ui/RectTransform.h"

namespace quembly::test {

GameHarness::GameHarness(HarnessDef def) : def_(std::move(def)) {
  GameManager::ResetCarriedOver();
  // GameSettings::Current() is shared by the whole process, so the copy must be taken before any
  // address below is changed.
  savedSettings_ = std::make_unique<GameSettings>(GameSettings::Current());
  savedShadows_ = qb::QualitySettings::shadows();
  {
    // An online test must never reach past this machine: the maker's servers that a test did not
    // point elsewhere become a local port that refuses, so those requests fail at once.
    GameSettings& settings = GameSettings::Current();
    // A fresh GameSettings holds the built-in addresses to compare with. An address a test set
    // before making the harness differs from its built-in value and is left alone.
    const GameSettings builtIn;
    auto keepLocal = [](std::string& url, const std::string& builtInUrl, const std::string& refused) {
      if (url == builtInUrl) url = refused;
    };
    keepLocal(settings.levelUrl, builtIn.levelUrl, "http://127.0.0.1:1/Levels.txt");
    keepLocal(settings.promoBase, builtIn.promoBase, "http://127.0.0.1:1");
    keepLocal(settings.configUrl, builtIn.configUrl, "http://127.0.0.1:1/remote_config.json");
    keepLocal(settings.probeUrl, builtIn.probeUrl, "https://127.0.0.1:1/");
    // Comes after the redirection, so an address given in the def wins over the refusing port.
    if (!def_.levelUrl.empty()) settings.levelUrl = def_.levelUrl;
  }

  ServicesDef services = ServicesDef::For(ServicesKind::Test);
  services.device.systemMemoryMB = def_.memoryMB;
  services.device.offline = def_.offline;
  services.engine.seed = def_.seed;
  services.http.offline = def_.offline;
  if (def_.ads) {
    services.ads = true;
    services.adNetwork = *def_.ads;
  }
  if (def_.remoteConfig) {
    services.remoteConfig = true;
    services.config = *def_.remoteConfig;
  }
  if (def_.render) {
    // The last argument 0 keeps a driver already chosen in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    services.display = ServicesDef::Display::Offscreen;
    services.window.vsync = false;
  }
  services_ = std::make_unique<Services>(std::move(services));
  services_->Start();
  engine().SetInputSource(&input_);
  RegisterScenes();
  // As the game does: the play scene's content is made on a worker while the first scenes run.
  qb::SceneManager::Prepare(kPlayScene);
}

GameHarness::~GameHarness() {
  // The services go first, while the settings they ran with are still in place; only then are the
  // shared values restored.
  services_.reset();
  GameSettings::Current() = *savedSettings_;
  qb::QualitySettings::SetShadows(savedShadows_);
  GameManager::ResetCarriedOver();
}

void GameHarness::Frame(float dt) {
  engine().Frame(dt);
  ++frames_;
}

void GameHarness::Frames(int n, float dt) {
  for (int i = 0; i < n; ++i) Frame(dt);
}

// The check before the loop means a condition that already holds costs no frame. With maxFrames 0
// this is a plain check.
bool GameHarness::RunUntil(const std::function<bool()>& done, int maxFrames, float dt) {
  if (done()) return true;
  for (int i = 0; i < maxFrames; ++i) {
    Frame(dt);
    if (done()) return true;
  }
  return false;
}

void GameHarness::OpenScene(std::string_view name) {
  qb::SceneManager::LoadScene(name);
  Frame();
}

void GameHarness::OpenPlay(std::string script, int level) {
  // The preferences must be written before the scene opens, because OpenScene() runs the frame
  // that builds it.
  qb::PlayerPrefs::SetString(keys::All_level_Txt, script);
  qb::PlayerPrefs::SetInt(keys::Current_Level, level);
  OpenScene(kPlayScene);
}

std::optional<qb::Vector2> GameHarness::ScreenCentre(std::string_view path) const {
  qb::GameObject* go = qb::GameObject::Find(path);
  if (!go) return std::nullopt;
  auto* rt = go->GetComponent<qb::RectTransform>();
  if (!rt) return std::nullopt;
  // The world rect is used as pointer pixels directly: x 100 and width 40 give a centre at 120.
  qb::Rect2D r = rt->GetWorldRect();
  return qb::Vector2{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

bool GameHarness::Click(std::string_view path) {
  std::optional<qb::Vector2> at = ScreenCentre(path);
  if (!at) return false;
  // Both events are scripted at once and the two frames after them let the UI take the press and
  // then the release.
  input_.Press(*at).Release();
  Frames(2);
  return true;
}

Picture GameHarness::Shot(const std::string& name) {
  std::string path;
  if (const char* dir = std::getenv("QUEMBLY_SHOT_DIR"); dir && *dir) path = std::string(dir) + "/" + name + ".png";
  Picture p;
  p.px = Capture(path);
  // The size is filled in even when nothing was drawn and px is empty.
  p.width = engine().def().screenWidth;
  p.height = engine().def().screenHeight;
  return p;
}

std::vector<std::uint8_t> GameHarness::Capture(const std::string& savePath) {
  // The frame still runs without a GL renderer, so a test advances by the same number of frames
  // either way.
  if (!drawing()) {
    Frame();
    return {};
  }
  std::string path = savePath;
  // The process id in the name keeps test processes running side by side from overwriting each
  // other's picture.
  if (path.empty())
    path =
        (std::filesystem::temp_directory_path() / ("quembly-capture-" + std::to_string(::getpid()) + ".png")).string();
  bool saved = false;
  // The request is made before the frame that draws it, and its result is read straight after that
  // frame.
  render().RequestScreenshot(path, [&](bool ok) { saved = ok; });
  Frame();
  if (!saved) return {};
  qb::TextureDef def;
  // Keeps the colours as they are in the file instead of multiplied by alpha.
  def.premultiplyAlpha = false;
  auto tex = qb::Texture::FromFile(path, def);
  // The pixels are already loaded, so the temporary file can go; a file the caller asked for
  // stays.
  if (savePath.empty()) std::filesystem::remove(path);
  return tex ? tex->pixels() : std::vector<std::uint8_t>{};
}

void GameHarness::MoveHoleAcross(float x) {
  if (qb::GameObject* hole = qb::GameObject::FindWithTag("Hole")) {
    qb::Vector3 p = hole->transform()->position();
    hole->transform()->SetPosition({x, p.y, p.z});
  }
}

qb::GameObject* GameHarness::FindAny(std::string_view path) {
  // "Canvas/StartPanel" splits into the root "Canvas" and the rest "StartPanel". Without a slash,
  // find gives npos and the whole path is the root's name.
  std::size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (qb::GameObject* go : qb::World::Current().Objects()) {
    // Only live roots can match. When a matching root lacks the rest of the path, the search goes
    // on to the next root of that name.
    if (go->destroyed() || go->name != first || go->transform()->parent()) continue;
    if (slash == std::string_view::npos) return go;
    if (qb::Transform* t = go->transform()->Find(path.substr(slash + 1))) return t->gameObject();
  }
  return nullptr;
}

}  // namespace quembly::test
