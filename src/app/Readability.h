#pragma once
// How well the player can see the swallows, measured frame by frame on a running game: whether
// the HUD covers the hole's mouth, and whether what goes down the hole goes down where nothing
// of the HUD is drawn over it. The validator reports both for every level, so the framing stays
// right as levels, HUD and camera change.
//
//   hidden: the share of play frames (started, not ended) in which the screen rectangle of any
//           shown HUD element overlaps the hole's mouth as the camera projects it
//   seen:   the share of swallowed obstacles whose centre passes below the track surface, inside
//           the mouth, at a screen point that no shown HUD element covers
//
// The HUD is every active child of the play panel while the panel is shown (any alpha above 0).
// Main thread only; reads the scene, changes nothing.
#include <unordered_map>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/render/RenderFrame.h"

namespace quembly {

struct ReadabilityFigures {
  long long playFrames = 0;
  long long hiddenFrames = 0;
  int swallowed = 0;
  int seenSwallows = 0;

  // Percentages; 0 hidden with no play frame, 100 seen with no swallow.
  float hiddenPercent() const;
  float seenPercent() const;
};

class ReadabilityMeter {
 public:
  // After every engine frame.
  void AfterFrame();
  const ReadabilityFigures& figures() const { return figures_; }

 private:
  struct Tracked {
    qb::Ref<qb::GameObject> object;
    float lastY = 0;
    bool counted = false;
  };
  ReadabilityFigures figures_;
  // By object; entries whose object is gone are dropped before an address can come back.
  std::unordered_map<const qb::GameObject*, Tracked> tracked_;
};

// Whether the convex outline `polygon` (screen points, in order) and `rect` share any area.
bool OutlineOverlapsRect(const std::vector<qb::Vector2>& polygon, const qb::Rect2D& rect);

}  // namespace quembly
