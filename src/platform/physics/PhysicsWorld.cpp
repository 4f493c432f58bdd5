#include "platform/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Prefetch.h"
#include "platform/engine/ServiceSlot.h"
#include "platform/engine/World.h"
#include "platform/log/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/internal/PhysicsInternal.h"

namespace qb {

// --- PhysicsWorld ---

PhysicsWorld::PhysicsWorld(Engine& engine, PhysicsDef def) : engine_(engine), impl_(std::make_unique<Impl>(def)) {
  ServiceSlot<PhysicsWorld>::Offer(this);
  engine_.AddSystem(this);
  // Components enabled before this world existed join it now; those still being built
  // join through their OnEnable (joining twice is harmless).
  for (GameObject* go : engine_.world().Objects()) {
    if (go->destroyed() || !go->activeInHierarchy()) continue;
    for (const auto& c : go->components()) {
      if (!c->enabled()) continue;
      if (auto* rb = dynamic_cast<Rigidbody*>(c.get())) {
        impl_->AddBody(rb);
      } else if (auto* col = dynamic_cast<Collider*>(c.get())) {
        impl_->AddCollider(col);
      }
    }
  }
}

PhysicsWorld::~PhysicsWorld() {
  engine_.RemoveSystem(this);
  impl_.reset();
  ServiceSlot<PhysicsWorld>::Withdraw(this);
}

PhysicsWorld* PhysicsWorld::Current() { return ServiceSlot<PhysicsWorld>::Current(); }

void PhysicsWorld::PhysicsStep(float dt) {
  Impl& w = *impl_;
  w.Sync(dt);
  // Read only for collision reports, which a body of triggers only never gives: falling obstacles
  // are passed over without a look at their Bullet bodies.
  for (auto& b : w.bodies)
    if (b->inWorld && !b->kinematic && !b->carriesTriggers)
      b->stepVelocity = physics_detail::FromBt(b->body->getLinearVelocity());
  w.TouchFreeFalling();
  // Bullet's own accumulator is off: the engine owns the fixed step.
  w.world->stepSimulation(dt, 0);
  w.MoveFreeFalling(dt);
  w.WriteBack();
  w.GatherTouches();
  w.UpdatePairs();
  w.DeliverEvents();
}

Vector3 PhysicsWorld::gravity() const { return physics_detail::FromBt(impl_->gravity); }

void PhysicsWorld::SetGravity(Vector3 gravity) {
  impl_->gravity = physics_detail::ToBt(gravity);
  impl_->world->setGravity(impl_->gravity);
  for (auto& b : impl_->bodies) {
    Rigidbody* rb = b->rigidbody.get();
    if (b->inWorld && !b->kinematic && rb && rb->useGravity()) {
      b->body->setGravity(impl_->gravity);
      b->body->activate(true);
    }
  }
}

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit, bool hitTriggers) {
  return impl_->Raycast(origin, direction, maxDistance, hit, hitTriggers);
}

int PhysicsWorld::simulatedObjectCount() const { return impl_->world->getNumCollisionObjects(); }

int PhysicsWorld::freeFallingCount() const { return static_cast<int>(impl_->freeFalling.size()); }

void PhysicsWorld::SetFreeFallLayer(int layer, bool freeFall) {
  assert(layer >= 0 && layer < 32);
  if (freeFall) {
    impl_->freeFallLayers |= 1u << layer;
  } else {
    impl_->freeFallLayers &= ~(1u << layer);
  }
}

bool PhysicsWorld::IsFreeFallLayer(int layer) const {
  assert(layer >= 0 && layer < 32);
  return (impl_->freeFallLayers >> layer) & 1u;
}

void PhysicsWorld::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
  impl_->SetLayersMeet(layer1, layer2, !ignore);
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layer1, int layer2) const {
  assert(layer1 >= 0 && layer1 < 32 && layer2 >= 0 && layer2 < 32);
  return (impl_->ignoredLayers[static_cast<std::size_t>(layer1)] >> layer2) & 1u;
}

// --- Physics ---

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit, bool hitTriggers) {
  PhysicsWorld* w = PhysicsWorld::Current();
  return w && w->Raycast(origin, direction, maxDistance, hit, hitTriggers);
}

Vector3 Physics::gravity() {
  PhysicsWorld* w = PhysicsWorld::Current();
  return w ? w->gravity() : Vector3{};
}

void Physics::SetGravity(Vector3 gravity) {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->SetGravity(gravity);
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->IgnoreLayerCollision(layer1, layer2, ignore);
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
  PhysicsWorld* w = PhysicsWorld::Current();
  return w && w->GetIgnoreLayerCollision(layer1, layer2);
}

void Physics::SetFreeFallLayer(int layer, bool freeFall) {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->SetFreeFallLayer(layer, freeFall);
}

namespace physics_detail {
namespace {

// New solid contacts count once the shapes are this close; Bullet keeps contact points
// a little before they touch, and a resting contact hovers around zero.
constexpr float kContactOffset = 0.01f;

bool NearlySame(const btTransform& a, const btTransform& b) {
  constexpr float kEps = 1e-5f;
  if ((a.getOrigin() - b.getOrigin()).length2() > kEps * kEps) return false;
  btQuaternion qa = a.getRotation(), qb = b.getRotation();
  return std::fabs(std::fabs(qa.dot(qb)) - 1.0f) < kEps;
}

bool IsIdentity(const btTransform& t) {
  return t.getOrigin() == btVector3(0, 0, 0) && t.getBasis() == btMatrix3x3::getIdentity();
}

void Wake(const btCollisionObject* o) {
  const btRigidBody* rb = btRigidBody::upcast(o);
  if (rb && !rb->isStaticOrKinematicObject()) const_cast<btRigidBody*>(rb)->activate(true);
}

template <typename T>
void EraseValue(std::vector<T*>& v, T* value) {
  v.erase(std::remove(v.begin(), v.end(), value), v.end());
}

Rigidbody* OwnerOf(const ColliderEntry* e) { return e->body ? e->body->rigidbody.get() : nullptr; }

int LayerOf(const Transform* t) {
  int layer = t->gameObject()->layer;
  assert(layer >= 0 && layer < 32);
  return layer & 31;
}

// The passes over every entry below follow pointers into objects spread over the heap; with
// thousands of bodies falling at once they no longer fit the cache, so each asks for the entry a
// few places ahead, and half as far ahead for what that entry's step will read (Prefetch.h). A
// pass that does next to nothing for most entries asks twice as far ahead, or the memory would
// not be there in time.
template <std::size_t Ahead = kPrefetchAhead, typename Entry>
void PrefetchAhead(const std::vector<std::unique_ptr<Entry>>& entries, std::size_t i) {
  if (i + Ahead < entries.size()) Prefetch(entries[i + Ahead].get(), sizeof(Entry));
  if (i + Ahead / 2 >= entries.size()) return;
  const Entry& next = *entries[i + Ahead / 2];
  if (next.removed) return;  // its transform may be gone
  Prefetch(next.transform, sizeof(Transform));
  Prefetch(next.transform->gameObject());  // its layer
  if constexpr (std::is_same_v<Entry, BodyEntry>) Prefetch(next.body.get(), 256);
}

const EntryBase* EntryOf(const btBroadphaseProxy* proxy) {
  auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  return object ? static_cast<const EntryBase*>(object->getUserPointer()) : nullptr;
}

enum class TriggerKind { Enter, Stay, Exit };

// Calls `call` on every component of the collider's object, and of its body's object when
// that is another one, whose class overrides a contact callback (the rest have empty ones). A
// disabled component hears contacts too (it may want to enable itself in response, and the hole
// keeps releasing obstacles after it stops steering); inactive objects and objects or components
// being destroyed hear nothing.
template <typename F>
void DeliverTo(Collider* self, Rigidbody* body, F&& call) {
  // Most contacts (a falling obstacle passing through the track) have no one listening on either
  // side: those are passed over before any handle is made.
  auto hears = [](GameObject* go) {
    for (const auto& owned : go->components())
      if (owned->hearsContacts()) return true;
    return false;
  };
  GameObject* selfObject = self->gameObject();
  GameObject* bodyObject = body ? body->gameObject() : nullptr;
  if (bodyObject == selfObject) bodyObject = nullptr;
  Ref<GameObject> objects[2] = {hears(selfObject) ? selfObject : nullptr, bodyObject};
  for (auto& ref : objects) {
    GameObject* go = ref.get();
    if (!go || go->destroyed() || !go->activeInHierarchy() || !hears(go)) continue;
    // The receivers are taken before any is called (a callback may add or destroy components),
    // into a list of this call's depth: callbacks can deliver again (exits of a collider they
    // disable), and the lists keep their memory from step to step.
    // Indexed afresh after every call: a deeper delivery may grow `lists` and move them.
    static std::vector<std::vector<Ref<Component>>> lists;
    static std::size_t depth = 0;
    const std::size_t mine = depth;
    if (lists.size() <= mine) lists.resize(mine + 1);
    lists[mine].clear();
    for (const auto& owned : go->components())
      if (owned->hearsContacts() && !owned->beingDestroyed()) lists[mine].emplace_back(owned.get());
    struct Deeper {
      std::size_t& depth;
      explicit Deeper(std::size_t& d) : depth(d) { ++depth; }
      ~Deeper() { --depth; }
    } deeper(depth);
    for (std::size_t i = 0; i < lists[mine].size(); ++i) {
      Component* c = lists[mine][i].get();
      if (c && !c->gameObject()->destroyed() && c->gameObject()->activeInHierarchy()) call(c);
    }
    lists[mine].clear();
  }
}

void DeliverTrigger(TriggerKind kind, const Ref<Collider>& self, const Ref<Rigidbody>& body,
                    const Ref<Collider>& other) {
  Collider* s = self.get();
  if (!s || !other) return;
  DeliverTo(s, body.get(), [&](Component* c) {
    Collider* o = other.get();
    if (!o) return;
    switch (kind) {
      case TriggerKind::Enter:
        c->OnTriggerEnter(o);
        break;
      case TriggerKind::Stay:
        c->OnTriggerStay(o);
        break;
      case TriggerKind::Exit:
        c->OnTriggerExit(o);
        break;
    }
  });
}

}  // namespace

bool LayerFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
  if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) || !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
    return false;
  const EntryBase* ea = EntryOf(a);
  const EntryBase* eb = EntryOf(b);
  if (!ea || !eb) return true;
  return !(((*ignored)[static_cast<std::size_t>(ea->layer)] >> eb->layer) & 1u);
}

// --- WorldImpl: set-up ---

WorldImpl::WorldImpl(const PhysicsDef& def) {
  // Bullet's default pools hold 4,096 manifolds and algorithms (4.4 MB, a third of the game's
  // heap); a level meets a few hundred pairs at most, and a pool that runs out falls back to the
  // heap.
  btDefaultCollisionConstructionInfo pools;
  pools.m_defaultMaxPersistentManifoldPoolSize = 512;
  pools.m_defaultMaxCollisionAlgorithmPoolSize = 512;
  config = std::make_unique<btDefaultCollisionConfiguration>(pools);
  dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
  layerFilter.ignored = &ignoredLayers;
  broadphase = std::make_unique<LayeredBroadphase>(&ignoredLayers, &layerFilter);
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
  gravity = ToBt(def.gravity);
  world->setGravity(gravity);
  // Static colliders rest in the broadphase until moved (their boxes are refreshed by
  // hand then); active objects are refreshed by Bullet every step.
  world->setForceUpdateAllAabbs(false);
}

WorldImpl::~WorldImpl() {
  pairs.clear();
  for (auto& e : colliders)
    if (Collider* c = e->collider.get(); c && c->entry_ == e.get()) c->entry_ = nullptr;
  for (auto& b : bodies)
    if (Rigidbody* rb = b->rigidbody.get(); rb && rb->entry_ == b.get()) rb->entry_ = nullptr;
  world.reset();  // unlinks every object still in it, so it goes before them
  bodies.clear();
  colliders.clear();
}

// --- WorldImpl: component hooks ---

void WorldImpl::AddCollider(Collider* c) {
  if (c->entry_) return;
  auto e = std::make_unique<ColliderEntry>();
  e->world = this;
  e->collider = c;
  e->transform = c->transform();
  e->id = c->id();
  c->entry_ = e.get();
  colliders.push_back(std::move(e));
  structureDirty = true;
}

void WorldImpl::RemoveCollider(Collider* c, bool deliverExits) {
  ColliderEntry* e = c->entry_;
  if (!e) return;
  c->entry_ = nullptr;
  e->removed = true;
  structureDirty = true;
  DeliverExitsFor(e->id, deliverExits);
}

void WorldImpl::ColliderChanged(Collider* c, bool shape) {
  ColliderEntry* e = c->entry_;
  if (!e) return;
  e->settingsDirty = true;
  if (shape) e->shapeDirty = true;
  structureDirty = true;
}

void WorldImpl::AddBody(Rigidbody* rb) {
  if (rb->entry_) return;
  auto b = std::make_unique<BodyEntry>();
  b->world = this;
  b->rigidbody = rb;
  b->transform = rb->transform();
  rb->entry_ = b.get();
  bodies.push_back(std::move(b));
  structureDirty = true;
  // A collider belongs to the nearest body at or above its object, so only the colliders in
  // this body's subtree can change hands; the rest of the world is not looked at again (a
  // streamed-in stretch of track adds bodies often).
  std::vector<const Transform*> stack{rb->transform()};
  while (!stack.empty()) {
    const Transform* t = stack.back();
    stack.pop_back();
    for (const auto& comp : t->gameObject()->components())
      if (auto* col = dynamic_cast<Collider*>(comp.get()); col && col->entry_ && col->entry_->world == this)
        col->entry_->needsOwner = true;
    for (const Transform* child : t->children()) stack.push_back(child);
  }
}

void WorldImpl::RemoveBody(Rigidbody* rb) {
  BodyEntry* b = rb->entry_;
  if (!b) return;
  rb->entry_ = nullptr;
  b->removed = true;
  structureDirty = true;
}

void WorldImpl::BodyChanged(Rigidbody* rb) {
  BodyEntry* b = rb->entry_;
  if (!b) return;
  b->needsRebuild = true;
  structureDirty = true;
}

void WorldImpl::BodyMoved(Rigidbody* rb) {
  if (rb->entry_) moved.emplace_back(rb);
}

void WorldImpl::DeliverExitsFor(std::uint64_t id, bool deliver) {
  // Taken out of the pair table before any callback runs: a callback that disables
  // another collider re-enters here and must not see these pairs again.
  std::vector<PairState> gone;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    auto& p = pairs[i];
    if (p.first.a == id || p.first.b == id) {
      if (p.second.trigger && p.second.entered) gone.push_back(std::move(p.second));
      continue;
    }
    if (kept != i) pairs[kept] = std::move(p);
    ++kept;
  }
  pairs.resize(kept);
  if (!deliver) return;
  for (const PairState& p : gone) {
    DeliverTrigger(TriggerKind::Exit, p.a, p.bodyA, p.b);
    DeliverTrigger(TriggerKind::Exit, p.b, p.bodyB, p.a);
  }
}

// --- WorldImpl: structure ---

BodyEntry* WorldImpl::FindOwner(const Collider& c) const {
  for (const Transform* t = c.transform(); t; t = t->parent()) {
    for (const auto& comp : t->gameObject()->components()) {
      auto* rb = dynamic_cast<Rigidbody*>(comp.get());
      if (rb && rb->entry_ && rb->entry_->world == this && !rb->entry_->removed) return rb->entry_;
    }
  }
  return nullptr;
}

void WorldImpl::RemoveObject(ColliderEntry& e) {
  if (e.objectInWorld) world->removeCollisionObject(e.object.get());
  e.objectInWorld = false;
  e.object.reset();
}

void WorldImpl::RemoveRigidBody(BodyEntry& b) {
  if (b.inWorld && !b.freeFall) world->removeRigidBody(b.body.get());
  b.inWorld = false;
  b.freeFall = false;
}

bool WorldImpl::FallsFreely(const BodyEntry& b) const {
  auto layer = static_cast<std::size_t>(b.layer);
  return b.inWorld && !b.kinematic && b.carriesTriggers && ((freeFallLayers >> layer) & 1u) &&
         ((ignoredLayers[layer] >> layer) & 1u);
}

void WorldImpl::SetFreeFall(BodyEntry& b, bool freeFall) {
  btRigidBody* body = b.body.get();
  if (freeFall) {
    // Its pairs leave with it, their manifolds with them; exits follow in this step's events.
    world->removeRigidBody(body);
  } else {
    assert(b.carriesTriggers && !b.kinematic);  // any other change rebuilds the body
    world->addRigidBody(body, kBodyTrigger, kBodyTriggerMask);
    Rigidbody* rb = b.rigidbody.get();
    body->setGravity(rb && rb->useGravity() ? gravity : btVector3(0, 0, 0));
  }
  b.freeFall = freeFall;
}

btTransform WorldImpl::ObjectPose(const BodyEntry& b) const {
  return b.body->getWorldTransform() * btTransform(btQuaternion::getIdentity(), b.centerOfMass).inverse();
}

void WorldImpl::RebuildShape(ColliderEntry& e) {
  Collider* c = e.collider.get();
  assert(c);
  // Nothing in the simulation may point at the old shape once it is freed.
  RemoveObject(e);
  if (e.body) {
    RemoveRigidBody(*e.body);
    e.body->needsRebuild = true;
  } else {
    e.settingsDirty = true;
  }
  e.builtScale = c->transform()->lossyScale();
  e.shape = MakeShape(*c, e.builtScale, e.volume);
  e.shapeDirty = false;
}

btTransform WorldImpl::ShapePoseInBody(const ColliderEntry& e, const BodyEntry& b) const {
  const Collider* c = e.collider.get();
  const Transform* ct = c->transform();
  const Transform* bt = b.rigidbody->transform();
  btTransform rel = btTransform::getIdentity();
  if (ct != bt) rel = PoseOf(*bt).inverse() * PoseOf(*ct);
  btTransform offset(btQuaternion::getIdentity(), ToBt(Vector3::Scale(ct->lossyScale(), c->center())));
  return rel * offset;
}

void WorldImpl::BuildStatic(ColliderEntry& e) {
  Collider* c = e.collider.get();
  assert(c && e.shape);
  RemoveObject(e);
  Transform* t = c->transform();
  auto obj = std::make_unique<btCollisionObject>();
  obj->setCollisionShape(e.shape.get());
  btTransform offset(btQuaternion::getIdentity(), ToBt(Vector3::Scale(t->lossyScale(), c->center())));
  obj->setWorldTransform(PoseOf(*t) * offset);
  obj->setUserPointer(static_cast<EntryBase*>(&e));
  e.layer = LayerOf(t);
  e.builtTrigger = c->isTrigger();
  if (e.builtTrigger) {
    obj->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    obj->forceActivationState(DISABLE_DEACTIVATION);
    world->addCollisionObject(obj.get(), kStaticTrigger, kStaticTriggerMask);
  } else {
    obj->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    obj->setFriction(c->material().friction);
    obj->setRestitution(c->material().bounciness);
    world->addCollisionObject(obj.get(), kStatic, kStaticMask);
    // Asleep, a static collider is neither refreshed nor tested against sleeping bodies.
    obj->forceActivationState(ISLAND_SLEEPING);
  }
  e.object = std::move(obj);
  e.objectInWorld = true;
  e.settingsDirty = false;
  e.syncedVersion = t->version();
}

void WorldImpl::PlaceTriggerProxies(BodyEntry& b) {
  if (b.carriesTriggers) return;  // its triggers are the body itself
  btTransform objectPose =
      b.body->getWorldTransform() * btTransform(btQuaternion::getIdentity(), b.centerOfMass).inverse();
  for (ColliderEntry* e : b.colliders) {
    if (!e->builtTrigger) continue;
    if (!e->object) {
      auto obj = std::make_unique<btCollisionObject>();
      obj->setCollisionShape(e->shape.get());
      obj->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
      obj->forceActivationState(DISABLE_DEACTIVATION);
      obj->setUserPointer(static_cast<EntryBase*>(e));
      e->object = std::move(obj);
    }
    e->object->setWorldTransform(objectPose * e->shapePose);
    if (!e->objectInWorld) {
      e->layer = LayerOf(e->transform);
      world->addCollisionObject(e->object.get(), kBodyTrigger, kBodyTriggerMask);
      e->objectInWorld = true;
    }
  }
}

void WorldImpl::RebuildBody(BodyEntry& b) {
  Rigidbody* rb = b.rigidbody.get();
  assert(rb);
  RemoveRigidBody(b);
  Transform* t = rb->transform();

  b.solids.clear();
  b.triggers.clear();
  for (ColliderEntry* e : b.colliders) {
    Collider* c = e->collider.get();
    e->shapePose = ShapePoseInBody(*e, b);
    e->syncedVersion = c->transform()->version();
    e->settingsDirty = false;
    bool trigger = c->isTrigger();
    e->builtTrigger = trigger;
    (trigger ? b.triggers : b.solids).push_back(e);
  }
  // A body of triggers only (an obstacle let go of, the hole) is one object that responds to no
  // contact, instead of a shapeless body and a trigger object following it: half the proxies in
  // the broadphase, and nothing to place after every step.
  b.carriesTriggers = b.solids.empty() && !b.triggers.empty();
  for (ColliderEntry* e : b.colliders)
    if (!e->builtTrigger || b.carriesTriggers) RemoveObject(*e);  // no longer a trigger object of its own

  // The centre of mass sits at the volume-weighted middle of the solid shapes.
  btVector3 com(0, 0, 0);
  float volume = 0;
  for (ColliderEntry* s : b.solids) {
    com += s->shapePose.getOrigin() * s->volume;
    volume += s->volume;
  }
  if (volume > 0) com /= volume;
  b.centerOfMass = com;
  btTransform toCom(btQuaternion::getIdentity(), com);

  b.body.reset();
  b.compound.reset();
  btCollisionShape* shape = nullptr;
  const std::vector<ColliderEntry*>& parts = b.carriesTriggers ? b.triggers : b.solids;
  // One trigger where the body is (an obstacle let go of): its own shape, without a compound around
  // it, so what it passes through is met by one shape test rather than a walk of two compounds.
  bool bare = b.carriesTriggers && parts.size() == 1 && IsIdentity(toCom.inverse() * parts.front()->shapePose);
  if (bare) {
    shape = parts.front()->shape.get();
  } else if (!parts.empty()) {
    b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(parts.size()));
    for (ColliderEntry* s : parts) b.compound->addChildShape(toCom.inverse() * s->shapePose, s->shape.get());
    shape = b.compound.get();
  } else {
    if (!b.empty) b.empty = std::make_unique<btEmptyShape>();
    shape = b.empty.get();
  }

  bool kinematic = rb->isKinematic();
  b.kinematic = kinematic;
  float mass = kinematic ? 0.0f : rb->mass();
  btVector3 inertia(0, 0, 0);
  if (!kinematic) {
    if (b.compound && !b.carriesTriggers) {
      b.compound->calculateLocalInertia(mass, inertia);
    } else {
      inertia = btVector3(1, 1, 1) * (mass / 6.0f);  // as a unit cube: it has no shape to turn
    }
  }
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
  info.m_startWorldTransform = PoseOf(*t) * toCom;
  info.m_linearDamping = rb->drag();
  info.m_angularDamping = rb->angularDrag();
  PhysicsMaterial material = b.solids.empty() ? PhysicsMaterial{} : b.solids.front()->collider->material();
  info.m_friction = material.friction;
  info.m_restitution = material.bounciness;
  b.body = std::make_unique<btRigidBody>(info);
  btRigidBody* body = b.body.get();
  body->setUserPointer(static_cast<EntryBase*>(&b));

  if (kinematic) {
    body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    body->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    if (!rb->useGravity()) body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    if (rb->freezeRotation()) body->setAngularFactor(0);
    body->setLinearVelocity(ToBt(rb->velocity()));
    body->setAngularVelocity(ToBt(rb->angularVelocity()));
    body->forceActivationState(ACTIVE_TAG);
  }
  int group = 0, mask = 0;  // a body with no shape at all meets nothing but still moves
  if (b.carriesTriggers) {
    body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    body->forceActivationState(DISABLE_DEACTIVATION);  // triggers keep watching, as trigger objects do
    group = kBodyTrigger;
    mask = kBodyTriggerMask;
  } else if (!b.solids.empty()) {
    group = kinematic ? kKinematic : kDynamic;
    mask = kinematic ? kKinematicMask : kDynamicMask;
  }
  b.layer = LayerOf(t);
  world->addRigidBody(body, group, mask);
  body->setGravity(!kinematic && rb->useGravity() ? gravity : btVector3(0, 0, 0));
  b.inWorld = true;
  b.needsRebuild = false;
  b.syncedVersion = t->version();
  PlaceTriggerProxies(b);
  b.proxiesDirty = false;
  if (rb->pushed_ || rb->velocitySet_ || rb->wakeRequested_) moved.emplace_back(rb);
}

void WorldImpl::ApplyStructure() {
  structureDirty = false;

  // Bodies resting on anything that goes away or changes wake up and fall.
  for (auto& b : bodies)
    if ((b->removed || b->needsRebuild) && b->inWorld) disturbed.insert(b->body.get());
  for (auto& e : colliders)
    if ((e->removed || e->settingsDirty || e->shapeDirty || e->needsOwner) && e->objectInWorld)
      disturbed.insert(e->object.get());
  WakeDisturbed();

  // Bodies that left: their colliders look for a new owner (or become static).
  for (auto& b : bodies) {
    if (!b->removed) continue;
    RemoveRigidBody(*b);
    for (ColliderEntry* e : b->colliders) {
      RemoveObject(*e);
      e->body = nullptr;
      e->needsOwner = true;
    }
  }
  bodies.erase(std::remove_if(bodies.begin(), bodies.end(), [](const auto& b) { return b->removed; }), bodies.end());

  // Colliders that left.
  for (auto& e : colliders) {
    if (!e->removed) continue;
    RemoveObject(*e);
    if (e->body) {
      RemoveRigidBody(*e->body);  // its compound still points at this shape
      EraseValue(e->body->colliders, e.get());
      EraseValue(e->body->solids, e.get());
      EraseValue(e->body->triggers, e.get());
      e->body->needsRebuild = true;
      e->body = nullptr;
    }
  }
  colliders.erase(std::remove_if(colliders.begin(), colliders.end(), [](const auto& e) { return e->removed; }),
                  colliders.end());

  // Owners.
  for (auto& e : colliders) {
    if (!e->needsOwner) continue;
    e->needsOwner = false;
    BodyEntry* owner = FindOwner(*e->collider);
    if (owner == e->body) continue;
    RemoveObject(*e);
    if (e->body) {
      RemoveRigidBody(*e->body);
      EraseValue(e->body->colliders, e.get());
      EraseValue(e->body->solids, e.get());
      EraseValue(e->body->triggers, e.get());
      e->body->needsRebuild = true;
    }
    e->body = owner;
    if (owner) {
      owner->colliders.push_back(e.get());
      owner->needsRebuild = true;
    } else {
      e->settingsDirty = true;
    }
  }

  // Shapes and static colliders.
  for (auto& e : colliders) {
    if (e->shapeDirty) RebuildShape(*e);
    if (!e->settingsDirty) continue;
    if (e->body) {
      e->body->needsRebuild = true;
      e->settingsDirty = false;
    } else {
      BuildStatic(*e);
    }
  }

  for (auto& b : bodies)
    if (b->needsRebuild) RebuildBody(*b);
}

// --- WorldImpl: per-step synchronisation ---

void WorldImpl::SyncColliders() {
  for (std::size_t i = 0; i < colliders.size(); ++i) {
    PrefetchAhead<2 * kPrefetchAhead>(colliders, i);
    ColliderEntry& e = *colliders[i];
    if (e.removed) continue;
    Transform* t = e.transform;
    if (e.objectInWorld) {
      int layer = LayerOf(t);
      if (layer != e.layer || ((relayered >> layer) & 1u)) {
        e.layer = layer;
        if (!e.builtTrigger) disturbed.insert(e.object.get());
        refile.push_back(&e);
      }
    }
    unsigned version = t->version();
    if (version == e.syncedVersion) continue;
    e.syncedVersion = version;
    Collider* c = e.collider.get();
    // Moved, rescaled or reparented.
    if (t->lossyScale() != e.builtScale) {
      e.shapeDirty = true;
      structureDirty = true;
    }
    if (FindOwner(*c) != e.body) {
      e.needsOwner = true;
      structureDirty = true;
    }
    if (e.shapeDirty || e.needsOwner || e.settingsDirty) continue;  // rebuilt at its new pose
    if (e.body) {
      if (t == e.body->transform) continue;  // moves with its body
      btTransform pose = ShapePoseInBody(e, *e.body);
      if (NearlySame(pose, e.shapePose)) continue;
      if (e.builtTrigger && !e.body->carriesTriggers) {
        e.shapePose = pose;
        e.body->proxiesDirty = true;
      } else {
        e.body->needsRebuild = true;  // a part of the compound moved within its body
        structureDirty = true;
      }
    } else if (e.objectInWorld) {
      btTransform offset(btQuaternion::getIdentity(), ToBt(Vector3::Scale(e.builtScale, c->center())));
      e.object->setWorldTransform(PoseOf(*t) * offset);
      world->updateSingleAabb(e.object.get());
      if (!e.builtTrigger) disturbed.insert(e.object.get());
    }
  }
}

void WorldImpl::SyncBodies() {
  freeFalling.clear();
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    PrefetchAhead<2 * kPrefetchAhead>(bodies, i);
    BodyEntry& b = *bodies[i];
    if (!b.inWorld) continue;
    Transform* t = b.transform;
    if (int layer = LayerOf(t); layer != b.layer || ((relayered >> layer) & 1u)) {
      b.layer = layer;
      disturbed.insert(b.body.get());
      refile.push_back(&b);
    }
    unsigned version = t->version();
    if (version != b.syncedVersion) {
      b.syncedVersion = version;
      btTransform pose = PoseOf(*t) * btTransform(btQuaternion::getIdentity(), b.centerOfMass);
      // A kinematic body only gets its new place: Bullet derives its velocity from the
      // move, so it pushes what it runs into. A dynamic one is teleported.
      b.body->setWorldTransform(pose);
      if (!b.kinematic) {
        b.body->setInterpolationWorldTransform(pose);
        b.body->activate(true);
      }
      b.proxiesDirty = true;
    }
    if (b.proxiesDirty) {
      PlaceTriggerProxies(b);
      b.proxiesDirty = false;
    }
    if (bool fall = FallsFreely(b); fall != b.freeFall) SetFreeFall(b, fall);
    if (b.freeFall) freeFalling.push_back(&b);
  }
  relayered = 0;
}

void WorldImpl::ApplyMotion(float dt) {
  std::vector<Ref<Rigidbody>> list;
  list.swap(moved);
  for (auto& ref : list) {
    Rigidbody* rb = ref.get();
    if (!rb || !rb->entry_ || !rb->entry_->inWorld) continue;
    BodyEntry& b = *rb->entry_;
    bool wake = rb->wakeRequested_;
    rb->wakeRequested_ = false;
    if (b.kinematic) {  // kinematic bodies go only where their transform puts them
      rb->pushes_ = {};
      rb->pushed_ = false;
      rb->velocitySet_ = false;
      continue;
    }
    btRigidBody* body = b.body.get();
    if (rb->velocitySet_) {
      body->setLinearVelocity(ToBt(rb->velocity_));
      body->setAngularVelocity(ToBt(rb->angularVelocity_));
      rb->velocitySet_ = false;
      wake = true;
    }
    if (rb->pushed_) {
      const Rigidbody::Pushes& p = rb->pushes_;
      body->applyCentralForce(ToBt(p.force + p.acceleration * rb->mass()));
      body->applyCentralImpulse(ToBt(p.impulse));
      body->setLinearVelocity(body->getLinearVelocity() + ToBt(p.velocityChange) * body->getLinearFactor());
      body->applyTorque(ToBt(p.torque));
      body->applyTorqueImpulse(ToBt(p.angularImpulse));
      body->setAngularVelocity(body->getAngularVelocity() +
                               ToBt(p.angularVelocityChange + p.angularAcceleration * dt) * body->getAngularFactor());
      rb->pushes_ = {};
      rb->pushed_ = false;
      wake = true;
    }
    if (wake) body->activate(true);
  }
}

void WorldImpl::WakeDisturbed() {
  if (disturbed.empty()) return;
  int n = dispatcher->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    if (disturbed.count(m->getBody0())) Wake(m->getBody1());
    if (disturbed.count(m->getBody1())) Wake(m->getBody0());
  }
  disturbed.clear();
}

void WorldImpl::SetLayersMeet(int a, int b, bool meet) {
  assert(a >= 0 && a < 32 && b >= 0 && b < 32);
  auto ua = static_cast<std::size_t>(a), ub = static_cast<std::size_t>(b);
  std::uint32_t row = ignoredLayers[ua];
  if ((((row >> b) & 1u) == 0) == meet) return;
  ignoredLayers[ua] ^= 1u << b;
  if (ua != ub) ignoredLayers[ub] ^= 1u << a;
  if (meet) {
    relayered |= (1u << a) | (1u << b);  // objects that rest on either are paired afresh
  } else {
    cullPairs = true;
  }
}

void WorldImpl::Refile() {
  // The broadphase pairs only what moves, through the filter: an object filed under another layer
  // is put among the moving for a step (and woken), whether or not it moves, so that it meets
  // what its new layer allows even beside something at rest. Pairs the filter no longer allows
  // are culled, waking what rested on them.
  for (EntryBase* entry : refile) {
    if (entry->isBody) {
      auto* b = static_cast<BodyEntry*>(entry);
      if (b->inWorld) {
        Wake(b->body.get());
        broadphase->Restage(b->body->getBroadphaseHandle(), b->layer);
      }
    } else if (auto* e = static_cast<ColliderEntry*>(entry); e->objectInWorld) {
      broadphase->Restage(e->object->getBroadphaseHandle(), e->layer);
    }
    cullPairs = true;
  }
  refile.clear();
  if (!cullPairs) return;
  cullPairs = false;
  struct Cull : btOverlapCallback {
    const LayerFilter* filter;
    explicit Cull(const LayerFilter* f) : filter(f) {}
    bool processOverlap(btBroadphasePair& pair) override {
      if (filter->needBroadphaseCollision(pair.m_pProxy0, pair.m_pProxy1)) return false;
      Wake(static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject));
      Wake(static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject));
      return true;
    }
  } cull(&layerFilter);
  broadphase->getOverlappingPairCache()->processAllOverlappingPairs(&cull, dispatcher.get());
}

void WorldImpl::Sync(float dt) {
  SyncColliders();
  if (structureDirty) ApplyStructure();
  SyncBodies();
  WakeDisturbed();
  Refile();
  ApplyMotion(dt);
}

void WorldImpl::SyncForQuery() {
  SyncColliders();
  if (structureDirty) ApplyStructure();
  SyncBodies();
  WakeDisturbed();
  Refile();
  world->updateAabbs();
}

void WorldImpl::WriteBack() {
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    PrefetchAhead(bodies, i);
    BodyEntry& b = *bodies[i];
    if (!b.inWorld || b.kinematic) continue;
    Rigidbody* rb = b.rigidbody.get();
    btRigidBody* body = b.body.get();
    rb->velocity_ = FromBt(body->getLinearVelocity());
    rb->angularVelocity_ = FromBt(body->getAngularVelocity());
    if (!body->isActive()) continue;
    btTransform pose = body->getWorldTransform() * btTransform(btQuaternion::getIdentity(), b.centerOfMass).inverse();
    Transform* t = b.transform;
    t->SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
    b.syncedVersion = t->version();
    for (ColliderEntry* e : b.colliders) e->syncedVersion = e->transform->version();
    PlaceTriggerProxies(b);
  }
}

// --- WorldImpl: free fall ---

namespace {

// The world box around a shape at a pose, and whether it is tight: boxes with their corners (Bullet
// meets a box with another box or a sphere as a sharp one), spheres and capsules are; for any
// other shape it is Bullet's own box, which may be wider.
bool TightBox(const btCollisionShape& shape, const btTransform& pose, btVector3& min, btVector3& max) {
  const btMatrix3x3& basis = pose.getBasis();
  btVector3 extent;
  switch (shape.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE:
      extent = basis.absolute() * static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
      break;
    case SPHERE_SHAPE_PROXYTYPE: {
      btScalar r = static_cast<const btSphereShape&>(shape).getRadius();
      extent = btVector3(r, r, r);
      break;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& capsule = static_cast<const btCapsuleShape&>(shape);
      btScalar r = capsule.getRadius();
      extent = basis.getColumn(capsule.getUpAxis()).absolute() * capsule.getHalfHeight() + btVector3(r, r, r);
      break;
    }
    default:
      shape.getAabb(pose, min, max);
      return false;
  }
  min = pose.getOrigin() - extent;
  max = pose.getOrigin() + extent;
  return true;
}

bool Apart(const btVector3& minA, const btVector3& maxA, const btVector3& minB, const btVector3& maxB) {
  return minA.x() > maxB.x() || maxA.x() < minB.x() || minA.y() > maxB.y() || maxA.y() < minB.y() ||
         minA.z() > maxB.z() || maxA.z() < minB.z();
}

bool Within(const btVector3& min, const btVector3& max, const btVector3& outerMin, const btVector3& outerMax,
            int axis) {
  return min[axis] >= outerMin[axis] && max[axis] <= outerMax[axis];
}

// The distance of the closest contact point Bullet's test of a pair of shapes reports.
struct ClosestPoint final : btManifoldResult {
  using btManifoldResult::btManifoldResult;
  btScalar distance = BT_LARGE_FLOAT;
  void addContactPoint(const btVector3&, const btVector3&, btScalar depth) override {
    distance = std::min(distance, depth);
  }
};

}  // namespace

void WorldImpl::TouchFreeFalling() {
  fallTouches.clear();
  if (freeFalling.empty()) return;
  std::uint32_t met = 0;
  for (const BodyEntry* b : freeFalling) met |= ~ignoredLayers[static_cast<std::size_t>(b->layer)];
  // What they may meet, where it stands as the step starts.
  // Every collider is looked at, most of them on layers the falling ones never meet: the layer is
  // read from the entry (or its body's) first, and the Bullet object only of those they may meet.
  fallPartners.clear();
  for (std::size_t i = 0; i < colliders.size(); ++i) {
    if (i + 2 * kPrefetchAhead < colliders.size())
      Prefetch(colliders[i + 2 * kPrefetchAhead].get(), sizeof(ColliderEntry));
    if (i + kPrefetchAhead < colliders.size()) Prefetch(colliders[i + kPrefetchAhead]->body, sizeof(BodyEntry));
    ColliderEntry& e = *colliders[i];
    if (e.removed || !e.shape) continue;
    FallPartner p;
    p.entry = &e;
    if (e.objectInWorld) {  // a static collider, or a trigger following its body
      p.layer = e.layer;
    } else if (e.body && e.body->inWorld && !e.body->freeFall) {  // a part of a body's own shape
      p.layer = e.body->layer;
    } else {
      continue;
    }
    if (!((met >> p.layer) & 1u)) continue;
    if (e.objectInWorld) {
      p.object = e.object.get();
      p.pose = e.object->getWorldTransform();
    } else {
      p.object = e.body->body.get();
      p.pose = ObjectPose(*e.body) * e.shapePose;
    }
    bool tight = TightBox(*e.shape, p.pose, p.min, p.max);
    p.slab = tight && e.shape->getShapeType() == BOX_SHAPE_PROXYTYPE && p.pose.getBasis() == btMatrix3x3::getIdentity();
    fallPartners.push_back(p);
  }
  if (fallPartners.empty()) return;
  const btDispatcherInfo& info = world->getDispatchInfo();
  for (BodyEntry* b : freeFalling) {
    const std::uint32_t meets = ~ignoredLayers[static_cast<std::size_t>(b->layer)];
    const btTransform objectPose = ObjectPose(*b);
    for (ColliderEntry* e : b->triggers) {
      const btTransform pose = objectPose * e->shapePose;
      btVector3 min, max;
      const bool tight = TightBox(*e->shape, pose, min, max);
      for (const FallPartner& p : fallPartners) {
        if (!((meets >> p.layer) & 1u) || Apart(min, max, p.min, p.max)) continue;
        Touch touch{e, p.entry, true, 0, pose.getOrigin(), p.pose.getOrigin(), btVector3(0, 1, 0), 0};
        // Wholly within an unturned box's x and z range, a shape meets it when their heights
        // overlap, which the boxes already do; anywhere else Bullet's own test of the two shapes decides.
        if (!(p.slab && tight && Within(min, max, p.min, p.max, 0) && Within(min, max, p.min, p.max, 2))) {
          btCollisionObjectWrapper a(nullptr, e->shape.get(), b->body.get(), pose, -1, -1);
          btCollisionObjectWrapper other(nullptr, p.entry->shape.get(), p.object, p.pose, -1, -1);
          btCollisionAlgorithm* algorithm = dispatcher->findAlgorithm(&a, &other, nullptr, BT_CONTACT_POINT_ALGORITHMS);
          if (!algorithm) continue;
          ClosestPoint closest(&a, &other);
          algorithm->processCollision(&a, &other, info, &closest);
          // Its own manifold, the last made, goes with it: the others keep their order.
          algorithm->~btCollisionAlgorithm();
          dispatcher->freeCollisionAlgorithm(algorithm);
          if (closest.distance > 0) continue;
          touch.distance = closest.distance;
        }
        PairKey key = e->id < p.entry->id ? PairKey{e->id, p.entry->id} : PairKey{p.entry->id, e->id};
        fallTouches.emplace_back(key, touch);
      }
    }
  }
}

void WorldImpl::MoveFreeFalling(float dt) {
  // What Bullet's step does to a dynamic body that meets nothing, in its order: gravity joins the
  // forces; damping; the forces' and torques' impulses (and the gyroscopic one) as its solver adds
  // them; the move; the forces cleared.
  for (std::size_t i = 0; i < freeFalling.size(); ++i) {
    if (i + kPrefetchAhead < freeFalling.size())
      Prefetch(freeFalling[i + kPrefetchAhead]->body.get(), sizeof(btRigidBody));
    BodyEntry* b = freeFalling[i];
    btRigidBody* body = b->body.get();
    body->applyGravity();
    body->applyDamping(dt);
    btVector3 linear = body->getTotalForce() * body->getInvMass() * dt;
    btVector3 angular = body->getTotalTorque() * body->getInvInertiaTensorWorld() * dt;
    if ((body->getFlags() & BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY) && body->getInvMass() != 0)
      angular += body->computeGyroscopicImpulseImplicit_Body(dt);
    body->setLinearVelocity(body->getLinearVelocity() + linear);
    body->setAngularVelocity(body->getAngularVelocity() + angular);
    btTransform next;
    body->predictIntegratedTransform(dt, next);
    body->proceedToTransform(next);
    body->clearForces();
  }
}

// --- WorldImpl: events ---

namespace {

ColliderEntry* Resolve(const btCollisionObject* o, int childIndex) {
  auto* base = static_cast<EntryBase*>(o->getUserPointer());
  if (!base) return nullptr;
  if (!base->isBody) return static_cast<ColliderEntry*>(base);
  auto* b = static_cast<BodyEntry*>(base);
  const std::vector<ColliderEntry*>& parts = b->carriesTriggers ? b->triggers : b->solids;
  if (childIndex >= 0 && childIndex < static_cast<int>(parts.size()))
    return parts[static_cast<std::size_t>(childIndex)];
  return parts.size() == 1 ? parts.front() : nullptr;
}

Vector3 VelocityOf(const ColliderEntry* e) {
  if (!e->body || !e->body->inWorld) return {};
  if (e->body->kinematic) return FromBt(e->body->body->getLinearVelocity());
  return e->body->stepVelocity;
}

}  // namespace

void WorldImpl::GatherTouches() {
  // Every contact point, then per pair (in key order) the closest one; among equals the first
  // Bullet reported.
  touching.clear();
  int n = dispatcher->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    int points = m->getNumContacts();
    for (int j = 0; j < points; ++j) {
      const btManifoldPoint& p = m->getContactPoint(j);
      ColliderEntry* a = Resolve(m->getBody0(), p.m_index0);
      ColliderEntry* b = Resolve(m->getBody1(), p.m_index1);
      if (!a || !b || a == b || (a->body && a->body == b->body)) continue;
      bool trigger = a->builtTrigger || b->builtTrigger;
      float d = p.getDistance();
      if (trigger) {
        if (d > 0 || (!a->body && !b->body)) continue;
      } else {
        bool dynamic = (a->body && !a->body->kinematic) || (b->body && !b->body->kinematic);
        if (!dynamic) continue;
      }
      PairKey key = a->id < b->id ? PairKey{a->id, b->id} : PairKey{b->id, a->id};
      touching.emplace_back(key, Touch{a, b, trigger, d, p.getPositionWorldOnA(), p.getPositionWorldOnB(),
                                       p.m_normalWorldOnB, touching.size()});
    }
  }
  for (auto& [key, touch] : fallTouches) {
    touch.order = touching.size();
    touching.emplace_back(key, touch);
  }
  std::sort(touching.begin(), touching.end(), [](const auto& x, const auto& y) {
    return x.first < y.first || (x.first == y.first && x.second.order < y.second.order);
  });
  std::size_t kept = 0;
  for (std::size_t i = 0; i < touching.size(); ++i) {
    if (kept > 0 && touching[kept - 1].first == touching[i].first) {
      if (touching[i].second.distance < touching[kept - 1].second.distance)
        touching[kept - 1].second = touching[i].second;
      continue;
    }
    touching[kept++] = touching[i];
  }
  touching.resize(kept);
}

void WorldImpl::UpdatePairs() {
  // Both lists are in key order, so one walk along them brings the table up to date: pairs no
  // longer touching (or switched between trigger and solid) leave it with their exits, touching
  // ones are added or kept. Exits are delivered before the step's other events.
  exits.clear();
  events.clear();
  nextPairs.clear();
  std::size_t old = 0;
  auto leave = [this](std::pair<PairKey, PairState>& gone) {
    if (gone.second.trigger && gone.second.entered)
      exits.push_back(Event{Event::Exit, gone.first, gone.second, {}, {}});
  };
  for (auto& [key, t] : touching) {
    for (; old < pairs.size() && pairs[old].first < key; ++old) leave(pairs[old]);
    bool same = old < pairs.size() && pairs[old].first == key;
    if (same && pairs[old].second.trigger != t.trigger) {
      leave(pairs[old++]);
      same = false;
    }
    if (!same && !t.trigger && t.distance > kContactOffset) continue;  // close, not touching yet
    ColliderEntry* lo = t.first->id == key.a ? t.first : t.second;
    ColliderEntry* hi = lo == t.first ? t.second : t.first;
    nextPairs.emplace_back(key, same ? std::move(pairs[old++].second) : PairState{});
    PairState& state = nextPairs.back().second;
    // Kept pairs usually name the same components; a handle is only made anew when one changed.
    if (state.a.get() != lo->collider.get()) state.a = lo->collider;
    if (state.b.get() != hi->collider.get()) state.b = hi->collider;
    if (Rigidbody* body = OwnerOf(lo); state.bodyA.get() != body) state.bodyA = body;
    if (Rigidbody* body = OwnerOf(hi); state.bodyB.get() != body) state.bodyB = body;
    state.trigger = t.trigger;
    if (!same) state.entered = false;
    if (t.trigger) {
      events.push_back(Event{same && state.entered ? Event::Stay : Event::Enter, key, {}, {}, {}});
    } else if (!same) {
      Event ev{Event::CollisionEnter, key, {}, {}, {}};
      Vector3 point = FromBt((t.pointA + t.pointB) * 0.5f);
      Vector3 towardFirst = FromBt(t.normalOnB);  // Bullet's normal points from B to A
      Vector3 vLo = VelocityOf(lo), vHi = VelocityOf(hi);
      Vector3 towardLo = lo == t.first ? towardFirst : -towardFirst;
      ev.forA = Collision{hi->collider.get(), hi->collider->gameObject(), OwnerOf(hi), vHi - vLo, point, towardLo};
      ev.forB = Collision{lo->collider.get(), lo->collider->gameObject(), OwnerOf(lo), vLo - vHi, point, -towardLo};
      events.push_back(std::move(ev));
    }
  }
  for (; old < pairs.size(); ++old) leave(pairs[old]);
  pairs.swap(nextPairs);
  nextPairs.clear();
}

PairState* WorldImpl::FindPair(const PairKey& key) {
  auto it = std::lower_bound(pairs.begin(), pairs.end(), key,
                             [](const auto& entry, const PairKey& k) { return entry.first < k; });
  return it != pairs.end() && it->first == key ? &it->second : nullptr;
}

void WorldImpl::DeliverEvents() {
  // Callbacks may disable colliders (their exits are delivered on the spot and their pairs leave
  // the table) but destroy nothing before the end of the frame, so every object named here stays
  // readable; a pair no longer in the table is skipped.
  for (const Event& ev : exits) {
    DeliverTrigger(TriggerKind::Exit, ev.state.a, ev.state.bodyA, ev.state.b);
    DeliverTrigger(TriggerKind::Exit, ev.state.b, ev.state.bodyB, ev.state.a);
  }
  exits.clear();
  for (std::size_t e = 0; e < events.size(); ++e) {
    const Event& ev = events[e];
    PairState* found = FindPair(ev.key);
    if (!found) continue;
    if (ev.kind == Event::Enter) found->entered = true;
    PairState state = *found;  // the table may change under the callbacks
    if (ev.kind == Event::CollisionEnter) {
      Collision forA = ev.forA, forB = ev.forB;
      if (Collider* a = state.a.get())
        DeliverTo(a, state.bodyA.get(), [&](Component* c) { c->OnCollisionEnter(forA); });
      if (!FindPair(ev.key)) continue;
      if (Collider* b = state.b.get())
        DeliverTo(b, state.bodyB.get(), [&](Component* c) { c->OnCollisionEnter(forB); });
      continue;
    }
    TriggerKind kind = ev.kind == Event::Enter ? TriggerKind::Enter : TriggerKind::Stay;
    DeliverTrigger(kind, state.a, state.bodyA, state.b);
    if (!FindPair(ev.key)) continue;
    DeliverTrigger(kind, state.b, state.bodyB, state.a);
  }
  events.clear();
}

// --- WorldImpl: queries ---

namespace {
struct ClosestHit : btCollisionWorld::ClosestRayResultCallback {
  using ClosestRayResultCallback::ClosestRayResultCallback;
  int childIndex = -1;
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    childIndex = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
  }
};
}  // namespace

// The ends by reference: PhysicsWorld::Raycast hands on in a tail call, and the web build's compiler
// would pass a by-value copy from a stack frame it has already given back (see Template.cpp).
bool WorldImpl::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, RaycastHit& hit,
                        bool hitTriggers) {
  Vector3 dir = direction.normalized();
  if (dir.sqrMagnitude() == 0 || !(maxDistance > 0)) return false;
  SyncForQuery();
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * maxDistance);
  ClosestHit cb(from, to);
  cb.m_collisionFilterGroup = kDynamic;
  cb.m_collisionFilterMask = kDynamic | kStatic | kKinematic | (hitTriggers ? kBodyTrigger | kStaticTrigger : 0);
  world->rayTest(from, to, cb);
  if (hitTriggers) {  // bodies in free fall are triggers only, outside Bullet's world
    btTransform fromPose(btQuaternion::getIdentity(), from), toPose(btQuaternion::getIdentity(), to);
    for (auto& b : bodies)
      if (b->freeFall)
        btCollisionWorld::rayTestSingle(fromPose, toPose, b->body.get(), b->body->getCollisionShape(),
                                        b->body->getWorldTransform(), cb);
  }
  if (!cb.hasHit()) return false;
  ColliderEntry* e = Resolve(cb.m_collisionObject, cb.childIndex);
  Collider* c = e ? e->collider.get() : nullptr;
  if (!c) return false;
  hit.point = FromBt(cb.m_hitPointWorld);
  hit.normal = FromBt(cb.m_hitNormalWorld).normalized();
  hit.distance = cb.m_closestHitFraction * maxDistance;
  hit.collider = c;
  hit.rigidbody = OwnerOf(e);
  hit.transform = c->transform();
  return true;
}

}  // namespace physics_detail
}  // namespace qb
