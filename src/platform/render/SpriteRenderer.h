#pragma once
// A sprite in the world: a textured quad in its object's local x-y plane, sized by the sprite's
// pixels per unit and the object's scale.
#include <memory>

#include "platform/engine/Component.h"
#include "platform/render/Sprite.h"

namespace qb {

class SpriteRenderer : public Component {
 public:
  std::shared_ptr<Sprite> sprite;
  Color color = Color::white();
  int sortingOrder = 0;
  bool depthTest = true;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace qb
