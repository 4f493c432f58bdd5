/*
 * Turns the overlay's quads into vertices, indices and runs, dropping those that would show
 * nothing. Each quad is trimmed by its linear fill, joined to the last run or given a new one,
 * then written as four vertices. List order is kept, so only neighbouring quads can share a run.
 */
#include "platform/render/internal/UiGeometry.h"

#include <algorithm>

#include "platform/render/internal/EffectGeometry.h"

namespace qb {

void UiGeometry::Build(const std::vector<UiQuad>& quads) {
  vertices_.clear();
  indices_.clear();
  runs_.clear();
  for (const UiQuad& q : quads) {
    if (q.rect.width <= 0 || q.rect.height <= 0 || q.color.a <= 0) continue;
    float amount = Mathf::Clamp01(q.fillAmount);
    if (q.fill != UiFill::None && amount <= 0) continue;
    if (q.clipped && (q.clip.width <= 0 || q.clip.height <= 0)) continue;

    // The part of the rect (and of its uvs) that shows after a linear fill.
    Rect2D r = q.rect, uv = q.uv;
    // Rect and uvs are cut alike, so the image is revealed, not squeezed: width 200 at amount 0.25
    // from origin 1 moves x by 150 and leaves 50.
    if (q.fill == UiFill::Horizontal && amount < 1) {
      float cut = 1 - amount;
      if (q.fillOrigin == 1) {
        r.x += r.width * cut;
        uv.x += uv.width * cut;
      }
      r.width *= amount;
      uv.width *= amount;
    } else if (q.fill == UiFill::Vertical && amount < 1) {
      float cut = 1 - amount;
      if (q.fillOrigin == 0) {  // from the bottom: screen y grows downward
        r.y += r.height * cut;
        uv.y += uv.height * cut;
      }
      r.height *= amount;
      uv.height *= amount;
    }
    bool radial = q.fill == UiFill::Radial360 && amount < 1;

    // The clip rectangles matter only when both are clipped.
    bool sameRun = !runs_.empty() && runs_.back().texture == q.texture && runs_.back().clipped == q.clipped &&
                   (!q.clipped || runs_.back().clip == q.clip);
    if (!sameRun) {
      UiRun& run = runs_.emplace_back();
      run.texture = q.texture;
      run.clipped = q.clipped;
      run.clip = q.clip;
      run.firstIndex = static_cast<uint32_t>(indices_.size());
    }

    uint8_t color[4];
    PremultipliedBytes(q.color, color);
    // Taken from the whole rect, not the cut one, so rounded corners stay where the full quad has
    // them.
    float cx = q.rect.x + q.rect.width * 0.5f, cy = q.rect.y + q.rect.height * 0.5f;
    float hw = q.rect.width * 0.5f, hh = q.rect.height * 0.5f;
    uint32_t base = static_cast<uint32_t>(vertices_.size());
    for (int k = 0; k < 4; ++k) {
      UiVertex v;
      float fx = (k & 1) ? 1.0f : 0.0f, fy = (k & 2) ? 1.0f : 0.0f;
      v.position[0] = r.x + r.width * fx;
      v.position[1] = r.y + r.height * fy;
      v.uv[0] = uv.x + uv.width * fx;
      v.uv[1] = uv.y + uv.height * fy;
      std::copy(color, color + 4, v.color);
      v.local[0] = v.position[0] - cx;
      v.local[1] = cy - v.position[1];
      v.shape[0] = hw;
      v.shape[1] = hh;
      // Capped at half the shorter side: a 100 by 40 quad with radius 30 gets 20.
      v.shape[2] = std::min(q.cornerRadius, std::min(hw, hh));
      v.shape[3] = 0;
      v.fill[0] = radial ? 1.0f : 0.0f;
      v.fill[1] = amount * 2.0f * kPi;
      v.fill[2] = static_cast<float>(q.fillOrigin & 3);
      v.fill[3] = q.fillClockwise ? 1.0f : -1.0f;
      vertices_.push_back(v);
    }
    indices_.insert(indices_.end(), {base, base + 1, base + 2, base + 2, base + 1, base + 3});
    // Updated after each quad, so the last run needs no closing step.
    runs_.back().indexCount = static_cast<uint32_t>(indices_.size()) - runs_.back().firstIndex;
  }
}

}  // namespace qb
