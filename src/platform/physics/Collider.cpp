/*
 * Ties a collider to the physics world: enabling adds it, disabling or destruction removes it, and
 * setters pass changes on while entry_ is set. Without an entry the new values are only stored.
 */
#include "platform/physics/Collider.h"

#include "platform/engine/GameObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/internal/PhysicsInternal.h"

namespace qb {
namespace {
std::uint64_t g_nextColliderId = 1;
}

Collider::Collider(Shape shape) : shape_(shape), id_(g_nextColliderId++) {}

Collider::~Collider() {
  if (entry_) entry_->world->RemoveCollider(this, false);
}

void Collider::SetTrigger(bool trigger) {
  if (trigger == isTrigger_) return;
  isTrigger_ = trigger;
  if (entry_) entry_->world->ColliderChanged(this, false);
}

void Collider::SetCenter(Vector3 center) {
  if (center == center_) return;
  center_ = center;
  ShapeChanged();
}

void Collider::SetMaterial(const PhysicsMaterial& material) {
  material_ = material;
  // There is no comparison with the old material, so each call notifies the world; false marks a
  // change that leaves the shape alone.
  if (entry_) entry_->world->ColliderChanged(this, false);
}

void Collider::ShapeChanged() {
  if (entry_) entry_->world->ColliderChanged(this, true);
}

Rigidbody* Collider::attachedRigidbody() const {
  if (!entry_) return nullptr;
  physics_detail::BodyEntry* body = entry_->world->FindOwner(*this);
  return body ? body->rigidbody.get() : nullptr;
}

void Collider::OnEnable() {
  // With no current world the collider gets no entry, and later changes or removal skip the world.
  if (PhysicsWorld* world = PhysicsWorld::Current()) world->impl_->AddCollider(this);
}

void Collider::OnDisable() {
  if (entry_) entry_->world->RemoveCollider(this, true);
}

void Collider::OnDestroy() {
  if (entry_) entry_->world->RemoveCollider(this, false);
}

}  // namespace qb
