#pragma once
// Scene objects: a name, a tag, an active flag, a Transform and components.
// Objects are owned by the engine's world; game code keeps Ref<GameObject> across frames.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Transform.h"

namespace qb {

class Template;

class GameObject {
 public:
  // Makes a new object in the current world (active, at the origin, a root unless parent given).
  static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);

  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;

  Transform* transform() { return &transform_; }
  const Transform* transform() const { return &transform_; }
  const LifeToken& Life() const { return life_; }

  bool activeSelf() const { return activeSelf_; }
  // Active itself and every ancestor active. Kept up to date by SetActive and reparenting, so
  // the frame's walks read one flag instead of climbing the tree.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool value);
  bool CompareTag(std::string_view t) const { return tag == t; }

  // Adds a component; when the object is active (and not being built from a template
  // or scene) its Awake and OnEnable run before this returns.
  template <typename T, typename... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    c->stages_ = StagesOf<T>();
    Attach(std::move(c));
    return raw;
  }

  template <typename T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) return t;
    return nullptr;
  }
  template <typename T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) out.push_back(t);
    return out;
  }
  // Depth first over this object and its descendants; active ones only unless asked.
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <typename T>
  T* GetComponentInParent() const;

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Marked objects survive scene loads (only roots can be kept; a child follows its root).
  bool keptAcrossLoads() const { return keep_; }
  bool destroyed() const { return pendingDestroy_; }

  // Active objects only.
  static GameObject* Find(std::string_view nameOrPath);
  static GameObject* FindWithTag(std::string_view tag);
  static GameObject* FindGameObjectWithTag(std::string_view tag) { return FindWithTag(tag); }
  static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

 private:
  friend class World;
  friend class Transform;
  friend class Component;
  friend void DontDestroyOnLoad(GameObject*);
  explicit GameObject(std::string n);
  void Attach(std::unique_ptr<Component> c);
  // Recomputes activeInHierarchy for this object and its descendants from the parent's.
  void RefreshActiveInHierarchy();
  template <typename F>
  void ForEachInTree(bool includeInactive, F&& f) const;

  LifeToken life_;
  Transform transform_{this};
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  std::uint64_t serial_ = 0;  // creation order, given by the world
  bool keep_ = false;
  bool pendingDestroy_ = false;
  bool awakened_ = false;  // lifecycle delivered once the build it was made in finished
};

template <typename F>
void GameObject::ForEachInTree(bool includeInactive, F&& f) const {
  if (!includeInactive && !activeInHierarchy()) return;
  if (f(this)) return;
  for (Transform* child : transform_.children()) child->gameObject()->ForEachInTree(includeInactive, f);
}

template <typename T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  T* found = nullptr;
  std::vector<const GameObject*> stack{this};
  while (!stack.empty() && !found) {
    const GameObject* go = stack.back();
    stack.pop_back();
    if (!includeInactive && !go->activeInHierarchy()) continue;
    found = go->GetComponent<T>();
    const auto& ch = go->transform_.children();
    for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back((*it)->gameObject());
  }
  return found;
}

template <typename T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  std::vector<const GameObject*> stack{this};
  while (!stack.empty()) {
    const GameObject* go = stack.back();
    stack.pop_back();
    if (!includeInactive && !go->activeInHierarchy()) continue;
    for (T* c : go->GetComponents<T>()) out.push_back(c);
    const auto& ch = go->transform_.children();
    for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back((*it)->gameObject());
  }
  return out;
}

template <typename T>
T* GameObject::GetComponentInParent() const {
  for (const Transform* t = &transform_; t; t = t->parent())
    if (T* c = t->gameObject()->GetComponent<T>()) return c;
  return nullptr;
}

template <typename T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}

// Removes the object (with its children) or the component at the end of the frame,
// or after `seconds` of scaled time.
void Destroy(GameObject* object, float seconds = 0);
void Destroy(Component* component);
// Keeps a root object (and its tree) across scene loads.
void DontDestroyOnLoad(GameObject* object);

// First component of type T on an active object, or nullptr.
template <typename T>
T* FindObjectOfType();
template <typename T>
std::vector<T*> FindObjectsOfType();

}  // namespace qb

#include "platform/engine/World.h"

namespace qb {
// The first object in play (active in the hierarchy and not being destroyed), in creation order,
// for which `pred` holds; null when none does. What every find walks: activity is read from the
// world's own list, so the thousands of objects of a long track that wait switched off cost a
// byte each, not a visit to each.
template <typename Pred>
GameObject* FirstObjectInPlay(Pred&& pred) {
  const World& world = World::Current();
  const std::vector<GameObject*>& all = world.Objects();
  for (std::size_t i = world.NextActiveObject(0); i < all.size(); i = world.NextActiveObject(i + 1))
    if (!all[i]->destroyed() && pred(all[i])) return all[i];
  return nullptr;
}
template <typename T>
T* FindObjectOfType() {
  T* found = nullptr;
  FirstObjectInPlay([&](GameObject* go) { return (found = go->GetComponent<T>()) != nullptr; });
  return found;
}
template <typename T>
std::vector<T*> FindObjectsOfType() {
  std::vector<T*> out;
  FirstObjectInPlay([&](GameObject* go) {
    for (T* c : go->GetComponents<T>()) out.push_back(c);
    return false;
  });
  return out;
}
}  // namespace qb
