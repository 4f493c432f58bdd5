/*
 * Turns a frame's mesh draws into sorted batches of instances. Plan works out the camera and
 * shadow views first because the culling tests need them, then files each draw in the camera's
 * lists, the caster list, both or neither. The lists are sorted and emitted in turn into one
 * shared instance array, so a batch is a range of that array. Items name their draw by its index
 * in frame.meshes.
 */
#include "platform/render/internal/DrawPlanner.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "platform/render/Frustum.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace qb {
namespace {

void FillInstance(InstanceData& out, const MeshDraw& d) {
  std::memcpy(out.model, d.model.m, sizeof out.model);
  Color c = d.material->color * d.tint;
  out.color[0] = c.r;
  out.color[1] = c.g;
  out.color[2] = c.b;
  out.color[3] = c.a;
  out.params[0] = d.material->specular;
  out.params[1] = d.receiveShadows ? 1.0f : 0.0f;
  out.params[2] = 0;
  out.params[3] = 0;
}

}  // namespace

void DrawPlanner::Plan(const RenderFrame& frame, int shadowMapSize, FramePlan& out, float casterReach) {
  out.instances.clear();
  out.opaque.clear();
  out.transparent.clear();
  out.casters.clear();
  out.culled = 0;
  out.visible = 0;
  out.casterInstances = 0;
  out.holeCutDrawn = false;
  opaque_.clear();
  transparent_.clear();
  casters_.clear();

  // A zero height would divide by zero, so such a frame gets a square aspect.
  float aspect = frame.height > 0 ? static_cast<float>(frame.width) / frame.height : 1.0f;
  out.view = frame.camera.ViewMatrix();
  out.projection = frame.camera.ProjectionMatrix(aspect);
  out.viewProjection = out.projection * out.view;
  out.cameraPosition = frame.camera.position;
  Vector3 forward = frame.camera.rotation * Vector3::forward();
  Frustum frustum = Frustum::FromViewProjection(out.viewProjection);

  out.shadows = frame.shadowQuality > 0 && frame.light.intensity > 0 && frame.shadowStrength > 0;
  if (out.shadows)
    out.shadow =
        FitShadowView(frame.camera, aspect, frame.light.direction, frame.shadowDistance, shadowMapSize, casterReach);

  for (uint32_t i = 0; i < frame.meshes.size(); ++i) {
    const MeshDraw& d = frame.meshes[i];
    assert(d.mesh && d.material && "a mesh draw needs a mesh and a material");
    // With NDEBUG the assert is gone and an incomplete draw is skipped here; skipped draws count
    // as neither visible nor culled.
    if (!d.mesh || !d.material || d.mesh->triangleCount() == 0) continue;
    const MeshBounds& b = d.mesh->bounds();
    Vector3 center;
    float radius;
    TransformBoundingSphere(d.model, b.center, b.radius, center, radius);
    const Material& m = *d.material;
    uint8_t flags = static_cast<uint8_t>((m.unlit ? kBatchUnlit : 0) | (m.transparent ? kBatchTransparent : 0) |
                                         (m.doubleSided ? kBatchDoubleSided : 0) | (m.cutByHole ? kBatchHoleCut : 0));
    // Depth is measured along the view direction to the sphere's centre, not as straight-line
    // distance; only the transparent sort reads it.
    Item item{d.mesh, m.texture.get(), flags, Vector3::Dot(center - out.cameraPosition, forward), i};
    if (frustum.IntersectsSphere(center, radius)) {
      (m.transparent ? transparent_ : opaque_).push_back(item);
      ++out.visible;
      out.holeCutDrawn |= m.cutByHole;
    } else {
      ++out.culled;
    }
    // Tested apart from the camera's frustum, since an object outside the view can still throw a
    // shadow into it. A draw may thus be counted as culled and yet cast.
    if (out.shadows && d.castShadows && !m.transparent && out.shadow.MayCast(center, radius)) {
      // Dropping the texture and the unlit bit lets casters that differ only in those share a
      // batch: flags 5 (unlit, double-sided) become 4.
      casters_.push_back({d.mesh, nullptr, static_cast<uint8_t>(flags & (kBatchDoubleSided | kBatchHoleCut)), 0, i});
      out.holeCutDrawn |= m.cutByHole;
    }
  }

  // State first (program and culling), then geometry, then texture: the order that needs the
  // fewest switches.
  auto byState = [](const Item& a, const Item& b) {
    if (a.flags != b.flags) return a.flags < b.flags;
    if (a.mesh != b.mesh) return a.mesh < b.mesh;
    if (a.texture != b.texture) return a.texture < b.texture;
    return a.draw < b.draw;
  };
  std::sort(opaque_.begin(), opaque_.end(), byState);
  std::sort(casters_.begin(), casters_.end(), byState);
  // Ties broken by submission order: deterministic, and std::sort needs no scratch memory.
  std::sort(transparent_.begin(), transparent_.end(),
            [](const Item& a, const Item& b) { return a.depth != b.depth ? a.depth > b.depth : a.draw < b.draw; });

  out.instances.reserve(opaque_.size() + transparent_.size() + casters_.size());
  auto emit = [&](const std::vector<Item>& items, std::vector<DrawBatch>& batches) {
    for (const Item& it : items) {
      DrawBatch* last = batches.empty() ? nullptr : &batches.back();
      // Only the last batch is compared, so the sorted order survives. Transparent draws that come
      // as A, B, A by depth make three batches, not two.
      if (!last || last->mesh != it.mesh || last->texture != it.texture || last->flags != it.flags) {
        batches.push_back({it.mesh, it.texture, it.flags, static_cast<uint32_t>(out.instances.size()), 0});
        last = &batches.back();
      }
      FillInstance(out.instances.emplace_back(), frame.meshes[it.draw]);
      ++last->instanceCount;
    }
  };
  emit(opaque_, out.opaque);
  emit(transparent_, out.transparent);
  emit(casters_, out.casters);
  out.casterInstances = static_cast<int>(casters_.size());
}

}  // namespace qb
