#pragma once
// Draws a shared mesh with a shared material at its object's transform. Changing the material's
// colour recolours every renderer that shares it.
#include <memory>

#include "platform/engine/Component.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace qb {

class MeshRenderer : public Component {
 public:
  MeshRenderer() = default;
  MeshRenderer(std::shared_ptr<Mesh> m, std::shared_ptr<Material> mat)
      : mesh(std::move(m)), sharedMaterial(std::move(mat)) {}

  std::shared_ptr<Mesh> mesh;
  std::shared_ptr<Material> sharedMaterial;
  Color tint = Color::white();  // this renderer only
  bool castShadows = true;
  bool receiveShadows = true;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace qb
