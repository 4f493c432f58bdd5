/*
 * Keeps the component in RenderSystem's sprite list while it is enabled.
 */
#include "platform/render/SpriteRenderer.h"

#include "platform/render/RenderSystem.h"

namespace qb {

void SpriteRenderer::OnEnable() { RenderSystem::Add(this); }
void SpriteRenderer::OnDisable() { RenderSystem::Remove(this); }

}  // namespace qb
