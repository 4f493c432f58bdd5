/*
 * Keeps the local position, rotation and scale as the values that count and derives the world
 * matrices from them on demand. Setters write local values, world-space ones after converting
 * through the parent, and MarkDirty then flags the whole subtree. The next matrix read rebuilds
 * whatever is stale, going up through the parents first. Reparenting keeps parent_ and the
 * parent's children_ in agreement and passes changes of activity on to the owner and the World.
 */
#include "platform/engine/Transform.h"

#include <algorithm>
#include <cassert>

#include "platform/engine/GameObject.h"

namespace qb {

const LifeToken& Transform::Life() const { return owner_->Life(); }

void Transform::MarkDirty() {
  // Children inherit the change; a subtree already dirty still needs its version bumped.
  dirty_ = true;
  inverseDirty_ = true;
  ++version_;
  for (Transform* c : children_) c->MarkDirty();
}

unsigned Transform::version() const { return version_; }

void Transform::SetLocalPosition(Vector3 p) {
  localPosition_ = p;
  MarkDirty();
}

void Transform::SetLocalRotation(Quaternion q) {
  // Normalized on every write, so that products built up by repeated Rotate calls do not drift
  // away from unit length.
  localRotation_ = q.normalized();
  MarkDirty();
}

void Transform::SetLocalScale(Vector3 s) {
  localScale_ = s;
  MarkDirty();
}

const Matrix4x4& Transform::localToWorldMatrix() const {
  // A clean transform has only clean ancestors: MarkDirty reaches all descendants, and a rebuild
  // here cleans the parents first. Testing this one flag is therefore enough.
  if (dirty_) {
    Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
    dirty_ = false;
  }
  return world_;
}

const Matrix4x4& Transform::worldToLocalMatrix() const {
  if (inverseDirty_) {
    inverse_ = localToWorldMatrix().inverse();
    inverseDirty_ = false;
  }
  return inverse_;
}

Vector3 Transform::position() const {
  const Matrix4x4& m = localToWorldMatrix();
  return {m.m[12], m.m[13], m.m[14]};
}

void Transform::SetPosition(Vector3 p) { SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p); }

Quaternion Transform::rotation() const {
  Quaternion q = localRotation_;
  // Composed from the quaternions, not taken from the matrix, so scale along the chain cannot
  // distort it.
  for (Transform* t = parent_; t; t = t->parent_) q = t->localRotation_ * q;
  return q;
}

// Solves parentWorld * local = q for the local rotation.
void Transform::SetRotation(const Quaternion& q) { SetLocalRotation(parent_ ? parent_->rotation().inverse() * q : q); }

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
  // As SetPosition then SetRotation, with one walk of the subtree instead of two.
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  localRotation_ = (parent_ ? parent_->rotation().inverse() * q : q).normalized();
  MarkDirty();
}

Vector3 Transform::lossyScale() const {
  Vector3 s = localScale_;
  for (Transform* t = parent_; t; t = t->parent_) s = Vector3::Scale(s, t->localScale_);
  return s;
}

void Transform::Translate(Vector3 d, Space space) {
  Vector3 world = space == Space::Self ? rotation() * d : d;
  SetPosition(position() + world);
}

void Transform::Rotate(Vector3 e, Space space) {
  Quaternion r = Quaternion::Euler(e);
  if (space == Space::Self) {
    // The order decides the axes: multiplying on the right turns about the object's own axes, on
    // the left, as below, about the world's.
    SetLocalRotation(localRotation_ * r);
  } else {
    Quaternion world = rotation();
    SetRotation(r * world);
  }
}

void Transform::DetachFromParent() {
  if (!parent_) return;
  auto& v = parent_->children_;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  parent_ = nullptr;
  owner_->RefreshActiveInHierarchy();
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  assert(!(parent && parent->IsChildOf(this)) && "a transform cannot become its own descendant");
  // Still refuses where assert is compiled out: a loop in the tree would keep root() and MarkDirty
  // from ending. IsChildOf counts the transform itself, so self-parenting is caught too.
  if (parent && parent->IsChildOf(this)) return;
  bool wasActive = owner_->activeInHierarchy();
  // The world values must be read before detaching, while the old parent chain still defines them.
  Vector3 wp = position();
  Quaternion wr = rotation();
  Vector3 ws = lossyScale();
  DetachFromParent();
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  if (worldPositionStays) {
    if (parent_) {
      localPosition_ = parent_->InverseTransformPoint(wp);
      localRotation_ = (parent_->rotation().inverse() * wr).normalized();
      Vector3 ps = parent_->lossyScale();
      // World scale 6 under a parent scale of 2 gives local 3; under a parent scale of 0 the world
      // value is kept undivided.
      auto div = [](float a, float b) { return b != 0 ? a / b : a; };
      localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
    } else {
      localPosition_ = wp;
      localRotation_ = wr;
      localScale_ = ws;
    }
  }
  MarkDirty();
  owner_->RefreshActiveInHierarchy();
  bool nowActive = owner_->activeInHierarchy();
  // Only the start and end states are compared, so a move between two active parents sends no
  // callbacks from here.
  if (wasActive != nowActive)
    if (World* w = World::CurrentOrNull()) w->ActivationChanged(owner_, nowActive);
}

Transform* Transform::GetChild(int index) const {
  assert(index >= 0 && index < childCount() && "child index out of range");
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<std::size_t>(index)];
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    // For "Panel/Button" the first pass matches "Panel" and leaves "Button"; with no slash left,
    // substr takes the whole rest and the loop ends after it. An empty path yields nullptr.
    std::size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_)
      if (c->owner_->name == part && !c->owner_->destroyed()) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path = path.substr(slash + 1);
  }
  return cur == this ? nullptr : const_cast<Transform*>(cur);
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& v = parent_->children_;
  return static_cast<int>(std::find(v.begin(), v.end(), this) - v.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& v = parent_->children_;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  // Clamped after the removal, so the upper bound means last place: with three children, index 5
  // becomes 2.
  index = std::clamp(index, 0, static_cast<int>(v.size()));
  v.insert(v.begin() + index, this);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == ancestor) return true;
  return false;
}

}  // namespace qb
