#pragma once
// An offscreen GL ES 3.0 window and renderer for a test suite that draws: opened in the suite's
// SetUpTestSuite, closed in its TearDownTestSuite. No display is needed (SDL's offscreen driver on
// EGL); where no context can be made the window stays null and the suite's tests skip.
#include <stdlib.h>

#include "platform/render/GlRenderer.h"
#include "platform/render/Window.h"

namespace quembly::test {

inline void OpenOffscreenGl(int width, int height, int msaaSamples, qb::Window*& window, qb::GlRenderer*& renderer) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  qb::WindowDef def;
  def.width = width;
  def.height = height;
  def.offscreen = true;
  def.vsync = false;
  def.msaaSamples = msaaSamples;
  window = qb::Window::Create(def).release();
  if (window) renderer = qb::GlRenderer::Create().release();
}

inline void CloseOffscreenGl(qb::Window*& window, qb::GlRenderer*& renderer) {
  delete renderer;
  renderer = nullptr;
  delete window;
  window = nullptr;
}

}  // namespace quembly::test
