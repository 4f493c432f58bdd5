// The level-number figures: seven-segment digits made of boxes, 1 unit tall and 0.62 wide,
// centred on their root, standing upright and facing the camera.
#include <string>

#include "content/Catalogue.h"
#include "platform/engine/GameObject.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

namespace quembly::content {

namespace {

// Segments a..g, bit 0 = a (top), clockwise, g the middle bar.
constexpr unsigned char kSegments[10] = {
    0b0111111, 0b0000110, 0b1011011, 0b1001111, 0b1100110,
    0b1101101, 0b1111101, 0b0000111, 0b1111111, 0b1101111,
};

void BuildDigit(qb::GameObject& root, int d) {
  const float w = 0.62f, h = 1.0f, t = 0.16f, depth = 0.22f;
  struct Seg {
    float x, y;
    bool horizontal;
  };
  const Seg segs[7] = {
      {0, h * 0.5f - t * 0.5f, true},         // a
      {w * 0.5f - t * 0.5f, h * 0.25f, false},   // b
      {w * 0.5f - t * 0.5f, -h * 0.25f, false},  // c
      {0, -h * 0.5f + t * 0.5f, true},        // d
      {-w * 0.5f + t * 0.5f, -h * 0.25f, false}, // e
      {-w * 0.5f + t * 0.5f, h * 0.25f, false},  // f
      {0, 0, true},                           // g
  };
  const auto& mat = SharedMaterials().digit;
  for (int s = 0; s < 7; ++s) {
    if (!(kSegments[d] & (1u << s))) continue;
    qb::GameObject* seg = qb::GameObject::Create("Segment", root.transform());
    seg->transform()->SetLocalPosition({segs[s].x, segs[s].y, 0});
    seg->transform()->SetLocalScale(segs[s].horizontal ? qb::Vector3{w, t, depth} : qb::Vector3{t, h * 0.5f, depth});
    seg->AddComponent<qb::MeshRenderer>(qb::Mesh::Shared(qb::PrimitiveShape::Box), mat);
  }
}

}  // namespace

const std::vector<const qb::Template*>& DigitTemplates() {
  static const std::vector<const qb::Template*> digits = [] {
    std::vector<const qb::Template*> out;
    for (int d = 0; d < 10; ++d)
      out.push_back(qb::Template::Register("Digit_" + std::to_string(d), [d](qb::GameObject& root) { BuildDigit(root, d); }));
    return out;
  }();
  return digits;
}

}  // namespace quembly::content
