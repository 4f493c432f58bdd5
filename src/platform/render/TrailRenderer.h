#pragma once
// A ribbon left behind a moving object: points older than `time` seconds fade out.
#include <deque>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace qb {

class TrailRenderer : public Component {
 public:
  float time = 0.5f;  // seconds a point lives
  float startWidth = 0.5f;
  float endWidth = 0.0f;
  Color startColor = Color::white();
  Color endColor = Color(1, 1, 1, 0);
  float minVertexDistance = 0.1f;
  bool additive = false;

  // Forgets every point (after a teleport).
  void Clear() { points_.clear(); }
  std::size_t pointCount() const { return points_.size(); }

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

  struct Point {
    Vector3 position;
    double born;
  };
  const std::deque<Point>& points() const { return points_; }

 private:
  std::deque<Point> points_;
};

}  // namespace qb
