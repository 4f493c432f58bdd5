/*
 * Enabling lists the renderer with RenderSystem, and disabling takes it off again.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/render/RenderSystem.h"

namespace qb {

void MeshRenderer::OnEnable() { RenderSystem::Add(this); }
void MeshRenderer::OnDisable() { RenderSystem::Remove(this); }

}  // namespace qb
