#pragma once
// Internal to the physics module (and its tests): how components map onto Bullet.
//
// Every enabled Collider and Rigidbody has an entry owned by the PhysicsWorld. Entries
// hold weak references to their components, so a destroyed component is never touched;
// components hold a pointer to their entry until they leave the world. Bullet objects
// are owned by the entries and are only changed at the start of a step (or before a
// query), never while Bullet runs or while events are delivered.
//
// Bullet objects:
//   - a Rigidbody is one btRigidBody whose compound shape holds its solid colliders
//     (an empty shape when it has none, so it still integrates);
//   - a trigger collider of a body is a separate collision object that follows the body
//     (Bullet's no-contact-response flag is per object, not per shape), except on a body of
//     triggers only: that body carries them as its own shape and responds to no contact;
//   - a collider without a body is a static collision object;
//   - a body in free fall keeps its btRigidBody out of Bullet's world: the world integrates it
//     and tests its triggers against the few colliders its layer meets (StepFreeFall).
// Each Bullet object is filed under a layer (its entry's `layer`), which the pair cache's filter
// reads beside the groups below.
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <btBulletDynamicsCommon.h>

#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"

namespace qb {

class Collider;
class Rigidbody;
class Component;
class GameObject;
class Transform;
struct Collision;

namespace physics_detail {

// Collision filter groups. Pairs that can never give an event or a contact response
// (static-static, kinematic-static, kinematic-kinematic solids, static trigger-static)
// are kept out of the broadphase altogether.
enum Group : int {
  kDynamic = btBroadphaseProxy::DefaultFilter,
  kStatic = btBroadphaseProxy::StaticFilter,
  kKinematic = btBroadphaseProxy::KinematicFilter,
  kBodyTrigger = btBroadphaseProxy::SensorTrigger,  // a trigger collider of a body
  kStaticTrigger = 64,                              // a trigger collider without a body
};
constexpr int kDynamicMask = kDynamic | kStatic | kKinematic | kBodyTrigger | kStaticTrigger;
constexpr int kKinematicMask = kDynamic | kBodyTrigger | kStaticTrigger;
constexpr int kStaticMask = kDynamic | kBodyTrigger;
constexpr int kBodyTriggerMask = btBroadphaseProxy::AllFilter;
constexpr int kStaticTriggerMask = kDynamic | kKinematic | kBodyTrigger;

inline btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
btTransform PoseOf(const Transform& t);  // world position and rotation, scale left out

struct BodyEntry;
struct WorldImpl;

// What a Bullet object's user pointer points at.
struct EntryBase {
  bool isBody = false;
  int layer = 0;  // the layer its Bullet object was filed under
};

// The pair cache's filter: the groups above, then the layers that ignore each other.
struct LayerFilter final : btOverlapFilterCallback {
  const std::array<std::uint32_t, 32>* ignored = nullptr;  // bit b of [a]: layers a and b do not meet
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
};

// The broadphase: Bullet's bounding-volume trees, two for each layer, one of what has moved since
// the step before (moving) and one of what has not (resting). A step pairs each layer's moving
// tree with its own resting tree, with itself, and with both trees of every other layer it meets,
// and walks no tree whose layer it ignores: obstacles falling through one another on a layer that
// ignores itself never walk one another, and what has sunk below the track walks only the score
// volume's layer. A box set to what it already was is no move, so what stands still rests after
// its first step and is only met by what moves. Pairs depend on nothing but the exact boxes and
// the pair cache's filter: found when one side moves, let go of when their boxes part. An object
// whose layer or filter answer may have changed is filed again, among the moving, with Restage.
// A tree that has taken in, one by one, more leaves than half it holds is built anew: leaves put
// in one at a time in the order a track is laid make inner boxes that span the whole track, and a
// walk against them looks at nearly every node.
class LayeredBroadphase final : public btBroadphaseInterface {
 public:
  // `ignored`: bit b of [a] set when layers a and b do not meet; read at every step.
  LayeredBroadphase(const std::array<std::uint32_t, 32>* ignored, btOverlapFilterCallback* filter);
  ~LayeredBroadphase() override;
  LayeredBroadphase(const LayeredBroadphase&) = delete;
  LayeredBroadphase& operator=(const LayeredBroadphase&) = delete;

  btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                 int collisionFilterGroup, int collisionFilterMask, btDispatcher* dispatcher) override;
  void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
  void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
               btDispatcher* dispatcher) override;
  void getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const override;
  void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
               const btVector3& aabbMin, const btVector3& aabbMax) override;
  void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) override;
  void calculateOverlappingPairs(btDispatcher* dispatcher) override;
  btOverlappingPairCache* getOverlappingPairCache() override { return pairs_.get(); }
  const btOverlappingPairCache* getOverlappingPairCache() const override { return pairs_.get(); }
  void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;
  void printStats() override {}

  // Files the object under `layer` (0-31) among the moving: it is paired afresh at the next step,
  // as if it had moved.
  void Restage(btBroadphaseProxy* proxy, int layer);

 public:
  struct Proxy;

 private:
  struct Trees {
    btDbvt moving, resting;
    int filedSinceBuilt = 0;   // leaves put among the moving since that tree was last built whole
    int restedSinceBuilt = 0;  // leaves put to rest since the resting tree was last built whole
  };
  void File(Proxy& p, int layer);  // among the layer's moving, out of wherever it was
  void Unfile(Proxy& p);
  void PlaceArrivals();  // what was filed since into the moving trees

  const std::array<std::uint32_t, 32>* ignored_;
  std::unique_ptr<btHashedOverlappingPairCache> pairs_;
  std::array<Trees, 32> layers_;
  // Every proxy in a moving tree, in no order, with the step it last moved in: read each step
  // without touching the proxies themselves.
  struct Mover {
    Proxy* proxy;
    std::uint32_t movedStep;
  };
  std::vector<Mover> moving_;
  std::vector<Proxy*> arrivals_;         // filed since the last pairing, in no tree yet
  std::vector<Proxy*> resting_, batch_;  // a pairing's scratch
  std::array<int, 32> filed_{};          // proxies filed under each layer
  std::uint32_t occupied_ = 0;  // bit l: layer l holds a proxy
  std::uint32_t step_ = 1;
  int nextId_ = 1;
  btAlignedObjectArray<const btDbvtNode*> rayStack_;
};

struct ColliderEntry : EntryBase {
  WorldImpl* world = nullptr;
  Ref<Collider> collider;
  Transform* transform = nullptr;  // the collider's object's; valid while the entry is not removed
  std::uint64_t id = 0;
  bool removed = false;       // left the world; deleted at the next sync
  bool needsOwner = true;     // owner to be resolved again
  bool settingsDirty = true;  // trigger flag, material or shape changed
  bool shapeDirty = true;

  BodyEntry* body = nullptr;  // owner; nullptr = static
  bool builtTrigger = false;  // trigger flag as Bullet has it
  std::unique_ptr<btCollisionShape> shape;
  Vector3 builtScale{1, 1, 1};
  float volume = 0;
  // Standalone object: a static collider, or the trigger shape of a body.
  std::unique_ptr<btCollisionObject> object;
  bool objectInWorld = false;
  btTransform shapePose = btTransform::getIdentity();  // in the owner's object frame
  unsigned syncedVersion = 0;
};

struct BodyEntry : EntryBase {
  BodyEntry() { isBody = true; }
  WorldImpl* world = nullptr;
  Ref<Rigidbody> rigidbody;
  Transform* transform = nullptr;  // the body's object's; valid while the entry is not removed
  bool removed = false;
  bool needsRebuild = true;

  std::vector<ColliderEntry*> colliders;  // all that belong to it
  std::vector<ColliderEntry*> solids;     // in compound child order
  std::vector<ColliderEntry*> triggers;   // in compound child order when it carries them
  bool carriesTriggers = false;           // triggers only: they are the body's own shape
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btEmptyShape> empty;
  std::unique_ptr<btRigidBody> body;
  bool inWorld = false;             // built and simulated, by Bullet or in free fall
  bool freeFall = false;            // taken out of Bullet's world; moved by the world itself
  bool kinematic = false;           // as built
  btVector3 centerOfMass{0, 0, 0};  // in the object's frame
  unsigned syncedVersion = 0;
  bool proxiesDirty = false;  // trigger shapes to be put where the body is
  Vector3 stepVelocity;       // at the start of the current step, for collision reports
};

struct PairKey {
  std::uint64_t a = 0, b = 0;  // collider ids, a < b
  auto operator<=>(const PairKey&) const = default;
};

struct PairState {
  Ref<Collider> a, b;
  Ref<Rigidbody> bodyA, bodyB;
  bool trigger = false;
  bool entered = false;  // enter delivered (stays and exits only follow a delivered enter)
};

// One step's contact between two colliders: the closest point Bullet reports for the pair.
struct Touch {
  ColliderEntry* first = nullptr;   // the side Bullet calls A
  ColliderEntry* second = nullptr;  // the side Bullet calls B
  bool trigger = false;
  float distance = 0;  // closest point
  btVector3 pointA, pointB, normalOnB;
  std::size_t order = 0;  // the point's place in Bullet's report of the step
};

// An event of one step, gathered before any is delivered.
struct Event {
  enum Kind { Exit, Enter, Stay, CollisionEnter } kind;
  PairKey key;
  PairState state;       // exits: the pair as it was
  Collision forA, forB;  // collisions: what each side receives (A = lower id)
};

struct WorldImpl {
  explicit WorldImpl(const PhysicsDef& def);
  ~WorldImpl();

  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<LayeredBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  btVector3 gravity;

  std::vector<std::unique_ptr<ColliderEntry>> colliders;
  std::vector<std::unique_ptr<BodyEntry>> bodies;
  bool structureDirty = false;
  std::vector<Ref<Rigidbody>> moved;                       // velocities, forces or wake requests to apply
  // Layers that do not meet; the layers whose objects are to be paired afresh because two of
  // them now meet; the objects that changed layer (filed again once their resting partners are
  // woken), and whether pairs the layers no longer allow may be left in the pair cache.
  std::array<std::uint32_t, 32> ignoredLayers{};
  std::uint32_t relayered = 0;
  LayerFilter layerFilter;
  std::vector<EntryBase*> refile;
  bool cullPairs = false;
  std::unordered_set<const btCollisionObject*> disturbed;  // their resting partners wake

  // Free fall: the layers marked for it, the bodies in it as of the last sync, and a step's
  // scratch: what they may meet (the colliders of the layers theirs meets) and their touches.
  struct FallPartner {
    ColliderEntry* entry = nullptr;
    const btCollisionObject* object = nullptr;
    int layer = 0;
    btTransform pose;
    btVector3 min, max;
    bool slab = false;  // an unturned box: what lies inside its x and z range meets it by y alone
  };
  std::uint32_t freeFallLayers = 0;
  std::vector<BodyEntry*> freeFalling;
  std::vector<FallPartner> fallPartners;
  std::vector<std::pair<PairKey, Touch>> fallTouches;

  // The pairs in contact, in key order.
  std::vector<std::pair<PairKey, PairState>> pairs;
  // Scratch of a step's contact stages, kept so that a step allocates only when it meets more
  // pairs than ever before.
  std::vector<std::pair<PairKey, Touch>> touching;
  std::vector<std::pair<PairKey, PairState>> nextPairs;
  std::vector<Event> exits, events;

  // Component hooks.
  void AddCollider(Collider* c);
  void RemoveCollider(Collider* c, bool deliverExits);
  void ColliderChanged(Collider* c, bool shape);
  void AddBody(Rigidbody* rb);
  void RemoveBody(Rigidbody* rb);
  void BodyChanged(Rigidbody* rb);
  void BodyMoved(Rigidbody* rb);

  // Step stages.
  void Sync(float dt);
  void SyncForQuery();
  void ApplyStructure();
  void SyncColliders();
  void SyncBodies();
  void ApplyMotion(float dt);
  // Free fall, around Bullet's step: the touches of the bodies in it at the poses the step starts
  // from (where Bullet tests its own), then their motion over the step.
  void TouchFreeFalling();
  void MoveFreeFalling(float dt);
  void WriteBack();
  // After Bullet's step: the closest contact of each touching pair (GatherTouches), the pair
  // table brought up to date with the step's enters, stays, exits and collisions (UpdatePairs),
  // and those handed to the components (DeliverEvents).
  void GatherTouches();
  void UpdatePairs();
  void DeliverEvents();
  PairState* FindPair(const PairKey& key);

  // Helpers.
  BodyEntry* FindOwner(const Collider& c) const;
  void RebuildShape(ColliderEntry& e);
  void RebuildBody(BodyEntry& b);
  void BuildStatic(ColliderEntry& e);
  void RemoveObject(ColliderEntry& e);
  void RemoveRigidBody(BodyEntry& b);
  bool FallsFreely(const BodyEntry& b) const;
  void SetFreeFall(BodyEntry& b, bool freeFall);
  btTransform ObjectPose(const BodyEntry& b) const;  // the body's object, from Bullet's centre-of-mass pose
  void PlaceTriggerProxies(BodyEntry& b);
  btTransform ShapePoseInBody(const ColliderEntry& e, const BodyEntry& b) const;
  void WakeDisturbed();
  void Refile();
  void SetLayersMeet(int a, int b, bool meet);
  void DeliverExitsFor(std::uint64_t colliderId, bool deliver);
  bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, RaycastHit& hit,
               bool hitTriggers);
};

// Builds the Bullet shape of a collider at the given lossy scale; `volume` receives its volume.
std::unique_ptr<btCollisionShape> MakeShape(const Collider& c, Vector3 lossyScale, float& volume);

}  // namespace physics_detail

struct PhysicsWorld::Impl : physics_detail::WorldImpl {
  using WorldImpl::WorldImpl;
};

}  // namespace qb
