#include <algorithm>
#include <cassert>

#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

#include "platform/physics/internal/PhysicsInternal.h"

namespace qb::physics_detail {

namespace {

// A moving box is kept in its tree a little larger than it is, so that a small move does not take
// it out and put it back (Bullet's own broadphase keeps the same margin).
constexpr btScalar kMovingMargin = 0.05f;
// And stretched the way it goes by this many steps of its last move: something falling is taken
// out and put back every few steps rather than at every one.
constexpr btScalar kLookAhead = 2;
// A tree built whole is split top-down to groups this small; Bullet's bottom-up joining of a
// group costs the cube of its size.
constexpr int kBottomUpBelow = 4;

bool Overlap(const btBroadphaseProxy& a, const btBroadphaseProxy& b) {
  return a.m_aabbMin.x() <= b.m_aabbMax.x() && b.m_aabbMin.x() <= a.m_aabbMax.x() &&
         a.m_aabbMin.y() <= b.m_aabbMax.y() && b.m_aabbMin.y() <= a.m_aabbMax.y() &&
         a.m_aabbMin.z() <= b.m_aabbMax.z() && b.m_aabbMin.z() <= a.m_aabbMax.z();
}

int LayerFiledUnder(void* clientObject) {
  auto* object = static_cast<btCollisionObject*>(clientObject);
  const auto* entry = object ? static_cast<const EntryBase*>(object->getUserPointer()) : nullptr;
  return entry ? entry->layer & 31 : 0;
}

}  // namespace

struct LayeredBroadphase::Proxy : btBroadphaseProxy {
  using btBroadphaseProxy::btBroadphaseProxy;
  btDbvtNode* leaf = nullptr;  // nullptr while waiting in arrivals_ (or not filed)
  int layer = 0;
  bool moving = false;
  bool filed = false;
  std::size_t movingIndex = 0;   // its place in moving_ while moving
  std::size_t arrivalIndex = 0;  // its place in arrivals_ while waiting there
  std::uint32_t movedStep = 0;   // the step whose pairing last found it moved
};

namespace {

// Puts the boxes into the tree middle first, then the middles of either half, and so on, along
// the axis they spread widest: one by one in the order they came (a level's objects in the order
// it was laid) each insert would go down a tree as deep as it is long.
template <typename Place>
void InsertMiddleFirst(btDbvt& tree, std::vector<LayeredBroadphase::Proxy*>& batch, Place&& place) {
  if (batch.empty()) return;
  btVector3 lo = batch.front()->m_aabbMin + batch.front()->m_aabbMax, hi = lo;
  for (const auto* p : batch) {
    btVector3 c = p->m_aabbMin + p->m_aabbMax;
    lo.setMin(c);
    hi.setMax(c);
  }
  const int axis = (hi - lo).maxAxis();
  std::sort(batch.begin(), batch.end(), [axis](const auto* a, const auto* b) {
    return (a->m_aabbMin[axis] + a->m_aabbMax[axis]) < (b->m_aabbMin[axis] + b->m_aabbMax[axis]);
  });
  struct Range {
    std::size_t begin, end;
  };
  std::vector<Range> ranges{{0, batch.size()}}, next;
  while (!ranges.empty()) {
    next.clear();
    for (const Range& r : ranges) {
      const std::size_t mid = r.begin + (r.end - r.begin) / 2;
      place(tree, *batch[mid]);
      if (mid > r.begin) next.push_back({r.begin, mid});
      if (mid + 1 < r.end) next.push_back({mid + 1, r.end});
    }
    ranges.swap(next);
  }
}

}  // namespace

LayeredBroadphase::LayeredBroadphase(const std::array<std::uint32_t, 32>* ignored, btOverlapFilterCallback* filter)
    : ignored_(ignored), pairs_(std::make_unique<btHashedOverlappingPairCache>()) {
  pairs_->setOverlapFilterCallback(filter);
}

LayeredBroadphase::~LayeredBroadphase() {
  // Bullet's world removes its objects (and their proxies) before the broadphase goes; what is
  // left belongs to no one.
  for (Trees& t : layers_) {
    t.moving.clear();
    t.resting.clear();
  }
}

// Among the moving, but into its tree only at the next pairing (or query), with whatever else
// arrived by then: a whole level's obstacles let go of in one step go in together.
void LayeredBroadphase::File(Proxy& p, int layer) {
  assert(layer >= 0 && layer < 32);
  Unfile(p);
  p.layer = layer;
  p.filed = true;
  p.moving = true;
  p.movingIndex = moving_.size();
  moving_.push_back({&p, step_});
  p.movedStep = step_;
  p.arrivalIndex = arrivals_.size();
  arrivals_.push_back(&p);
  if (filed_[static_cast<std::size_t>(layer)]++ == 0) occupied_ |= 1u << layer;
}

void LayeredBroadphase::Unfile(Proxy& p) {
  if (!p.filed) return;
  Trees& t = layers_[static_cast<std::size_t>(p.layer)];
  if (!p.leaf) {
    arrivals_[p.arrivalIndex] = arrivals_.back();
    arrivals_[p.arrivalIndex]->arrivalIndex = p.arrivalIndex;
    arrivals_.pop_back();
  } else if (p.moving) {
    t.moving.remove(p.leaf);
  } else {
    t.resting.remove(p.leaf);
  }
  if (p.moving) {
    moving_[p.movingIndex] = moving_.back();
    moving_[p.movingIndex].proxy->movingIndex = p.movingIndex;
    moving_.pop_back();
  }
  p.leaf = nullptr;
  p.moving = false;
  p.filed = false;
  if (--filed_[static_cast<std::size_t>(p.layer)] == 0) occupied_ &= ~(1u << p.layer);
}

void LayeredBroadphase::PlaceArrivals() {
  if (arrivals_.empty()) return;
  auto byLayer = [](const Proxy* a, const Proxy* b) { return a->layer < b->layer; };
  std::stable_sort(arrivals_.begin(), arrivals_.end(), byLayer);
  for (std::size_t i = 0; i < arrivals_.size();) {
    std::size_t j = i;
    while (j < arrivals_.size() && arrivals_[j]->layer == arrivals_[i]->layer) ++j;
    batch_.assign(arrivals_.begin() + static_cast<long>(i), arrivals_.begin() + static_cast<long>(j));
    Trees& t = layers_[static_cast<std::size_t>(arrivals_[i]->layer)];
    InsertMiddleFirst(t.moving, batch_, [](btDbvt& tree, Proxy& p) {
      p.leaf = tree.insert(btDbvtVolume::FromMM(p.m_aabbMin, p.m_aabbMax), &p);
    });
    t.filedSinceBuilt += static_cast<int>(j - i);
    i = j;
  }
  arrivals_.clear();
}

btBroadphaseProxy* LayeredBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int,
                                                  void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                                  btDispatcher*) {
  auto* p = new Proxy(aabbMin, aabbMax, userPtr, collisionFilterGroup, collisionFilterMask);
  p->m_uniqueId = nextId_++;
  File(*p, LayerFiledUnder(userPtr));
  return p;
}

void LayeredBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
  auto* p = static_cast<Proxy*>(proxy);
  Unfile(*p);
  pairs_->removeOverlappingPairsContainingProxy(p, dispatcher);
  delete p;
}

void LayeredBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                                btDispatcher*) {
  auto* p = static_cast<Proxy*>(proxy);
  if (p->m_aabbMin == aabbMin && p->m_aabbMax == aabbMax) return;
  const btVector3 moved = aabbMin - p->m_aabbMin;
  p->m_aabbMin = aabbMin;
  p->m_aabbMax = aabbMax;
  if (!p->moving) {
    File(*p, p->layer);
    return;
  }
  if (!p->leaf) return;  // goes into its tree as it is now
  btDbvtVolume box = btDbvtVolume::FromMM(aabbMin, aabbMax);
  layers_[static_cast<std::size_t>(p->layer)].moving.update(p->leaf, box, moved * kLookAhead, kMovingMargin);
  p->movedStep = step_;
  moving_[p->movingIndex].movedStep = step_;
}

void LayeredBroadphase::getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const {
  aabbMin = proxy->m_aabbMin;
  aabbMax = proxy->m_aabbMax;
}

void LayeredBroadphase::Restage(btBroadphaseProxy* proxy, int layer) {
  if (!proxy) return;
  File(*static_cast<Proxy*>(proxy), layer & 31);
}

void LayeredBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
  PlaceArrivals();
  // What did not move since the last pairing rests: its pairs were found when it last moved, and
  // whatever moves now walks the resting trees too.
  for (std::size_t i = 0; i < moving_.size();) {
    if (moving_[i].movedStep == step_) {
      ++i;
      continue;
    }
    Proxy& p = *moving_[i].proxy;
    layers_[static_cast<std::size_t>(p.layer)].moving.remove(p.leaf);
    p.leaf = nullptr;
    p.moving = false;
    resting_.push_back(&p);
    moving_[i] = moving_.back();
    moving_[i].proxy->movingIndex = i;
    moving_.pop_back();
  }
  if (!resting_.empty()) {
    std::stable_sort(resting_.begin(), resting_.end(), [](const Proxy* a, const Proxy* b) { return a->layer < b->layer; });
    for (std::size_t i = 0; i < resting_.size();) {
      std::size_t j = i;
      while (j < resting_.size() && resting_[j]->layer == resting_[i]->layer) ++j;
      batch_.assign(resting_.begin() + static_cast<long>(i), resting_.begin() + static_cast<long>(j));
      Trees& t = layers_[static_cast<std::size_t>(resting_[i]->layer)];
      InsertMiddleFirst(t.resting, batch_, [](btDbvt& tree, Proxy& p) {
        p.leaf = tree.insert(btDbvtVolume::FromMM(p.m_aabbMin, p.m_aabbMax), &p);
      });
      t.restedSinceBuilt += static_cast<int>(j - i);
      i = j;
    }
    resting_.clear();
  }

  struct Pairer : btDbvt::ICollide {
    btOverlappingPairCache* cache;
    explicit Pairer(btOverlappingPairCache* c) : cache(c) {}
    void Process(const btDbvtNode* a, const btDbvtNode* b) override {
      auto* pa = static_cast<Proxy*>(a->data);
      auto* pb = static_cast<Proxy*>(b->data);
      // The trees hold boxes with a margin; a pair is made for boxes that overlap as they are.
      if (pa != pb && Overlap(*pa, *pb)) cache->addOverlappingPair(pa, pb);
    }
  } pairer(pairs_.get());
  for (std::uint32_t rest = occupied_; rest;) {
    const int l = __builtin_ctz(rest);
    rest &= rest - 1;
    Trees& mine = layers_[static_cast<std::size_t>(l)];
    if (mine.moving.empty()) continue;
    const std::uint32_t meets = ~(*ignored_)[static_cast<std::size_t>(l)] & occupied_;
    for (std::uint32_t others = meets; others;) {
      const int m = __builtin_ctz(others);
      others &= others - 1;
      Trees& theirs = layers_[static_cast<std::size_t>(m)];
      if (!theirs.resting.empty()) mine.moving.collideTTpersistentStack(mine.moving.m_root, theirs.resting.m_root, pairer);
      // Moving against moving once for each two layers: here from the lower one, or the layer itself.
      if (m >= l && !theirs.moving.empty())
        mine.moving.collideTTpersistentStack(mine.moving.m_root, theirs.moving.m_root, pairer);
    }
  }

  // Pairs whose boxes have parted since they were made; a pair between two boxes that have not
  // changed since the last pairing still overlaps.
  struct Parted : btOverlapCallback {
    std::uint32_t step;
    explicit Parted(std::uint32_t s) : step(s) {}
    bool processOverlap(btBroadphasePair& pair) override {
      auto* a = static_cast<Proxy*>(pair.m_pProxy0);
      auto* b = static_cast<Proxy*>(pair.m_pProxy1);
      if (a->movedStep != step && b->movedStep != step) return false;
      return !Overlap(*a, *b);
    }
  } parted(step_);
  pairs_->processAllOverlappingPairs(&parted, dispatcher);

  for (std::uint32_t rest = occupied_; rest;) {
    const int l = __builtin_ctz(rest);
    rest &= rest - 1;
    Trees& t = layers_[static_cast<std::size_t>(l)];
    if (t.filedSinceBuilt * 2 > t.moving.m_leaves && t.moving.m_leaves > 8) {
      t.moving.optimizeTopDown(kBottomUpBelow);
      t.filedSinceBuilt = 0;
    } else if (!t.moving.empty()) {
      t.moving.optimizeIncremental(1);
    }
    if (t.restedSinceBuilt * 2 > t.resting.m_leaves && t.resting.m_leaves > 8) {
      t.resting.optimizeTopDown(kBottomUpBelow);
      t.restedSinceBuilt = 0;
    } else if (!t.resting.empty()) {
      t.resting.optimizeIncremental(1);
    }
  }
  ++step_;
}

void LayeredBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                                const btVector3& aabbMin, const btVector3& aabbMax) {
  PlaceArrivals();
  struct Tester : btDbvt::ICollide {
    btBroadphaseRayCallback& callback;
    explicit Tester(btBroadphaseRayCallback& c) : callback(c) {}
    void Process(const btDbvtNode* leaf) override { callback.process(static_cast<Proxy*>(leaf->data)); }
  } tester(rayCallback);
  for (std::uint32_t rest = occupied_; rest;) {
    const int l = __builtin_ctz(rest);
    rest &= rest - 1;
    for (btDbvt* tree : {&layers_[static_cast<std::size_t>(l)].moving, &layers_[static_cast<std::size_t>(l)].resting})
      if (!tree->empty())
        tree->rayTestInternal(tree->m_root, rayFrom, rayTo, rayCallback.m_rayDirectionInverse, rayCallback.m_signs,
                              rayCallback.m_lambda_max, aabbMin, aabbMax, rayStack_, tester);
  }
}

void LayeredBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                                 btBroadphaseAabbCallback& callback) {
  PlaceArrivals();
  struct Tester : btDbvt::ICollide {
    btBroadphaseAabbCallback& callback;
    explicit Tester(btBroadphaseAabbCallback& c) : callback(c) {}
    void Process(const btDbvtNode* leaf) override { callback.process(static_cast<Proxy*>(leaf->data)); }
  } tester(callback);
  const btDbvtVolume box = btDbvtVolume::FromMM(aabbMin, aabbMax);
  for (std::uint32_t rest = occupied_; rest;) {
    const int l = __builtin_ctz(rest);
    rest &= rest - 1;
    for (btDbvt* tree : {&layers_[static_cast<std::size_t>(l)].moving, &layers_[static_cast<std::size_t>(l)].resting})
      if (!tree->empty()) tree->collideTV(tree->m_root, box, tester);
  }
}

void LayeredBroadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const {
  bool any = false;
  btDbvtVolume all;
  for (const Trees& t : layers_)
    for (const btDbvt* tree : {&t.moving, &t.resting}) {
      if (tree->empty()) continue;
      if (any) {
        Merge(all, tree->m_root->volume, all);
      } else {
        all = tree->m_root->volume;
        any = true;
      }
    }
  for (const Proxy* p : arrivals_) {
    const btDbvtVolume box = btDbvtVolume::FromMM(p->m_aabbMin, p->m_aabbMax);
    if (any) {
      Merge(all, box, all);
    } else {
      all = box;
      any = true;
    }
  }
  if (!any) all = btDbvtVolume::FromCR(btVector3(0, 0, 0), 0);
  aabbMin = all.Mins();
  aabbMax = all.Maxs();
}

}  // namespace qb::physics_detail
