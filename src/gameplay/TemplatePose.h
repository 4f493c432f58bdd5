#pragma once
// The pose a template is authored at. Instantiate always takes a position, so a template that
// should appear where it was laid out (the runner on its start mark) records that pose here
// once, and InstantiateAtOwnPose puts every copy there.
#include "platform/engine/Math.h"
#include "platform/engine/Template.h"

namespace quembly {

struct TemplatePose {
  qb::Vector3 position{};
  qb::Quaternion rotation{};
};

// Records (or replaces) the authored pose of `t`.
void SetTemplatePose(const qb::Template* t, TemplatePose pose);
// The authored pose of `t`; the origin with no rotation when none was recorded.
TemplatePose GetTemplatePose(const qb::Template* t);
// A copy of `t` at its authored pose, as a root object.
qb::GameObject* InstantiateAtOwnPose(const qb::Template* t);

}  // namespace quembly
