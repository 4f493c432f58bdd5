#pragma once
// A real engine with a real Bullet world, stepped in frames of 0.02 s (one physics step
// each), plus a component that records every contact callback it receives.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace qb::test {

// Counts trigger and collision callbacks by kind and by the other object's name; optional
// hooks let a test act from inside a callback.
struct ContactLog : Component {
  struct Event {
    std::string kind;   // "enter", "stay", "exit", "collision"
    std::string other;  // the other collider's object name
  };
  std::vector<Event> events;
  std::vector<Collision> collisions;
  std::function<void(Collider*)> onEnter, onStay, onExit;
  std::function<void(const Collision&)> onCollision;

  void OnTriggerEnter(Collider* other) override {
    events.push_back({"enter", other->gameObject()->name});
    if (onEnter) onEnter(other);
  }
  void OnTriggerStay(Collider* other) override {
    events.push_back({"stay", other->gameObject()->name});
    if (onStay) onStay(other);
  }
  void OnTriggerExit(Collider* other) override {
    events.push_back({"exit", other->gameObject()->name});
    if (onExit) onExit(other);
  }
  void OnCollisionEnter(const Collision& c) override {
    events.push_back({"collision", c.gameObject->name});
    collisions.push_back(c);
    if (onCollision) onCollision(c);
  }

  int Count(const std::string& kind, const std::string& other = {}) const {
    int n = 0;
    for (const Event& e : events)
      if (e.kind == kind && (other.empty() || e.other == other)) ++n;
    return n;
  }
  std::string Kinds() const {  // "enter stay stay exit", for readable failures
    std::string s;
    for (const Event& e : events) s += (s.empty() ? "" : " ") + e.kind;
    return s;
  }
};

enum class BodyKind { None, Kinematic, Dynamic };

class PhysicsTest : public ::testing::Test {
 protected:
  Engine engine;
  PhysicsWorld physics{engine};

  void Step(int frames = 1) { engine.RunFrames(frames, 0.02f); }

  // An object at `position` with a box collider, a ContactLog and, unless None, a rigid
  // body (kinematic ones without gravity, as obstacles stand on the track).
  GameObject* MakeBox(const std::string& name, Vector3 position, Vector3 size, BodyKind kind, bool trigger = false) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(position);
    go->AddComponent<BoxCollider>(size)->SetTrigger(trigger);
    go->AddComponent<ContactLog>();
    AddBody(go, kind);
    return go;
  }

  static Rigidbody* AddBody(GameObject* go, BodyKind kind) {
    if (kind == BodyKind::None) return nullptr;
    auto* rb = go->AddComponent<Rigidbody>();
    if (kind == BodyKind::Kinematic) {
      rb->SetKinematic(true);
      rb->SetUseGravity(false);
    }
    return rb;
  }

  // A static floor whose top face is at y = 0.
  GameObject* MakeFloor(PhysicsMaterial material = {}) {
    GameObject* floor = MakeBox("Floor", {0, -0.5f, 0}, {40, 1, 40}, BodyKind::None);
    floor->tag = "Track";
    floor->GetComponent<BoxCollider>()->SetMaterial(material);
    return floor;
  }

  // The object's ContactLog, added if missing (it hears only what comes after).
  static ContactLog* Log(GameObject* go) {
    auto* log = go->GetComponent<ContactLog>();
    return log ? log : go->AddComponent<ContactLog>();
  }
};

}  // namespace qb::test
