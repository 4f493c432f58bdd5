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
  std::size_t ComponentCount() const { return components_.size(); }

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
  void RunRoutines();       // frame, seconds and condition waits
  void RunDelayedCalls();   // Invoke and timed Destroy
  void RunEndOfFrame();     // end-of-frame waits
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

  // Lifecycle delivery (used by GameObject and Component).
  void OnAttached(Component* c);
  void ActivationChanged(GameObject* root, bool nowActive);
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

  std::vector<GameObject*> objects_;
  std::vector<Component*> components_;   // attach order; null slots compacted at frame end
  std::vector<Ref<Component>> pendingStart_;
  std::vector<GameObject*> built_;       // made inside the current build
  int buildDepth_ = 0;
  std::vector<GameObject*> graveyard_;    // destroyed, not yet freed (see Bury)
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
