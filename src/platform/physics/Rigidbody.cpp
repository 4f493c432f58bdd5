/*
 * Holds the state game code asks of a body and tells the world that owns its entry when that state
 * changes; nothing here moves the body. Setters store the value first, then report through
 * Changed() for properties the body is built from, or MotionChanged() for velocities, pushes and
 * wake requests. Both do nothing while entry_ is null, so values set outside a world simply stay
 * in the fields.
 */
#include "platform/physics/Rigidbody.h"

#include <algorithm>

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/internal/PhysicsInternal.h"

namespace qb {

Rigidbody::~Rigidbody() {
  if (entry_) entry_->world->RemoveBody(this);
}

void Rigidbody::OnEnable() {
  if (PhysicsWorld* world = PhysicsWorld::Current()) world->impl_->AddBody(this);
}

void Rigidbody::OnDisable() {
  // Goes through the entry's world, not Current(), because a newer world may have become current
  // since this body joined.
  if (entry_) entry_->world->RemoveBody(this);
}

void Rigidbody::OnDestroy() {
  if (entry_) entry_->world->RemoveBody(this);
}

void Rigidbody::Changed() {
  if (entry_) entry_->world->BodyChanged(this);
}

void Rigidbody::MotionChanged() {
  if (entry_) entry_->world->BodyMoved(this);
}

void Rigidbody::SetKinematic(bool kinematic) {
  if (kinematic == isKinematic_) return;
  isKinematic_ = kinematic;
  if (kinematic) {
    // A kinematic body carries no motion of its own into a later dynamic life.
    velocity_ = {};
    angularVelocity_ = {};
    // Also drops a velocity that was set but not yet applied.
    velocitySet_ = false;
  }
  Changed();
}

void Rigidbody::SetUseGravity(bool useGravity) {
  if (useGravity == useGravity_) return;
  useGravity_ = useGravity;
  Changed();
}

void Rigidbody::SetMass(float mass) {
  mass = std::max(mass, 1e-7f);
  if (mass == mass_) return;
  mass_ = mass;
  Changed();
}

void Rigidbody::SetDrag(float drag) {
  // Clamping comes before the comparison, so SetDrag(3) stores 1 and a later SetDrag(5) returns
  // without reporting a change.
  drag = std::clamp(drag, 0.0f, 1.0f);
  if (drag == drag_) return;
  drag_ = drag;
  Changed();
}

void Rigidbody::SetAngularDrag(float angularDrag) {
  angularDrag = std::clamp(angularDrag, 0.0f, 1.0f);
  if (angularDrag == angularDrag_) return;
  angularDrag_ = angularDrag;
  Changed();
}

void Rigidbody::SetFreezeRotation(bool freeze) {
  if (freeze == freezeRotation_) return;
  freezeRotation_ = freeze;
  if (freeze) angularVelocity_ = {};
  Changed();
}

void Rigidbody::SetVelocity(Vector3 velocity) {
  velocity_ = velocity;
  // Set even when the value is unchanged, so repeating a velocity still counts as a request.
  velocitySet_ = true;
  MotionChanged();
}

void Rigidbody::SetAngularVelocity(Vector3 angularVelocity) {
  angularVelocity_ = angularVelocity;
  velocitySet_ = true;
  MotionChanged();
}

// Sums are kept per mode because mass and step length enter only when the step applies them: Force
// pushes of 3 and 4 along x add to 7, which at mass 2 and a 0.02 s step changes velocity by 0.07.
void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
  switch (mode) {
    case ForceMode::Force:
      pushes_.force += force;
      break;
    case ForceMode::Acceleration:
      pushes_.acceleration += force;
      break;
    case ForceMode::Impulse:
      pushes_.impulse += force;
      break;
    case ForceMode::VelocityChange:
      pushes_.velocityChange += force;
      break;
  }
  pushed_ = true;
  MotionChanged();
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
  switch (mode) {
    case ForceMode::Force:
      pushes_.torque += torque;
      break;
    case ForceMode::Acceleration:
      pushes_.angularAcceleration += torque;
      break;
    case ForceMode::Impulse:
      pushes_.angularImpulse += torque;
      break;
    case ForceMode::VelocityChange:
      pushes_.angularVelocityChange += torque;
      break;
  }
  pushed_ = true;
  MotionChanged();
}

bool Rigidbody::IsSleeping() const {
  // The entry's kinematic flag is read because isKinematic_ may already hold a switch that waits
  // for the next step.
  if (!entry_ || !entry_->inWorld || entry_->kinematic || !entry_->body) return false;
  return entry_->body->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::WakeUp() {
  wakeRequested_ = true;
  MotionChanged();
}

}  // namespace qb
