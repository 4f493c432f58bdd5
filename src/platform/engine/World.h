#pragma once
// The object world of one engine: every live GameObject and component, the lifecycle
// they go through, routines, delayed calls and deferred destruction.
//
// Changes to the object tree made while the world is being walked are safe:
// new components join the walks from the next stage on (their Start runs at the next
// start stage), destruction is applied at the end of the frame.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

namespace qb {

class GameObject;
class Component;
class Transform;

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world of the current engine; asserts when there is none.
  static World& Current();
  static World* CurrentOrNull();

  GameObject* CreateObject(std::string name, Transform* parent);
  // Live objects in creation order (those queued for destruction included until the end of the frame).
  const std::vector<GameObject*>& Objects() const { return objects_; }
  // Whether Objects()[i] is active in the hierarchy, read without touching the object: the finds
  // by tag, name or type skip the thousands of objects of a long track that wait switched off
  // at the cost of a byte each, not of a visit to each.
  bool ObjectActiveAt(std::size_t i) const { return objectActive_[i] != 0; }
  // The first index at or after `i` whose object is active in the hierarchy, or the number of
  // objects when none is: eight of those bytes at a time, as most of a long track's are off.
  std::size_t NextActiveObject(std::size_t i) const;
  std::size_t ComponentCount() const { return all_.size(); }
  // How many components a stage walks (those whose class overrides it), for diagnostics.
  std::size_t StageWalkSize(ComponentStage stage) const;

  // Objects made between BeginBuild and the matching EndBuild get their Awake/OnEnable
  // together at EndBuild, once the whole tree exists (templates and scene builders).
  void BeginBuild();
  void EndBuild();
  bool building() const { return buildDepth_ > 0; }

  void QueueDestroy(GameObject* object, double delaySeconds);
  void QueueDestroy(Component* component);
  // Applies queued destruction (runs OnDisable/OnDestroy), repeatedly until none is queued.
  void FlushDestroys();
  // Destroys every object not kept across loads, at once.
  void DestroyAllExceptKept();
  // Destroys everything (engine shutdown).
  void DestroyAll();

  // Frame stages.
  void RunStarts();
  void RunFixedUpdate();
  void RunUpdate();
  void RunLateUpdate();
  void RunRoutines();      // frame, seconds and condition waits
  void RunDelayedCalls();  // Invoke and timed Destroy
  void RunEndOfFrame();    // end-of-frame waits
  void BroadcastFocus(bool focused);

  // Routines and delayed calls (used through Component).
  RoutineId StartRoutine(Component* host, std::string_view name, Routine routine);
  void StopRoutines(Component* host);
  void StopRoutines(Component* host, std::string_view name);
  void StopRoutine(Component* host, RoutineId id);
  bool RoutineRunning(const Component* host, RoutineId id) const;
  std::size_t RoutineCount() const;
  void AddInvoke(Component* host, std::string_view method, double delay, double repeat);
  void CancelInvokes(Component* host, std::string_view method);  // empty: all of them
  bool HasInvoke(const Component* host, std::string_view method) const;
  // The earliest scaled time at which a routine waiting for seconds, or a delayed call, falls due;
  // infinity when none waits so.
  double NextTimedWait() const;

  // Lifecycle delivery (used by GameObject and Component).
  void OnAttached(Component* c);
  void ActivationChanged(GameObject* root, bool nowActive);
  // The object's activeInHierarchy changed (called for each object whose flag did, before any
  // callback): the walks skip the components of inactive objects without reading them.
  void ActivityChanged(GameObject* go);
  // Its activeInHierarchy changed, components or not (kept for ObjectActiveAt).
  void ObjectActivityChanged(GameObject* go);
  void EnabledChanged(Component* c, bool nowEnabled);

 private:
  struct RoutineEntry;
  struct InvokeEntry;
  struct TimedDestroy;
  void DeliverAwake(GameObject* go);
  void DestroyNow(GameObject* go);
  void DestroyComponentNow(Component* c);
  // Drops what the destroys of this flush left: list entries, routines and delayed calls of
  // the dead, then their memory.
  void Bury();
  void Compact();
  void ResumeEntry(RoutineEntry& e);

  // Components in attach order, walked by index. A removal leaves an empty slot, found by the
  // component's serial without touching any other component; the slots are squeezed out once
  // they are a quarter of the list. So a destroy costs the same in a scene of 60,000
  // components as in one of 600, and a walk stays dense.
  struct Walk {
    std::vector<Component*> items;       // null: an empty slot
    std::vector<std::uint64_t> serials;  // ascending, one per slot
    // Bit i: slot i is filled and its component's object is active in the hierarchy. A walk
    // steps from set bit to set bit, so a long track's switched-off pieces cost it a word per
    // 64 of their components, not a look at each.
    std::vector<std::uint64_t> active;
    std::size_t holes = 0;
    void Add(Component* c, std::uint64_t serial, bool objectActive);
    void Remove(std::uint64_t serial);
    void SetActive(std::uint64_t serial, bool objectActive);
    void Squeeze(bool always);
    void SetBit(std::size_t i, bool on);
    // The first slot at or after `i` whose bit is set, or `end` when none is before it.
    std::size_t NextActive(std::size_t i, std::size_t end) const;
    std::size_t size() const { return items.size() - holes; }
  };
  // Runs one update stage over its walk.
  template <void (Component::*Stage)()>
  void RunStage(Walk& walk);
  // Calls `fn` with the walk of every stage in `stages` (a ComponentStage mask).
  template <typename Fn>
  void ForStageWalks(std::uint8_t stages, Fn&& fn);

  std::vector<GameObject*> objects_;
  std::vector<std::uint64_t> objectSerials_;  // ascending, one per object
  std::vector<std::uint8_t> objectActive_;    // activeInHierarchy, one per object
  std::uint64_t nextSerial_ = 1;
  Walk all_;  // every component (focus changes)
  // The components whose class overrides the stage (see StagesOf).
  Walk fixedUpdaters_;
  Walk updaters_;
  Walk lateUpdaters_;
  std::vector<Ref<Component>> pendingStart_;
  std::vector<GameObject*> built_;  // made inside the current build
  int buildDepth_ = 0;
  std::vector<GameObject*> graveyard_;  // destroyed, not yet freed (see Bury)
  std::vector<std::unique_ptr<Component>> componentGraveyard_;
  std::vector<Ref<GameObject>> destroyQueue_;
  std::vector<Ref<Component>> componentDestroyQueue_;
  std::vector<TimedDestroy> timedDestroys_;
  std::vector<std::unique_ptr<RoutineEntry>> routines_;
  std::vector<InvokeEntry> invokes_;
  RoutineId nextRoutineId_ = 1;
  bool needsCompact_ = false;
};

}  // namespace qb
