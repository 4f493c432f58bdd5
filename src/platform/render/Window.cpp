#include "platform/render/Window.h"

#include <cstdlib>
#include <cstring>

#include <GLES3/gl3.h>

#include "platform/log/Log.h"

namespace qb {
namespace {

void SetContextAttributes(int samples) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 0 ? samples : 0);
}

// SDL video started by DisplayAvailable and kept for the next window, which takes it over.
bool gVideoHeldForWindow = false;

}  // namespace

bool Window::DisplayAvailable() {
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  if (chosen && *chosen) return true;
  if (gVideoHeldForWindow) return true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  bool seen = driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
  if (seen) {
    gVideoHeldForWindow = true;
  } else {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  return seen;
}

std::unique_ptr<Window> Window::Create(const WindowDef& def) {
  std::unique_ptr<Window> w(new Window());
  if (gVideoHeldForWindow && SDL_WasInit(SDL_INIT_VIDEO)) {
    // Taken over as if started here; an offscreen window wants its own driver.
    gVideoHeldForWindow = false;
    if (def.offscreen) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
    } else {
      w->ownsVideo_ = true;
    }
  }
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    // The hint outranks the environment only when asked for offscreen; otherwise SDL_VIDEODRIVER
    // (or SDL's own choice) decides.
    if (def.offscreen) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    int failed = SDL_InitSubSystem(SDL_INIT_VIDEO);
    if (def.offscreen) SDL_ResetHint(SDL_HINT_VIDEODRIVER);  // a later window picks its own driver
    if (failed) {
      Log::Errorf("Window: SDL video did not start: {}", SDL_GetError());
      return nullptr;
    }
    w->ownsVideo_ = true;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  w->offscreen_ = driver && std::strcmp(driver, "offscreen") == 0;
  if (def.offscreen && !w->offscreen_)
    Log::Infof("Window: offscreen asked for, but SDL video already runs on '{}'", driver ? driver : "?");

  Uint32 flags =
      SDL_WINDOW_OPENGL | (def.resizable ? SDL_WINDOW_RESIZABLE : 0) | (def.highDpi ? SDL_WINDOW_ALLOW_HIGHDPI : 0);
  // Ask for multisampling first; a driver without such a framebuffer gets a plain one.
  const int tries[2] = {def.msaaSamples, 0};
  for (int t = def.msaaSamples > 0 ? 0 : 1; t < 2 && !w->context_; ++t) {
    SetContextAttributes(tries[t]);
    w->window_ = SDL_CreateWindow(def.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, def.width,
                                  def.height, flags);
    if (w->window_) w->context_ = SDL_GL_CreateContext(w->window_);
    if (w->context_) break;
    Log::Infof("Window: no GL ES 3.0 context with {} samples: {}", tries[t], SDL_GetError());
    if (w->window_) SDL_DestroyWindow(w->window_);
    w->window_ = nullptr;
  }
  if (!w->context_) {
    Log::Errorf("Window: cannot create an OpenGL ES 3.0 context on '{}'", driver ? driver : "?");
    return nullptr;
  }
  SDL_GL_MakeCurrent(w->window_, w->context_);
  w->SetVsync(def.vsync);
  // A first, blank present while the window opens: the software driver sets up the multisample
  // resolve of the swap there (30 to 45 ms of CPU), which the first frame of the game paid before.
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  w->Swap();
  GLint samples = 0;
  glGetIntegerv(GL_SAMPLES, &samples);
  w->samples_ = samples;
  w->UpdateDrawableSize();
  Log::Infof("Window: {}x{} pixels on '{}', {} ({}), {} samples", w->drawableWidth_, w->drawableHeight_,
             driver ? driver : "?", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
             reinterpret_cast<const char*>(glGetString(GL_RENDERER)), w->samples_);
  return w;
}

Window::~Window() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int Window::windowWidth() const {
  int w = 0;
  SDL_GetWindowSize(window_, &w, nullptr);
  return w;
}

int Window::windowHeight() const {
  int h = 0;
  SDL_GetWindowSize(window_, nullptr, &h);
  return h;
}

void Window::UpdateDrawableSize() { SDL_GL_GetDrawableSize(window_, &drawableWidth_, &drawableHeight_); }

void Window::PollEvents(const std::function<void(const SDL_Event&)>& handler) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    // SDL sends its quit only when the last of the process's windows closes, and a renderer may
    // hold a hidden one of its own for a while.
    if (e.type == SDL_QUIT ||
        (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE &&
         e.window.windowID == SDL_GetWindowID(window_)))
      quitRequested_ = true;
    if (e.type == SDL_WINDOWEVENT &&
        (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED))
      UpdateDrawableSize();
    if (handler) handler(e);
  }
}

void Window::SetVsync(bool on) {
  if (SDL_GL_SetSwapInterval(on ? 1 : 0) != 0 && on) Log::Infof("Window: vsync not available: {}", SDL_GetError());
}

void Window::Hide() {
  if (window_) SDL_HideWindow(window_);
}

void Window::Swap() {
  // SDL's offscreen driver swaps an EGL pbuffer, which does not flush: llvmpipe keeps queueing
  // frames until something forces them out, and a start-up then takes seconds and up to a
  // gigabyte. A flush hands each frame to the rasteriser as it is done.
  if (offscreen_) {
    glFlush();
    ++flushes_;
  }
  SDL_GL_SwapWindow(window_);
}

std::vector<uint8_t> Window::ReadPixels() const {
  int w = drawableWidth_, h = drawableHeight_;
  std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
  if (w <= 0 || h <= 0) return pixels;
  GLint readFramebuffer = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
  // GL's rows start at the bottom.
  size_t row = static_cast<size_t>(w) * 4;
  std::vector<uint8_t> swap(row);
  for (int y = 0; y < h / 2; ++y) {
    uint8_t* a = &pixels[y * row];
    uint8_t* b = &pixels[(h - 1 - y) * row];
    std::memcpy(swap.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, swap.data(), row);
  }
  return pixels;
}

}  // namespace qb
