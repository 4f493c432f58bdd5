#include "content/LoadingSpinner.h"

#include <cmath>

#include "platform/engine/Time.h"
#include "platform/ui/Image.h"

namespace quembly {

void LoadingSpinner::Update() {
  if (dots.empty()) return;
  const float n = static_cast<float>(dots.size());
  phase_ = std::fmod(phase_ + qb::Time::unscaledDeltaTime() * turnsPerSecond * n, n);
  for (std::size_t i = 0; i < dots.size(); ++i) {
    if (!dots[i]) continue;
    // How far this dot trails the head, in dots: the tail fades over most of the ring.
    float behind = std::fmod(phase_ - static_cast<float>(i) + n, n);
    float glow = std::max(0.0f, 1.0f - behind / (n * 0.8f));
    dots[i]->color.a = 0.22f + 0.78f * glow;
  }
}

}  // namespace quembly
