// The level-number figures: seven-segment digits inlaid in the track, lying flat on its surface
// and reading upright from the chase camera (the figure's top is the far end). They are large, so
// they read from the camera's height when foreshortened, and thin, so the runner rolls over paint,
// not through a sign standing in its lane. Each is centred on its root, which the level builder
// puts half a unit above the surface, as it puts every piece's root.
#include <string>

#include "content/Catalogue.h"
#include "platform/engine/GameObject.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

namespace quembly::content {

namespace {

// Segments a..g, bit 0 = a (top), clockwise, g the middle bar.
constexpr unsigned char kSegments[10] = {
    0b0111111, 0b0000110, 0b1011011, 0b1001111, 0b1100110, 0b1101101, 0b1111101, 0b0000111, 0b1111111, 0b1101111,
};

void BuildDigit(qb::GameObject& root, int d) {
  // Across (x) and along the track (z); the builder spaces figures 1.4 apart, so 1.2 leaves a gap.
  const float w = 1.2f, h = 2.3f, t = 0.3f;
  // Just proud of the surface (y = 0), below the hole's picture, so the hole is drawn over them.
  const float thickness = 0.01f, y = -0.5f + thickness * 0.5f + 0.002f;
  struct Seg {
    float x, z;
    bool across;
  };
  const Seg segs[7] = {
      {0, h * 0.5f - t * 0.5f, true},             // a, the far end
      {w * 0.5f - t * 0.5f, h * 0.25f, false},    // b
      {w * 0.5f - t * 0.5f, -h * 0.25f, false},   // c
      {0, -h * 0.5f + t * 0.5f, true},            // d, the near end
      {-w * 0.5f + t * 0.5f, -h * 0.25f, false},  // e
      {-w * 0.5f + t * 0.5f, h * 0.25f, false},   // f
      {0, 0, true},                               // g
  };
  const auto& mat = SharedMaterials().digit;
  for (int s = 0; s < 7; ++s) {
    if (!(kSegments[d] & (1u << s))) continue;
    qb::GameObject* seg = qb::GameObject::Create("Segment", root.transform());
    seg->transform()->SetLocalPosition({segs[s].x, y, segs[s].z});
    seg->transform()->SetLocalScale(segs[s].across ? qb::Vector3{w, thickness, t}
                                                   : qb::Vector3{t, thickness, h * 0.5f});
    auto* paint = seg->AddComponent<qb::MeshRenderer>(qb::Mesh::Shared(qb::PrimitiveShape::Box), mat);
    paint->castShadows = false;
  }
}

}  // namespace

const std::vector<const qb::Template*>& DigitTemplates() {
  static const std::vector<const qb::Template*> digits = [] {
    std::vector<const qb::Template*> out;
    for (int d = 0; d < 10; ++d)
      out.push_back(
          qb::Template::Register("Digit_" + std::to_string(d), [d](qb::GameObject& root) { BuildDigit(root, d); }));
    return out;
  }();
  return digits;
}

}  // namespace quembly::content
