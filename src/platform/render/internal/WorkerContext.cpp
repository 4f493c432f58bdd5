#include "platform/render/internal/WorkerContext.h"

#include <array>

#include <GLES3/gl3.h>
#include <SDL2/SDL.h>
#include <fmt/format.h>

namespace qb {
namespace {

// What the driver's variants are told apart by, of the framebuffer drawn into.
using Formats = std::array<GLint, 7>;

Formats CurrentFormats() {
  Formats f{};
  GLint bound = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  const GLenum names[] = {GL_RED_BITS,   GL_GREEN_BITS,   GL_BLUE_BITS, GL_ALPHA_BITS,
                          GL_DEPTH_BITS, GL_STENCIL_BITS, GL_SAMPLES};
  for (size_t i = 0; i < f.size(); ++i) glGetIntegerv(names[i], &f[i]);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(bound));
  return f;
}

std::string Describe(const Formats& f) {
  return fmt::format("rgba {}{}{}{} depth {} stencil {}, {} samples", f[0], f[1], f[2], f[3], f[4], f[5], f[6]);
}

}  // namespace

struct WorkerContext::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  Formats shown{};
};

WorkerContext::WorkerContext(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::unique_ptr<WorkerContext> WorkerContext::Open(std::string& why) {
  SDL_Window* shownWindow = SDL_GL_GetCurrentWindow();
  SDL_GLContext shownContext = SDL_GL_GetCurrentContext();
  if (!shownWindow || !shownContext) {
    why = "no window's GL context is current";
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->shown = CurrentFormats();
  // Made with the attributes the shown window was made with, which are still the ones set; shared
  // with none, so that nothing the worker makes is seen by the shown context.
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
  impl->window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1, 1,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!impl->window) {
    why = fmt::format("no hidden window: {}", SDL_GetError());
    return nullptr;
  }
  // Made here rather than on the worker: what the driver allocates for a context (some 3 MB) then
  // comes from this thread's heap, which the process's later allocations reuse once the context
  // has gone, where a worker's heap would keep it for nobody.
  impl->context = SDL_GL_CreateContext(impl->window);  // current here once made
  if (!impl->context) why = fmt::format("no second GL context: {}", SDL_GetError());
  SDL_GL_MakeCurrent(shownWindow, shownContext);
  if (!impl->context) {
    SDL_DestroyWindow(impl->window);
    return nullptr;
  }
  return std::unique_ptr<WorkerContext>(new WorkerContext(std::move(impl)));
}

WorkerContext::~WorkerContext() {
  if (impl_->context) SDL_GL_DeleteContext(impl_->context);  // a worker that never bound it
  SDL_DestroyWindow(impl_->window);
}

bool WorkerContext::Bind(std::string& why) {
  if (SDL_GL_MakeCurrent(impl_->window, impl_->context) != 0) {
    why = fmt::format("the worker's GL context cannot be made current: {}", SDL_GetError());
    return false;
  }
  const Formats here = CurrentFormats();
  if (here != impl_->shown) {
    why = fmt::format("the hidden window's framebuffer ({}) is not the shown one's ({})", Describe(here),
                      Describe(impl_->shown));
    Unbind();
    return false;
  }
  return true;
}

void WorkerContext::Unbind() {
  // Deleted here, where it is current: what it holds (the shaders it compiled) goes with it on
  // this thread, not on the one that shows frames.
  SDL_GL_MakeCurrent(impl_->window, nullptr);
  SDL_GL_DeleteContext(impl_->context);
  impl_->context = nullptr;
}

}  // namespace qb
