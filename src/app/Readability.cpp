/*
 * Measures how well a player can see the hole while the game runs. After each frame the meter
 * projects the hole's rim to the screen and tests it against the rectangles of the visible
 * play-panel children, counting play frames in which one overlaps it. It also follows every
 * obstacle's height between frames to catch the ones that drop into the hole, and counts those
 * whose spot on the surface no rectangle covered. ReadabilityFigures turns these counts into
 * percentages.
 */
#include "app/Readability.h"

#include <algorithm>
#include <cmath>

#include "common/Tags.h"
#include "gameplay/GameManager.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/HoleCut.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace quembly {

namespace {

using qb::GameObject;
using qb::Rect2D;
using qb::Vector2;
using qb::Vector3;

constexpr int kOutlinePoints = 32;
// A block counts as swallowed when its centre goes under the surface this close to the mouth's
// centre (the mouth's radius and a little for a wide block's centre off the rim).
constexpr float kSwallowSlack = 0.5f;

// Only direct children of the play panel count, each as its full rectangle. A half-faded one still
// counts; one at alpha 0 does not.
std::vector<Rect2D> ShownHud(GameManager* gm) {
  std::vector<Rect2D> out;
  GameObject* panel = gm ? gm->PlayPanel.get() : nullptr;
  if (!panel || !panel->activeInHierarchy()) return out;
  for (qb::Transform* c : panel->transform()->children()) {
    GameObject* go = c->gameObject();
    if (go->destroyed() || !go->activeInHierarchy()) continue;
    if (qb::CanvasGroup::EffectOn(go).alpha <= 0) continue;
    if (auto* rt = go->GetComponent<qb::RectTransform>()) out.push_back(rt->GetWorldRect());
  }
  return out;
}

// Edges belong to the rectangle here, while OutlineOverlapsRect treats mere touching as no
// overlap.
bool Covers(const Rect2D& r, Vector2 p) {
  return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

// The mouth's rim as the camera sees it; empty when any of it is behind the camera.
std::vector<Vector2> MouthOutline(const qb::Camera& camera, Vector3 centre, float radius) {
  std::vector<Vector2> out;
  for (int i = 0; i < kOutlinePoints; ++i) {
    float a = 2.0f * qb::kPi * static_cast<float>(i) / kOutlinePoints;
    Vector3 s = camera.WorldToScreenPoint({centre.x + radius * std::cos(a), 0, centre.z + radius * std::sin(a)});
    // An empty outline makes OutlineOverlapsRect answer false, so such a frame counts as played
    // but not hidden.
    if (s.z <= 0) return {};
    out.push_back({s.x, s.y});
  }
  return out;
}

// Projections of `points` on `axis`.
void Span(const std::vector<Vector2>& points, Vector2 axis, float& lo, float& hi) {
  lo = INFINITY;
  hi = -INFINITY;
  for (Vector2 p : points) {
    float d = p.x * axis.x + p.y * axis.y;
    lo = std::min(lo, d);
    hi = std::max(hi, d);
  }
}

}  // namespace

float ReadabilityFigures::hiddenPercent() const {
  return playFrames == 0 ? 0.0f : 100.0f * static_cast<float>(hiddenFrames) / static_cast<float>(playFrames);
}

float ReadabilityFigures::seenPercent() const {
  // With nothing swallowed nothing was missed, hence 100 and no division by zero. 3 seen of 4
  // gives 75.
  return swallowed == 0 ? 100.0f : 100.0f * static_cast<float>(seenSwallows) / static_cast<float>(swallowed);
}

bool OutlineOverlapsRect(const std::vector<Vector2>& polygon, const Rect2D& rect) {
  if (polygon.size() < 3 || rect.width <= 0 || rect.height <= 0) return false;
  const std::vector<Vector2> corners{{rect.x, rect.y},
                                     {rect.x + rect.width, rect.y},
                                     {rect.x + rect.width, rect.y + rect.height},
                                     {rect.x, rect.y + rect.height}};
  // Two convex shapes are apart exactly when one of their edges' normals separates them.
  std::vector<Vector2> axes{{1, 0}, {0, 1}};
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    Vector2 a = polygon[i], b = polygon[(i + 1) % polygon.size()];
    // The edge turned by 90 degrees. Its length does not matter, because both shapes are projected
    // on the same axis; the modulo above closes the polygon from last point to first.
    axes.push_back({a.y - b.y, b.x - a.x});
  }
  for (Vector2 axis : axes) {
    float plo, phi, rlo, rhi;
    Span(polygon, axis, plo, phi);
    Span(corners, axis, rlo, rhi);
    // Spans 10 to 20 and 20 to 30 only touch, and count as apart.
    if (phi <= rlo || rhi <= plo) return false;
  }
  return true;
}

void ReadabilityMeter::AfterFrame() {
  GameManager* gm = GameManager::Instance.get();
  const qb::Camera* camera = qb::Camera::main();
  GameObject* hole = GameObject::FindWithTag(tags::Hole);
  if (!camera || !hole) return;
  const std::vector<Rect2D> hud = ShownHud(gm);
  const Vector3 centre = hole->transform()->position();
  const auto* cut = hole->GetComponent<qb::HoleCut>();
  const float radius = cut ? cut->worldRadius() : 0.85f;

  // Only this count is limited to play; the swallow tracking below runs whenever there is a camera
  // and a hole.
  if (gm && gm->GameStarted && !gm->GameEnded) {
    ++figures_.playFrames;
    const std::vector<Vector2> outline = MouthOutline(*camera, centre, radius);
    if (std::any_of(hud.begin(), hud.end(), [&](const Rect2D& r) { return OutlineOverlapsRect(outline, r); }))
      ++figures_.hiddenFrames;
  }

  std::erase_if(tracked_, [](const auto& entry) { return !entry.second.object; });
  for (GameObject* go : GameObject::FindGameObjectsWithTag(tags::Obstacle)) {
    const Vector3 p = go->transform()->position();
    auto [it, made] = tracked_.try_emplace(go, Tracked{qb::Ref<GameObject>(go), p.y, false});
    // A new block has no earlier height, so its first frame only records one.
    if (made) continue;
    Tracked& t = it->second;
    const bool wentUnder = t.lastY >= 0 && p.y < 0;
    // Stored before the checks that skip the block, so the next frame compares with this one.
    t.lastY = p.y;
    if (!wentUnder || t.counted) continue;
    // With the fallback radius the limit is 0.85 + 0.5 = 1.35. A block going under further out is
    // not marked as counted and may still count later.
    if (std::hypot(p.x - centre.x, p.z - centre.z) > radius + kSwallowSlack) continue;
    t.counted = true;
    ++figures_.swallowed;
    // Projects the point on the surface above the block, at height 0, not its sunken centre.
    Vector3 s = camera->WorldToScreenPoint({p.x, 0, p.z});
    const Vector2 at{s.x, s.y};
    if (s.z > 0 && std::none_of(hud.begin(), hud.end(), [&](const Rect2D& r) { return Covers(r, at); }))
      ++figures_.seenSwallows;
  }
}

}  // namespace quembly
