#include "level/TrackStreamer.h"

#include <algorithm>

#include "level/PrefabSpawner.h"
#include "platform/engine/GameObject.h"
#include "platform/render/Camera.h"

namespace quembly {

void TrackStreamer::SweepAll(float z) {
  const auto& pieces = PrefabSpawner::Instance->Generated_Platform_1;
  starts_.assign(pieces.size(), 0.0f);
  seen_.assign(pieces.size(), nullptr);
  ordered_ = true;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (qb::GameObject* piece = pieces[i].get()) {
      starts_[i] = piece->transform()->position().z;
      seen_[i] = piece;
    } else {
      ordered_ = false;  // a gap: nothing to say where the pieces around it end
    }
    if (i > 0 && starts_[i] < starts_[i - 1]) ordered_ = false;
  }
  liveFrom_ = liveTo_ = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    qb::GameObject* piece = pieces[i].get();
    if (!piece) continue;
    float start = starts_[i];
    // A piece ends where the next begins; the last one is no longer than any other.
    float end = (i + 1 < pieces.size() && pieces[i + 1]) ? starts_[i + 1] : start + 30;
    bool near = end >= z - behind && start <= z + ahead;
    if (piece->activeSelf() != near) piece->SetActive(near);
    if (near) {
      if (liveTo_ == liveFrom_) liveFrom_ = i;
      liveTo_ = i + 1;
    }
  }
}

bool TrackStreamer::Beyond(float start) const {
  qb::Camera* cam = qb::Camera::main();
  return cam && start > cam->transform()->position().z + ahead;
}

void TrackStreamer::LateUpdate() {
  PrefabSpawner* builder = PrefabSpawner::Instance.get();
  qb::Camera* cam = qb::Camera::main();
  if (!builder || !cam) return;
  const float z = cam->transform()->position().z;
  const auto& pieces = builder->Generated_Platform_1;
  const std::size_t n = pieces.size();
  // The pieces seen before must still be there, in their places; those laid since (the builder
  // lays one a frame) are read now.
  const std::size_t known = seen_.size();
  if (!ordered_ || n == 0 || known == 0 || known > n || pieces[known - 1].get() != seen_[known - 1]) {
    SweepAll(z);
    return;
  }
  for (std::size_t i = known; i < n; ++i) {
    qb::GameObject* piece = pieces[i].get();
    float start = piece ? piece->transform()->position().z : 0.0f;
    if (!piece || start < starts_[i - 1]) {
      SweepAll(z);
      return;
    }
    starts_.push_back(start);
    seen_.push_back(piece);
  }
  // In order along the track, the live pieces are those from the first that ends at or after
  // z - behind up to the last that begins at or before z + ahead.
  auto endOf = [&](std::size_t i) { return i + 1 < n ? starts_[i + 1] : starts_[i] + 30; };
  std::size_t from = 0, to = n;
  {
    std::size_t lo = 0, hi = n;
    while (lo < hi) {
      std::size_t mid = (lo + hi) / 2;
      if (endOf(mid) >= z - behind) hi = mid;
      else lo = mid + 1;
    }
    from = lo;
    to = static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), z + ahead) - starts_.begin());
    if (to < from) to = from;
  }
  auto set = [&](std::size_t i, bool near) {
    qb::GameObject* piece = pieces[i].get();
    if (!piece) {
      ordered_ = false;  // gone: the next frame looks at every piece again
      return;
    }
    if (piece->activeSelf() != near) piece->SetActive(near);
  };
  // Those that were live and are no longer, then every live one (kept as they should be).
  for (std::size_t i = liveFrom_; i < liveTo_ && i < n; ++i)
    if (i < from || i >= to) set(i, false);
  // Those laid since the last frame, and the one before them, whose end they moved.
  for (std::size_t i = known - 1; i < n; ++i)
    if (i < from || i >= to) set(i, false);
  for (std::size_t i = from; i < to; ++i) set(i, true);
  liveFrom_ = from;
  liveTo_ = to;
}

}  // namespace quembly
