#pragma once
// An offscreen GL ES 3.0 window and renderer for a test suite that draws: opened in the suite's
// SetUpTestSuite, closed in its TearDownTestSuite. No display is needed (SDL's offscreen driver on
// EGL); where no context can be made the window stays null and the suite's tests skip.
#include <stdlib.h>

#include <memory>

#include "platform/render/GlRenderer.h"
#include "platform/render/Window.h"

namespace quembly::test {

// The window alone (null where no context can be made), for a test that makes its own renderer.
inline std::unique_ptr<qb::Window> OffscreenWindow(int width, int height, int msaaSamples) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  qb::WindowDef def;
  def.width = width;
  def.height = height;
  def.offscreen = true;
  def.vsync = false;
  def.msaaSamples = msaaSamples;
  return qb::Window::Create(def);
}

inline void OpenOffscreenGl(int width, int height, int msaaSamples, qb::Window*& window, qb::GlRenderer*& renderer) {
  window = OffscreenWindow(width, height, msaaSamples).release();
  if (window) renderer = qb::GlRenderer::Create().release();
}

inline void CloseOffscreenGl(qb::Window*& window, qb::GlRenderer*& renderer) {
  delete renderer;
  renderer = nullptr;
  delete window;
  window = nullptr;
}

}  // namespace quembly::test
