#pragma once
// Base of the collision shapes an object can carry (box, sphere, capsule).
//
// A collider takes part in the simulation while it is enabled and its object active.
// It belongs to the nearest Rigidbody found on its own object or up its parents (one
// body made of several shapes); with none it is a static collider that follows its
// transform when moved. Sizes are in the object's local frame and scaled by its
// world (lossy) scale; a scale change is picked up at the next physics step.
//
// A trigger collider takes part in no contact response: it passes through everything
// and instead reports trigger enter, stay and exit (see PhysicsWorld.h for the rules).
// Every setter may be called at any time, in physics callbacks too; the simulation
// sees the change from the next physics step on.
#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/physics/Bounds.h"
#include "platform/physics/PhysicsMaterial.h"

namespace qb {

class PhysicsWorld;
class Rigidbody;
namespace physics_detail {
struct ColliderEntry;
struct WorldImpl;
}  // namespace physics_detail

class Collider : public Component {
 public:
  enum class Shape { Box, Sphere, Capsule };

  ~Collider() override;

  Shape shape() const { return shape_; }

  bool isTrigger() const { return isTrigger_; }
  void SetTrigger(bool trigger);

  // Offset of the shape from the object's origin, in the object's local frame.
  Vector3 center() const { return center_; }
  void SetCenter(Vector3 center);

  // A body made of several colliders uses the material of its first solid one.
  const PhysicsMaterial& material() const { return material_; }
  void SetMaterial(const PhysicsMaterial& material);

  // The body this collider moves with, or nullptr for a static collider (also while
  // the collider is disabled or its object inactive).
  Rigidbody* attachedRigidbody() const;

  // The world-space box around the shape at the transform's current pose.
  virtual Bounds bounds() const = 0;

  // Unique for the life of the process; orders event delivery deterministically.
  std::uint64_t id() const { return id_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  explicit Collider(Shape shape);
  // Subclasses call this when a size changes so the shape is rebuilt.
  void ShapeChanged();

 private:
  friend class PhysicsWorld;
  friend struct physics_detail::WorldImpl;
  friend class Rigidbody;

  Shape shape_;
  std::uint64_t id_;
  bool isTrigger_ = false;
  Vector3 center_{};
  PhysicsMaterial material_{};
  physics_detail::ColliderEntry* entry_ = nullptr;  // set while part of a PhysicsWorld
};

}  // namespace qb
