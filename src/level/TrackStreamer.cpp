#include "level/TrackStreamer.h"

#include "level/PrefabSpawner.h"
#include "platform/engine/GameObject.h"
#include "platform/render/Camera.h"

namespace quembly {

void TrackStreamer::LateUpdate() {
  PrefabSpawner* builder = PrefabSpawner::Instance.get();
  qb::Camera* cam = qb::Camera::main();
  if (!builder || !cam) return;
  const float z = cam->transform()->position().z;
  const auto& pieces = builder->Generated_Platform_1;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    qb::GameObject* piece = pieces[i].get();
    if (!piece) continue;
    float start = piece->transform()->position().z;
    // A piece ends where the next begins; the last one is no longer than any other.
    float end = (i + 1 < pieces.size() && pieces[i + 1]) ? pieces[i + 1]->transform()->position().z : start + 30;
    bool near = end >= z - behind && start <= z + ahead;
    if (piece->activeSelf() != near) piece->SetActive(near);
  }
}

}  // namespace quembly
