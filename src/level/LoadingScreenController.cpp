/*
 * Runs the loading scene as one coroutine: it obtains the level script, stores it in the
 * preferences and then starts loading the play scene. The stored text is the only hand-over to the
 * level builder, so it must be written before the scene changes. A failed fetch does not stop the
 * sequence; the packaged text takes its place.
 */
#include "level/LoadingScreenController.h"

#include <memory>
#include <string>

#include "common/GameSettings.h"
#include "common/PreferenceKeys.h"
#include "common/Resources.h"
#include "platform/device/Device.h"
#include "platform/engine/Scene.h"
#include "platform/log/Log.h"
#include "platform/net/HttpSystem.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/Light.h"

namespace quembly {

int LoadingScreenController::ShadowQualityFor(int memoryMB) {
  if (memoryMB < kLowMemoryMB) return 0;
  if (memoryMB < 3800) return 1;
  return 2;
}

void LoadingScreenController::Start() {
  // Without a current device the memory counts as 0 MB, which selects quality 0.
  int memory = qb::Device::Current() ? qb::Device::Current()->SystemMemoryMB() : 0;
  qb::QualitySettings::SetShadows(ShadowQualityFor(memory));
  StartCoroutine("LoadingLevel", LoadingLevel());
}

namespace {
// A missing resource gives an empty string; the level builder then finds no usable line and
// generates its levels.
std::string PackagedScript() {
  std::optional<std::string> text = LoadTextResource("Levels");
  return text ? *text : std::string();
}
}  // namespace

qb::Routine LoadingScreenController::LoadingLevel() {
  std::string script;
  bool fetched = false;
  if (qb::HttpSystem::Available()) {
    std::shared_ptr<qb::HttpRequest> request = qb::HttpSystem::Client().Get(GameSettings::Current().levelUrl);
    // With no network the failure is certain at once: the one-second wait then starts in the
    // loader's first frame instead of the next one.
    qb::HttpSystem::Client().DeliverIfKnown(request);
    // The coroutine is suspended here until the request ends, so the result is read only
    // afterwards.
    co_await qb::WaitForRequest(request);
    const qb::HttpResult& result = request->result();
    // Any answer below 400 counts as the script, an empty body included.
    if (!result.IsNetworkError() && result.status < 400) {
      qb::Log::Info(result.body);
      script = result.body;
      fetched = true;
    }
  }
  if (fetched) {
    qb::Log::Tellf("level script: fetched from {}", GameSettings::Current().levelUrl);
  } else {
    script = PackagedScript();
    qb::Log::Tell("level script: the one shipped with the game (the level server did not answer)");
  }
  qb::PlayerPrefs::SetString(keys::All_level_Txt, script);
  qb::PlayerPrefs::SetInt(keys::fromStarting, 1);
  // The second is counted from the end of the fetch, whether it succeeded or not, so a slow answer
  // lengthens the loading screen.
  co_await qb::WaitForSeconds(1);
  qb::SceneManager::LoadSceneAsync("PlayScene");
}

}  // namespace quembly
