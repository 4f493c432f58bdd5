/*
 * Keeps one process-wide table from a template's address to its authored pose, which the copying
 * function looks up just before instantiating.
 */
#include "gameplay/TemplatePose.h"

#include <unordered_map>

namespace quembly {
namespace {
std::unordered_map<const qb::Template*, TemplatePose>& Poses() {
  // Built on the first call and never deleted, so it stays usable during static initialisation and
  // shutdown.
  static auto* poses = new std::unordered_map<const qb::Template*, TemplatePose>();
  return *poses;
}
}  // namespace

void SetTemplatePose(const qb::Template* t, TemplatePose pose) { Poses()[t] = pose; }

TemplatePose GetTemplatePose(const qb::Template* t) {
  auto it = Poses().find(t);
  return it == Poses().end() ? TemplatePose{} : it->second;
}

qb::GameObject* InstantiateAtOwnPose(const qb::Template* t) {
  TemplatePose pose = GetTemplatePose(t);
  return qb::Instantiate(t, pose.position, pose.rotation);
}

}  // namespace quembly
