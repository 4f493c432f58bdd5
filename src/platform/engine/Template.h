#pragma once
// Templates: named factories that build an object tree. Instantiate builds a copy; its
// Awake/OnEnable calls run once the whole tree is built.
#include <functional>
#include <string>
#include <string_view>

#include "platform/engine/Math.h"

namespace qb {

class GameObject;
class Transform;

class Template {
 public:
  using Builder = std::function<void(GameObject& root)>;
  Template(std::string name, Builder build) : name_(std::move(name)), build_(std::move(build)) {}
  const std::string& name() const { return name_; }
  // Fills `root` (already named after the template) with components and children.
  void Build(GameObject& root) const { build_(root); }

  // Templates registered by name live for the whole run; registering a name again redefines
  // it, and pointers returned earlier build the new definition.
  static const Template* Register(std::string name, Builder build);
  static const Template* Get(std::string_view name);  // nullptr if absent

 private:
  std::string name_;
  Builder build_;
};

// A copy of `t` at a world position and rotation, optionally under `parent`
// (the position and rotation are then still world values).
GameObject* Instantiate(const Template& t, Vector3 position = {}, Quaternion rotation = {},
                        Transform* parent = nullptr);
GameObject* Instantiate(const Template* t, Vector3 position = {}, Quaternion rotation = {},
                        Transform* parent = nullptr);
// The same copy, its root switched off before anything is built into it: none of its components
// gets Awake, OnEnable or Start, nor joins the physics or the draw lists, until the root is first
// activated (as with an inactive object made in a scene). What is never switched on costs only
// its memory.
GameObject* InstantiateInactive(const Template* t, Vector3 position = {}, Quaternion rotation = {},
                                Transform* parent = nullptr);

}  // namespace qb
