#pragma once
// The physics of one engine, on Bullet: an EngineSystem that owns the simulation.
//
//   qb::Engine engine;
//   qb::PhysicsWorld physics(engine);   // adds itself to the engine, removes itself when destroyed
//
// It must be destroyed before its engine. Rigidbody and collider components join the
// most recent live PhysicsWorld (PhysicsWorld::Current()) when they are enabled on an
// active object; those that existed before it was made are picked up by its constructor.
//
// Each physics step (after FixedUpdate):
//   1. component changes since the last step are applied: colliders and bodies added,
//      removed, switched between trigger and solid or kinematic and dynamic, resized;
//      static and kinematic colliders follow their transforms (unchanged ones skipped);
//      velocities and forces are applied;
//   2. the simulation advances by one fixed step;
//   3. dynamic bodies' positions and rotations are written back to their transforms;
//   4. contact events are gathered, then delivered.
//
// Events, delivered to the components of each collider's object and of its rigid body's
// object when that is another one, each receiving the other collider. Disabled components
// receive them too (so a behaviour can enable itself in response); inactive objects and
// objects being destroyed do not.
//   - OnTriggerEnter on the first step two colliders overlap, OnTriggerStay on every
//     following step they still do, OnTriggerExit on the first step they no longer do,
//     when at least one of them is a trigger and at least one has a Rigidbody (a
//     kinematic one counts). Two colliders without any Rigidbody report nothing.
//   - OnCollisionEnter on the first step two solid colliders touch, when at least one
//     belongs to a dynamic body.
// A collider that is disabled, deactivated or destroyed while overlapping gives
// OnTriggerExit at once, to the other side and to its own object if that is still active
// (never to an object being destroyed); one turned solid gives it at the next step. Callbacks may destroy objects,
// switch triggers and kinematic flags, reparent, add forces: such changes take effect in the next step.
//
// Layers. Every collider is on the layer (GameObject::layer, 0 to 31) of its body's object, or of
// its own object when it has no body or is a trigger of a body with solid colliders. Two layers
// set to ignore each other neither touch nor report anything; all layers meet by default. A
// changed layer or a changed setting takes effect at the next step: pairs it ends give
// OnTriggerExit then (as a trigger turned solid does), pairs it allows begin with OnTriggerEnter
// or OnCollisionEnter.
//
// Free fall. On a layer marked for it, a body that nothing can stop (dynamic, every collider a
// trigger, its layer ignoring itself) leaves Bullet: the world moves it itself, with the same
// gravity, damping, velocities, spin and pushes Bullet would give it, and tests each of its
// triggers against every collider of the layers it meets, shape by shape. Its events, its
// transform, teleports and rays that see triggers are what they would be in Bullet; it costs a
// step the same however many bodies fall. A layer for bodies that have a handful of colliders
// left to meet (every free-falling body is tested against all of them, every step). A body that
// stops qualifying (made kinematic, given a solid collider, moved to another layer, its layer set
// to meet itself or no longer marked) goes back into Bullet at the next step.
#include <memory>

#include "platform/engine/Engine.h"
#include "platform/engine/Math.h"

namespace qb {

class Collider;
class Rigidbody;
struct RaycastHit;

struct PhysicsDef {
  Vector3 gravity{0, -9.81f, 0};
};

class PhysicsWorld : public EngineSystem {
 public:
  explicit PhysicsWorld(Engine& engine, PhysicsDef def = {});
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The most recently made PhysicsWorld still alive, or nullptr (the rule of ServiceSlot.h).
  static PhysicsWorld* Current();

  void PhysicsStep(float dt) override;

  Vector3 gravity() const;
  void SetGravity(Vector3 gravity);

  // Closest collider hit by the ray within maxDistance (the direction need not be unit
  // length); triggers only when asked. Sees the components as they are now.
  bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit, bool hitTriggers = false);

  // Whether colliders on the two layers meet (see Layers above); a layer may ignore itself.
  void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
  bool GetIgnoreLayerCollision(int layer1, int layer2) const;

  // Whether bodies on the layer fall freely outside Bullet when nothing can stop them (Free fall above).
  void SetFreeFallLayer(int layer, bool freeFall = true);
  bool IsFreeFallLayer(int layer) const;

  // Bullet collision objects in the simulation (bodies, static colliders, trigger
  // shapes of bodies), for tests and diagnostics; bodies in free fall are not among them.
  int simulatedObjectCount() const;
  // Bodies the world moves itself, as of the last step.
  int freeFallingCount() const;

  struct Impl;

 private:
  friend class Collider;
  friend class Rigidbody;

  Engine& engine_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qb
