#include "platform/engine/Template.h"

#include <cassert>
#include <map>
#include <memory>

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/log/Log.h"

namespace qb {
namespace {

std::map<std::string, std::unique_ptr<Template>, std::less<>>& TemplateRegistry() {
  static auto* r = new std::map<std::string, std::unique_ptr<Template>, std::less<>>();
  return *r;
}

}  // namespace

const Template* Template::Register(std::string name, Builder build) {
  auto& reg = TemplateRegistry();
  // A name registered again is redefined in place: pointers handed out earlier stay valid.
  if (auto it = reg.find(name); it != reg.end()) {
    *it->second = Template(name, std::move(build));
    return it->second.get();
  }
  auto t = std::make_unique<Template>(name, std::move(build));
  const Template* raw = t.get();
  reg.emplace(std::move(name), std::move(t));
  return raw;
}

const Template* Template::Get(std::string_view name) {
  auto& reg = TemplateRegistry();
  auto it = reg.find(name);
  return it == reg.end() ? nullptr : it->second.get();
}

namespace {

// The pose goes by reference below the public calls, never by value: the web build's compiler
// passes a struct argument in a copy on the caller's stack and, with tail calls on, may hand
// that copy on in a tail call after the caller's stack is gone, so the copy arrived with
// whatever the callee wrote there first (the runner and every piece stood rotated and moved).
// A reference points into the stack of the outermost caller, which lives through the whole copy.
GameObject* Copy(const Template& t, const Vector3& position, const Quaternion& rotation, Transform* parent,
                 bool active) {
  World& w = World::Current();
  w.BeginBuild();
  GameObject* root = w.CreateObject(t.name(), nullptr);
  // Off while it is still empty: what is built into it is inactive from the start, so not even
  // the walks' flags have to be turned over.
  if (!active) root->SetActive(false);
  t.Build(*root);
  if (parent) root->transform()->SetParent(parent, false);
  root->transform()->SetPosition(position);
  root->transform()->SetRotation(rotation);
  Ref<GameObject> ref(root);
  w.EndBuild();
  return ref.get();
}

GameObject* CopyOf(const Template* t, const Vector3& position, const Quaternion& rotation, Transform* parent,
                   bool active) {
  assert(t && "Instantiate of a missing template");
  if (!t) {
    Log::Error("Instantiate: missing template");
    return nullptr;
  }
  return Copy(*t, position, rotation, parent, active);
}

}  // namespace

GameObject* Instantiate(const Template& t, Vector3 position, Quaternion rotation, Transform* parent) {
  return Copy(t, position, rotation, parent, true);
}

GameObject* Instantiate(const Template* t, Vector3 position, Quaternion rotation, Transform* parent) {
  return CopyOf(t, position, rotation, parent, true);
}

GameObject* InstantiateInactive(const Template* t, Vector3 position, Quaternion rotation, Transform* parent) {
  return CopyOf(t, position, rotation, parent, false);
}

}  // namespace qb
