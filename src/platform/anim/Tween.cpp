#include "platform/anim/Tween.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/log/Log.h"

namespace qb {

struct TweenState {
  Ref<Transform> target;
  Vector3 from;
  Vector3 to;
  double seconds = 0;
  int loops = 1;  // negative: for ever
  bool yoyo = false;
  Ease ease = Ease::OutQuad;
  std::function<void()> onComplete;
  double elapsed = 0;
  std::uint64_t madeInFrame = 0;
  bool killed = false;
};

namespace {

// Frame times summed in floats land a hair short of a duration they should meet exactly.
constexpr double kEndTolerance = 1e-5;

// The host of one world's tweens: one hidden object kept across scene loads.
class TweenRunner : public Component {
 public:
  std::vector<std::shared_ptr<TweenState>> tweens;
  void Update() override;
};

struct HostSlot {
  World* world;
  Ref<TweenRunner> runner;  // alive only while its world is
};

std::vector<HostSlot>& Hosts() {
  static std::vector<HostSlot> hosts;
  return hosts;
}

TweenRunner* FindRunner() {
  auto& hosts = Hosts();
  hosts.erase(std::remove_if(hosts.begin(), hosts.end(), [](const HostSlot& h) { return !h.runner; }), hosts.end());
  World* world = World::CurrentOrNull();
  for (auto& h : hosts)
    if (h.world == world) return h.runner.get();
  return nullptr;
}

TweenRunner* Runner() {
  if (TweenRunner* r = FindRunner()) return r;
  GameObject* host = GameObject::Create("TweenRunner");
  DontDestroyOnLoad(host);
  auto* runner = host->AddComponent<TweenRunner>();
  Hosts().push_back({&World::Current(), Ref<TweenRunner>(runner)});
  return runner;
}

Vector3 FinalValue(const TweenState& t) {
  bool endsBack = t.yoyo && t.loops > 0 && t.loops % 2 == 0;
  return endsBack ? t.from : t.to;
}

// Puts the target where the tween is at its elapsed time; true once the last loop is over.
bool Apply(TweenState& t, Transform& target) {
  bool finite = t.loops > 0;
  if (t.seconds <= 0 || (finite && t.elapsed + kEndTolerance >= t.seconds * t.loops)) {
    target.SetLocalScale(FinalValue(t));
    return true;
  }
  double legs = t.elapsed / t.seconds;
  double leg = std::floor(legs);
  float progress = static_cast<float>(std::clamp(legs - leg, 0.0, 1.0));
  // A yoyo's way back is its way out played backwards.
  bool back = t.yoyo && static_cast<std::int64_t>(leg) % 2 == 1;
  float eased = ApplyEase(t.ease, back ? 1.0f - progress : progress);
  target.SetLocalScale(Vector3::Lerp(t.from, t.to, eased));
  return false;
}

void TweenRunner::Update() {
  const std::uint64_t frame = Time::frameCount();
  const double dt = Time::deltaTime();
  // Callbacks may start or kill tweens: new ones are appended (and wait for the next frame),
  // killed ones are only marked, so walking by index up to the count at entry stays valid.
  const std::size_t count = tweens.size();
  for (std::size_t i = 0; i < count; ++i) {
    std::shared_ptr<TweenState> t = tweens[i];
    if (t->killed || t->madeInFrame >= frame) continue;
    Transform* target = t->target.get();
    if (!target) {
      t->killed = true;
      continue;
    }
    t->elapsed += dt;
    if (!Apply(*t, *target)) continue;
    t->killed = true;
    if (t->onComplete) {
      auto done = std::move(t->onComplete);
      t->onComplete = nullptr;
      done();
    }
  }
  tweens.erase(
      std::remove_if(tweens.begin(), tweens.end(), [](const std::shared_ptr<TweenState>& t) { return t->killed; }),
      tweens.end());
}

}  // namespace

// --- TweenHandle ---

TweenHandle& TweenHandle::SetEase(Ease ease) {
  if (auto s = state_.lock()) s->ease = ease;
  return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
  if (auto s = state_.lock(); s && !s->killed) s->onComplete = std::move(callback);
  return *this;
}

bool TweenHandle::IsActive() const {
  auto s = state_.lock();
  return s && !s->killed && s->target;
}

void TweenHandle::Kill() {
  if (auto s = state_.lock()) {
    s->killed = true;
    s->onComplete = nullptr;
  }
}

// --- Tween ---

TweenHandle Tween::ScaleTo(Transform* target, Vector3 to, float seconds, int loops, bool yoyo) {
  if (!target) {
    Log::Error("Tween::ScaleTo: no target transform; nothing to scale");
    return {};
  }
  Kill(target);
  auto t = std::make_shared<TweenState>();
  t->target = Ref<Transform>(target);
  t->from = target->localScale();
  t->to = to;
  t->seconds = std::max(0.0f, seconds);
  t->loops = loops == 0 ? 1 : loops;
  t->yoyo = yoyo;
  t->madeInFrame = Time::frameCount();
  Runner()->tweens.push_back(t);
  return TweenHandle(t);
}

int Tween::Kill(Transform* target) {
  TweenRunner* r = target ? FindRunner() : nullptr;
  if (!r) return 0;
  int killed = 0;
  for (auto& t : r->tweens) {
    if (t->killed || t->target.get() != target) continue;
    t->killed = true;
    t->onComplete = nullptr;
    ++killed;
  }
  return killed;
}

bool Tween::IsTweening(const Transform* target) {
  TweenRunner* r = target ? FindRunner() : nullptr;
  if (!r) return false;
  return std::any_of(r->tweens.begin(), r->tweens.end(),
                     [target](const auto& t) { return !t->killed && t->target.get() == target; });
}

int Tween::ActiveCount() {
  TweenRunner* r = FindRunner();
  if (!r) return 0;
  return static_cast<int>(std::count_if(r->tweens.begin(), r->tweens.end(), [](const auto& t) { return !t->killed; }));
}

}  // namespace qb
