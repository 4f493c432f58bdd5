#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <GLES3/gl3.h>

#include "platform/render/Window.h"
#include "support/OffscreenGl.h"

namespace qb {
namespace {

std::unique_ptr<Window> OpenOffscreen(int samples) { return quembly::test::OffscreenWindow(120, 200, samples); }

TEST(WindowTest, OffscreenWindowHasTheAskedSizeAndSamples) {
  for (int samples : {0, 4}) {
    auto w = OpenOffscreen(samples);
    if (!w) GTEST_SKIP() << "no OpenGL ES 3.0 context can be created here (SDL offscreen/EGL)";
    EXPECT_TRUE(w->offscreen());
    EXPECT_EQ(w->windowWidth(), 120);
    EXPECT_EQ(w->windowHeight(), 200);
    EXPECT_EQ(w->drawableWidth(), 120);
    EXPECT_EQ(w->drawableHeight(), 200);
    if (samples == 0)
      EXPECT_EQ(w->samples(), 0);
    else
      EXPECT_GE(w->samples(), 0) << "falls back to no multisampling when refused";
    EXPECT_EQ(w->ReadPixels().size(), 120u * 200u * 4u);
  }
}

TEST(WindowTest, PollEventsHandsOverEveryEventAndNotesQuit) {
  auto w = OpenOffscreen(0);
  if (!w) GTEST_SKIP() << "no OpenGL ES 3.0 context can be created here (SDL offscreen/EGL)";
  w->PollEvents(nullptr);  // drain what opening the window queued
  EXPECT_FALSE(w->quitRequested());
  SDL_Event user{};
  user.type = SDL_USEREVENT;
  user.user.code = 42;
  SDL_PushEvent(&user);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  std::vector<Uint32> seen;
  int code = 0;
  w->PollEvents([&](const SDL_Event& e) {
    seen.push_back(e.type);
    if (e.type == SDL_USEREVENT) code = e.user.code;
  });
  EXPECT_NE(std::find(seen.begin(), seen.end(), static_cast<Uint32>(SDL_USEREVENT)), seen.end());
  EXPECT_EQ(code, 42);
  EXPECT_TRUE(w->quitRequested());
}

// SDL sends its quit only when the last window of the process closes; a renderer may hold a
// hidden one of its own (a worker's), and the shown window's close still ends the game.
TEST(WindowTest, ItsOwnCloseIsAQuitWhileAnotherWindowIsOpen) {
  auto w = OpenOffscreen(0);
  if (!w) GTEST_SKIP() << "no OpenGL ES 3.0 context can be created here (SDL offscreen/EGL)";
  SDL_Window* hidden = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  ASSERT_NE(hidden, nullptr) << SDL_GetError();
  w->PollEvents(nullptr);
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  close.window.windowID = SDL_GetWindowID(hidden);
  SDL_PushEvent(&close);
  w->PollEvents(nullptr);
  EXPECT_FALSE(w->quitRequested()) << "another window's close is not this one's";
  close.window.windowID = SDL_GetWindowID(w->handle());
  SDL_PushEvent(&close);
  w->PollEvents(nullptr);
  EXPECT_TRUE(w->quitRequested());
  SDL_DestroyWindow(hidden);
}

// Resident memory of this process now, in MB.
double ResidentMB() {
  std::ifstream f("/proc/self/status");
  std::string key;
  while (f >> key) {
    if (key == "VmRSS:") {
      double kb = 0;
      f >> kb;
      return kb / 1024.0;
    }
    std::getline(f, key);
  }
  return 0;
}

// On the offscreen driver a swap alone hands nothing to llvmpipe: unflushed frames pile up
// (about half a megabyte each at the phone's size) until a read or a shadow pass forces them out.
TEST(WindowTest, OffscreenFramesDoNotPileUpBetweenSwaps) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  WindowDef def;
  def.offscreen = true;
  def.vsync = false;
  auto w = Window::Create(def);
  if (!w) GTEST_SKIP() << "no OpenGL ES 3.0 context can be created here (SDL offscreen/EGL)";
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      glClearColor(static_cast<float>(i % 7) / 7.0f, 0.5f, 0.2f, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      glEnable(GL_SCISSOR_TEST);
      for (int k = 0; k < 20; ++k) {
        glScissor(k * 20, k * 30, 200, 200);
        glClear(GL_COLOR_BUFFER_BIT);
      }
      glDisable(GL_SCISSOR_TEST);
      w->Swap();
    }
  };
  frames(100);  // the rasteriser's threads and buffers settle
  const double before = ResidentMB();
  frames(600);
  const double grown = ResidentMB() - before;
  EXPECT_LT(grown, 60.0) << "600 swapped frames kept " << grown << " MB";
  EXPECT_EQ(w->flushesBeforeSwap(), 701) << "every swap flushes: the 700 frames' and the window's first, blank one";
}

}  // namespace
}  // namespace qb
