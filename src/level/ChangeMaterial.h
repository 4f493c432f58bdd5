#pragma once
// The level's colour theme, applied once when the play scene starts: the ground colour goes into
// the material the track shares (so every piece, also those placed later, takes it) and the sky
// colour becomes the main camera's background. The theme is (level - 1) mod 4, as the pieces'.
#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/render/Material.h"

namespace quembly {

class ChangeMaterial : public qb::Component {
 public:
  // Fields in the game's declaration order.
  std::shared_ptr<qb::Material> Ground_Mat;
  std::vector<qb::Color> colors;  // kept for the scene; nothing reads it
  std::vector<qb::Color> Platform_Colors;
  std::vector<qb::Color> Sky_Colors;

  void Start() override;
};

}  // namespace quembly
