#pragma once
// A body the simulation moves, or that moves the simulation.
//
// Dynamic (the default): gravity, forces and contacts move it, and its transform is
// written back after every physics step. Kinematic: it goes where its transform is put
// (by game code or by a moving parent), pushes dynamic bodies out of the way and is
// never pushed itself. The colliders on its object and on children without a
// Rigidbody of their own make up its shape.
//
// Every setter may be called at any time, physics callbacks included: kinematic/dynamic
// switches, mass and gravity changes, velocities and forces all take effect in the
// next physics step. A body that is changed, pushed or given a velocity is woken;
// resting dynamic bodies fall asleep on their own.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace qb {

class PhysicsWorld;
namespace physics_detail {
struct BodyEntry;
struct WorldImpl;
}  // namespace physics_detail

enum class ForceMode {
  Force,          // changes velocity by force * dt / mass over the next step
  Acceleration,   // changes velocity by force * dt, whatever the mass
  Impulse,        // changes velocity by force / mass at once (at the next step)
  VelocityChange  // changes velocity by force, whatever the mass
};

class Rigidbody : public Component {
 public:
  Rigidbody() = default;
  ~Rigidbody() override;

  bool isKinematic() const { return isKinematic_; }
  void SetKinematic(bool kinematic);

  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool useGravity);

  // Kilograms; values below 1e-7 are raised to it.
  float mass() const { return mass_; }
  void SetMass(float mass);

  // Share of the linear (angular) velocity lost per second; 0 = none.
  float drag() const { return drag_; }
  void SetDrag(float drag);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float angularDrag);

  // A body with frozen rotation never turns from contacts or torques.
  bool freezeRotation() const { return freezeRotation_; }
  void SetFreezeRotation(bool freeze);

  // Units per second. Reads give the velocity after the last step, or the value just set.
  // Setting it on a kinematic body is kept but does not move it.
  Vector3 velocity() const { return velocity_; }
  void SetVelocity(Vector3 velocity);
  // Radians per second about each world axis.
  Vector3 angularVelocity() const { return angularVelocity_; }
  void SetAngularVelocity(Vector3 angularVelocity);

  // Through the centre of mass; ignored by kinematic bodies. Forces added before a step
  // (in FixedUpdate, or in a callback of the previous step) act during that step.
  void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
  void AddForce(float x, float y, float z, ForceMode mode = ForceMode::Force) { AddForce({x, y, z}, mode); }
  void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);

  // Whether the simulation has put this dynamic body to rest.
  bool IsSleeping() const;
  void WakeUp();

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  friend struct physics_detail::WorldImpl;
  void Changed();        // a property the body is built from
  void MotionChanged();  // a velocity, force or wake request

  bool isKinematic_ = false;
  bool useGravity_ = true;
  float mass_ = 1.0f;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  bool freezeRotation_ = false;
  Vector3 velocity_{};
  Vector3 angularVelocity_{};
  bool velocitySet_ = false;
  bool wakeRequested_ = false;
  // Pushes added since the last step, by mode; applied at the start of the next one.
  struct Pushes {
    Vector3 force, acceleration, impulse, velocityChange;
    Vector3 torque, angularAcceleration, angularImpulse, angularVelocityChange;
  };
  Pushes pushes_{};
  bool pushed_ = false;
  physics_detail::BodyEntry* entry_ = nullptr;  // set while part of a PhysicsWorld
};

}  // namespace qb
