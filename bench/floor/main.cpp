// The floor under the game's start-up: the least a program of ours does to show a first frame on
// this machine. It opens the game's 540 x 960 window with the same GL ES 3.0 context (4 samples,
// depth and stencil), clears and swaps a few frames, and exits. The startup benchmark runs it
// beside the game, so what the game adds can be told from what any such program pays (libraries,
// SDL video, the context, the software rasteriser's threads).
//   quembly_floor [--frames N]   prints "floor first frame S s after the process started"
#include <SDL2/SDL.h>

#include <GLES3/gl3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Seconds since the kernel started this process (its start time in /proc/self/stat).
double SecondsSinceProcessStart() {
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::size_t close = text.rfind(')');
  timespec now{};
  if (close == std::string::npos || clock_gettime(CLOCK_BOOTTIME, &now) != 0) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  for (int i = 3; i < 22 && fields >> field; ++i) {
  }
  unsigned long long ticks = 0;
  long hz = sysconf(_SC_CLK_TCK);
  if (!(fields >> ticks) || hz <= 0) return -1;
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9 -
         static_cast<double>(ticks) / static_cast<double>(hz);
}

SDL_Window* OpenWindow(SDL_GLContext& context) {
  for (int samples : {4, 0}) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
    SDL_Window* w = SDL_CreateWindow("Quembly floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                                     SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w) continue;
    context = SDL_GL_CreateContext(w);
    if (context) return w;
    SDL_DestroyWindow(w);
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 30;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
      frames = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: quembly_floor [--frames N]\n");
      return 2;
    }
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "floor: SDL video did not start: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GLContext context = nullptr;
  SDL_Window* window = OpenWindow(context);
  if (!window) {
    std::fprintf(stderr, "floor: no GL ES 3.0 context: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool offscreen = driver && std::strcmp(driver, "offscreen") == 0;
  SDL_GL_SetSwapInterval(0);
  for (int f = 0; f < frames; ++f) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    glClearColor(0.55f, 0.75f, 0.95f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (offscreen) glFlush();  // as the game's window does: the offscreen swap does not flush
    SDL_GL_SwapWindow(window);
    if (f == 0) {
      glFinish();
      std::fprintf(stderr, "floor first frame %.3f s after the process started\n", SecondsSinceProcessStart());
    }
  }
  glFinish();
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
