#pragma once
// Position, rotation and scale of a GameObject within its parent, and the parent/child tree.
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace qb {

class GameObject;

enum class Space { Self, World };

class Transform {
 public:
  explicit Transform(GameObject* owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject* gameObject() const { return owner_; }
  const LifeToken& Life() const;

  // Local frame (relative to the parent).
  Vector3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 p);
  Quaternion localRotation() const { return localRotation_; }
  void SetLocalRotation(Quaternion q);
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }
  Vector3 localScale() const { return localScale_; }
  void SetLocalScale(Vector3 s);

  // World frame.
  Vector3 position() const;
  void SetPosition(Vector3 p);
  Quaternion rotation() const;
  void SetRotation(const Quaternion& q);  // by reference: see Template.cpp
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
  Vector3 lossyScale() const;
  void SetPositionAndRotation(Vector3 p, Quaternion q);

  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }

  // Moves along the object's own axes (Space::Self, scale ignored) or the world axes.
  void Translate(Vector3 delta, Space space = Space::Self);
  void Translate(float x, float y, float z, Space space = Space::Self) { Translate({x, y, z}, space); }
  // Rotates by Euler angles in degrees about the object's own axes or the world axes.
  void Rotate(Vector3 eulerDegrees, Space space = Space::Self);
  void Rotate(float x, float y, float z, Space space = Space::Self) { Rotate({x, y, z}, space); }

  const Matrix4x4& localToWorldMatrix() const;
  // Kept until the transform or one above it moves: a parent's is asked for by every child that
  // is placed in world space (a falling obstacle on its piece, every physics step).
  const Matrix4x4& worldToLocalMatrix() const;
  Vector3 TransformPoint(Vector3 p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
  Vector3 InverseTransformPoint(Vector3 p) const { return worldToLocalMatrix().MultiplyPoint3x4(p); }
  Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }

  // Tree. SetParent keeps the world position, rotation and (as far as it can) scale
  // unless worldPositionStays is false. A null parent makes the object a root.
  Transform* parent() const { return parent_; }
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  // The i-th child in order, inactive ones included; asserts on a bad index.
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& children() const { return children_; }
  // Child by name path ("Panel/Button"), inactive children included; nullptr if absent.
  Transform* Find(std::string_view path) const;
  Transform* root();
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  bool IsChildOf(const Transform* ancestor) const;

  // Bumped on every change of this transform or an ancestor: lets other systems
  // (physics, rendering) skip objects that did not move.
  unsigned version() const;

 private:
  friend class GameObject;
  friend class World;
  void MarkDirty();
  void DetachFromParent();

  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vector3 localPosition_{};
  Quaternion localRotation_{};
  Vector3 localScale_{1, 1, 1};
  mutable Matrix4x4 world_{};
  mutable Matrix4x4 inverse_{};
  mutable bool dirty_ = true;
  mutable bool inverseDirty_ = true;
  unsigned version_ = 1;
};

}  // namespace qb
