/*
 * Registers lights with RenderSystem while they are enabled, picks the main one from that list,
 * and holds the process-wide shadow quality.
 */
#include "platform/render/Light.h"

#include <algorithm>

#include "platform/render/RenderSystem.h"

namespace qb {
namespace {

int g_shadowQuality = 2;

}  // namespace

Light* Light::main() {
  // List order decides: the first active light wins, and null means none is active.
  for (Light* l : RenderSystem::Lights())
    if (l->isActiveAndEnabled()) return l;
  return nullptr;
}
void Light::OnEnable() { RenderSystem::Add(this); }
void Light::OnDisable() { RenderSystem::Remove(this); }

int QualitySettings::shadows() { return g_shadowQuality; }
void QualitySettings::SetShadows(int quality) { g_shadowQuality = std::clamp(quality, 0, 2); }

}  // namespace qb
