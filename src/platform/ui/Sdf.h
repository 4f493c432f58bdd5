#pragma once
// Signed distances to simple shapes (negative inside), for drawing antialiased sprites without
// any shipped art (Shapes, and the game's own pictograms through Shapes::Drawn). Coordinates are
// whatever the caller works in (Shapes uses fractions of the sprite with y down); angles are
// radians measured from +x toward +y.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "platform/engine/Math.h"

namespace qb::sdf {

struct P {
  float x = 0, y = 0;
};
inline P operator-(P a, P b) { return {a.x - b.x, a.y - b.y}; }
inline P operator+(P a, P b) { return {a.x + b.x, a.y + b.y}; }
inline P operator*(P a, float s) { return {a.x * s, a.y * s}; }
inline float Dot(P a, P b) { return a.x * b.x + a.y * b.y; }
inline float Length(P a) { return std::sqrt(Dot(a, a)); }

inline float Circle(P p, P c, float r) { return Length(p - c) - r; }

// A box centred on `c` with half sizes `h` and corners rounded by `r`.
inline float Box(P p, P c, P h, float r = 0) {
  P q{std::fabs(p.x - c.x) - h.x + r, std::fabs(p.y - c.y) - h.y + r};
  P outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
  return Length(outside) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

// A stroke from a to b with round ends, `r` thick on each side.
inline float Segment(P p, P a, P b, float r) {
  P pa = p - a, ba = b - a;
  float len2 = Dot(ba, ba);
  float t = len2 > 0 ? std::clamp(Dot(pa, ba) / len2, 0.0f, 1.0f) : 0.0f;
  return Length(pa - ba * t) - r;
}

// Any simple polygon (convex or not), vertices in order.
inline float Polygon(P p, const std::vector<P>& v) {
  float d = Dot(p - v[0], p - v[0]);
  float s = 1;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    P e = v[j] - v[i], w = p - v[i];
    float t = std::clamp(Dot(w, e) / Dot(e, e), 0.0f, 1.0f);
    P b = w - e * t;
    d = std::min(d, Dot(b, b));
    bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

// A stroke along the circle of radius r about c, from angle a0 to a1 (a0 < a1), `h` thick on
// each side, with round ends.
inline float Arc(P p, P c, float r, float a0, float a1, float h) {
  P d = p - c;
  float a = std::atan2(d.y, d.x);
  const float twoPi = 2.0f * kPi;
  while (a < a0) a += twoPi;
  if (a <= a1) return std::fabs(Length(d) - r) - h;
  P e0 = c + P{std::cos(a0), std::sin(a0)} * r;
  P e1 = c + P{std::cos(a1), std::sin(a1)} * r;
  return std::min(Length(p - e0), Length(p - e1)) - h;
}

inline float Union(float a, float b) { return std::min(a, b); }
inline float Union(std::initializer_list<float> ds) { return std::min(ds); }
inline float Subtract(float a, float b) { return std::max(a, -b); }

// Coverage of a pixel whose centre is `d` pixels from the edge.
inline float Coverage(float distancePixels) { return std::clamp(0.5f - distancePixels, 0.0f, 1.0f); }

}  // namespace qb::sdf
