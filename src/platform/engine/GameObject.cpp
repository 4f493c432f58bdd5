/*
 * Keeps each object's cached activity in step with its tree, attaches components, and finds
 * objects by name, path or tag. The world owns the objects and is told of each change here, while
 * destruction is only queued with it. Finds walk the objects in play in creation order, so the
 * earliest match wins.
 */
#include "platform/engine/GameObject.h"

#include <cassert>

#include "platform/engine/World.h"
#include "platform/log/Log.h"

namespace qb {

GameObject::GameObject(std::string n) : name(std::move(n)) {}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Transform* parent) {
  return World::Current().CreateObject(std::move(name), parent);
}

void GameObject::RefreshActiveInHierarchy() {
  const Transform* parent = transform_.parent();
  // Reads the parent's cached flag, so a parent must be refreshed before its children; the
  // recursion below goes top down for that reason.
  bool now = activeSelf_ && (!parent || parent->gameObject()->activeInHierarchy_);
  if (now == activeInHierarchy_) return;  // nor can any descendant's have changed
  activeInHierarchy_ = now;
  if (World* w = World::CurrentOrNull()) {
    w->ObjectActivityChanged(this);
    if (!components_.empty()) w->ActivityChanged(this);
  }
  for (Transform* child : transform_.children()) child->gameObject()->RefreshActiveInHierarchy();
}

void GameObject::SetActive(bool value) {
  if (activeSelf_ == value) return;
  bool was = activeInHierarchy_;
  activeSelf_ = value;
  // The whole subtree's flags are settled before the world hears of the switch. Under an inactive
  // parent only activeSelf_ changes, and ActivationChanged is not called.
  RefreshActiveInHierarchy();
  bool now = activeInHierarchy_;
  if (was != now) World::Current().ActivationChanged(this, now);
}

void GameObject::Attach(std::unique_ptr<Component> c) {
  c->gameObject_ = this;
  Component* raw = c.get();
  // Room for the few components an object mostly has, in one allocation instead of three.
  if (components_.capacity() == 0) components_.reserve(4);
  components_.push_back(std::move(c));
  // Comes last because Awake and OnEnable may run inside it, and they need the owner set and the
  // component in the list.
  World::Current().OnAttached(raw);
}

GameObject* GameObject::Find(std::string_view path) {
  if (path.empty()) return nullptr;
  bool rooted = path.front() == '/';
  if (rooted) path.remove_prefix(1);
  std::size_t slash = path.find('/');
  // For "A/B/C" this is "A", and "B/C" is looked up below the root found; without a slash it is
  // the whole name.
  std::string_view first = path.substr(0, slash);
  // What is found is the object walked or one below it: neither is active when it is not.
  GameObject* found = nullptr;
  FirstObjectInPlay([&](GameObject* go) {
    if (go->name != first) return false;
    // A path starts at a root.
    if ((slash != std::string_view::npos || rooted) && go->transform_.parent()) return false;
    found = go;
    if (slash != std::string_view::npos) {
      Transform* t = go->transform_.Find(path.substr(slash + 1));
      found = t ? t->gameObject() : nullptr;
    }
    return found && found->activeInHierarchy();
  });
  // Checked again because a rejected candidate can leave an inactive object in found when the walk
  // ends.
  return found && found->activeInHierarchy() ? found : nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
  return FirstObjectInPlay([&](GameObject* go) { return go->tag == tag; });
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> out;
  FirstObjectInPlay([&](GameObject* go) {
    if (go->tag == tag) out.push_back(go);
    // Returning false keeps the walk going, so it collects every match.
    return false;
  });
  return out;
}

void Destroy(GameObject* object, float seconds) {
  if (!object) return;
  World::Current().QueueDestroy(object, seconds);
}

void Destroy(Component* component) {
  if (!component) return;
  World::Current().QueueDestroy(component);
}

void DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  Transform* root = object->transform()->root();
  // The mark goes on the root, so passing a child keeps its whole tree.
  root->gameObject()->keep_ = true;
}

}  // namespace qb
