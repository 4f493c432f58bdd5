#pragma once
// Base of every behaviour attached to a GameObject, with the lifecycle the engine calls:
//   Awake       when its object is created active, or first activated
//   OnEnable    when it becomes enabled and its object active (also after Awake)
//   Start       once, before its first Update (at the next start stage of a frame)
//   FixedUpdate every physics step, Update every frame, LateUpdate after all updates
//   trigger and collision callbacks after each physics step
//   OnDisable   when disabled, deactivated or destroyed; OnDestroy when destroyed
// Routines and delayed calls hosted by a component stop when it is destroyed;
// routines also stop when its object is deactivated.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>

#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

namespace qb {

class GameObject;
class Transform;
class Collider;
struct Collision;

// The frame stages a component is walked in. A class that does not override a stage is left
// out of that stage's walk, so thousands of pieces that only sit on the track cost nothing there.
enum ComponentStage : std::uint8_t {
  kStageFixedUpdate = 1,
  kStageUpdate = 2,
  kStageLateUpdate = 4,
  kAllStages = kStageFixedUpdate | kStageUpdate | kStageLateUpdate,
  // Not a walk: the class overrides a trigger or collision callback. Physics hands contacts only
  // to such components (the others' callbacks are empty), so a falling block passing through the
  // track costs no calls on the track's renderers and colliders.
  kStageContacts = 8,
};

class Component {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;
  const LifeToken& Life() const { return life_; }

  bool enabled() const { return enabled_; }
  void SetEnabled(bool value);
  bool isActiveAndEnabled() const;
  // Between its object's (or its own) destruction and the end of that frame.
  bool beingDestroyed() const { return destroying_; }
  // Whether its class overrides a trigger or collision callback (kStageContacts).
  bool hearsContacts() const { return (stages_ & kStageContacts) != 0; }
  const std::string& tag() const;
  bool CompareTag(std::string_view tag) const;

  template <typename T>
  T* GetComponent() const;

  // Lifecycle, overridden by behaviours.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationFocus(bool focused) {}
  virtual void OnTriggerEnter(Collider* other) {}
  virtual void OnTriggerStay(Collider* other) {}
  virtual void OnTriggerExit(Collider* other) {}
  virtual void OnCollisionEnter(const Collision& collision) {}

  // Routines: runs `routine` at once up to its first wait, then resumes it as its waits
  // end. Refused (logged) when the object is inactive. A name lets StopCoroutine(name)
  // stop every routine started under it.
  RoutineId StartCoroutine(Routine routine);
  RoutineId StartCoroutine(std::string_view name, Routine routine);
  void StopCoroutine(std::string_view name);
  void StopCoroutine(RoutineId id);
  void StopAllCoroutines();
  bool IsRoutineRunning(RoutineId id) const;

  // Delayed calls by name, resolved against the names the class registered with an
  // InvokeTable. Counted in scaled time; they die with the component.
  void Invoke(std::string_view method, float seconds);
  void InvokeRepeating(std::string_view method, float seconds, float repeatRate);
  void CancelInvoke();
  void CancelInvoke(std::string_view method);
  bool IsInvoking(std::string_view method) const;

 private:
  friend class GameObject;
  friend class World;
  GameObject* gameObject_ = nullptr;
  LifeToken life_;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable delivered and not yet matched by OnDisable
  bool destroying_ = false;
  std::uint8_t stages_ = kAllStages | kStageContacts;  // stages its class overrides (see StagesOf)
  std::uint64_t serial_ = 0;          // attach order, given by the world
};

namespace component_detail {
// True only when `&T::Update` names Component's own empty body. Anything else (an override
// anywhere between, an overload set, a hidden or inaccessible name) counts as overridden,
// which at worst costs a call that does nothing.
template <typename T>
inline constexpr bool kInheritsFixedUpdate = requires {
  requires std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>;
};
template <typename T>
inline constexpr bool kInheritsUpdate = requires {
  requires std::is_same_v<decltype(&T::Update), void (Component::*)()>;
};
template <typename T>
inline constexpr bool kInheritsLateUpdate = requires {
  requires std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
};
template <typename T>
inline constexpr bool kInheritsContacts = requires {
  requires std::is_same_v<decltype(&T::OnTriggerEnter), void (Component::*)(Collider*)>;
  requires std::is_same_v<decltype(&T::OnTriggerStay), void (Component::*)(Collider*)>;
  requires std::is_same_v<decltype(&T::OnTriggerExit), void (Component::*)(Collider*)>;
  requires std::is_same_v<decltype(&T::OnCollisionEnter), void (Component::*)(const Collision&)>;
};
}  // namespace component_detail

// The frame stages class T overrides, and whether it hears contacts, worked out when it is compiled.
template <typename T>
constexpr std::uint8_t StagesOf() {
  std::uint8_t m = 0;
  if (!component_detail::kInheritsFixedUpdate<T>) m |= kStageFixedUpdate;
  if (!component_detail::kInheritsUpdate<T>) m |= kStageUpdate;
  if (!component_detail::kInheritsLateUpdate<T>) m |= kStageLateUpdate;
  if (!component_detail::kInheritsContacts<T>) m |= kStageContacts;
  return m;
}

// Registry of the methods a class can call by name through Invoke. Declare one
// static table per class in its .cpp:
//   static const qb::InvokeTable<GameManager> kInvokable{{"RestartGame", &GameManager::RestartGame}};
namespace invoke_detail {
using Thunk = std::function<void(Component*)>;
void Register(std::type_index type, std::string name, Thunk thunk);
const Thunk* Find(std::type_index type, std::string_view name);
}  // namespace invoke_detail

template <typename T>
class InvokeTable {
 public:
  InvokeTable(std::initializer_list<std::pair<const char*, void (T::*)()>> methods) {
    for (auto& [name, fn] : methods) {
      auto method = fn;
      invoke_detail::Register(typeid(T), name, [method](Component* c) { (static_cast<T*>(c)->*method)(); });
    }
  }
};

}  // namespace qb
