#pragma once
// How a mesh's surface looks. Materials are shared (hold them by shared_ptr): every draw that names
// a material reads it when the frame is drawn, so changing `color` recolours all of its users,
// the ones placed later included.
#include <memory>
#include <string>

#include "platform/engine/Math.h"
#include "platform/render/Texture.h"

namespace qb {

class Material {
 public:
  Material() = default;
  explicit Material(Color c, std::string n = {}) : color(c), name(std::move(n)) {}
  static std::shared_ptr<Material> Create(Color c = Color::white(), std::string name = {}) {
    return std::make_shared<Material>(c, std::move(name));
  }

  Color color = Color::white();      // as authored (sRGB); alpha is used by transparent materials
  std::shared_ptr<Texture> texture;  // multiplied with `color`; none = white
  bool unlit = false;                // shows `color` as it is, untouched by light and shadow
  bool transparent = false;          // blended over the opaque scene, sorted back to front, casts no shadow
  bool doubleSided = false;          // both faces drawn (flat pieces seen from below)
  float specular = 0.2f;             // strength of the soft highlight; 0 for matte
  // A surface the frame's hole cuts open (the track): inside a cut disc it is not drawn and casts
  // no shadow. Costs a per-pixel test and turns off early depth rejection for these draws only.
  bool cutByHole = false;
  std::string name;  // for logs
};

}  // namespace qb
