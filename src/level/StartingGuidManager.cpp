/*
 * Starts a named timed load that a tap can cancel and replace.
 */
#include "level/StartingGuidManager.h"

#include "platform/engine/Scene.h"

namespace quembly {

void StartingGuidManager::Start() { StartCoroutine("LoadScene", LoadScene()); }

qb::Routine StartingGuidManager::LoadScene() {
  co_await qb::WaitForSeconds(0.5f);
  qb::SceneManager::LoadSceneAsync("PlayScene");
}

void StartingGuidManager::TapToPlayBtnClick() {
  // The name must match the one Start gave the routine.
  StopCoroutine("LoadScene");
  qb::SceneManager::LoadSceneAsync("PlayScene");
}

}  // namespace quembly
