#pragma once
// The game's window and its OpenGL ES 3.0 context (SDL2, video only). With `offscreen` it uses
// SDL's offscreen driver: a GL context through EGL with no display server, for tests and
// screenshots; everything else behaves the same.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <SDL2/SDL.h>

namespace qb {

struct WindowDef {
  int width = 540;  // window size in screen units (portrait phone shape)
  int height = 960;
  std::string title = "Quembly";
  bool offscreen = false;
  bool resizable = true;
  bool highDpi = true;  // the drawable may be larger than the window on dense screens
  bool vsync = true;    // best effort: some drivers refuse
  int msaaSamples = 4;  // 0 = off; falls back to none when no such framebuffer exists
};

class Window {
 public:
  // Opens the window and makes its context current. Null (logged) when SDL video or a GL ES 3.0
  // context is not available.
  static std::unique_ptr<Window> Create(const WindowDef& def = {});
  // Whether a window opened now would be seen: SDL's video starts on a driver other than the
  // offscreen and dummy ones it falls back to with no display server, or SDL_VIDEODRIVER names one
  // (the user chose). Starts SDL video to find out; call it before any window exists. When a display
  // is seen, video stays up for the window opened next, which would otherwise start it again
  // (a second connection to the display server, tens of milliseconds at start-up).
  static bool DisplayAvailable();
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Hands every pending event to `handler` (may be empty); notes quit requests and size changes.
  void PollEvents(const std::function<void(const SDL_Event&)>& handler);
  bool quitRequested() const { return quitRequested_; }

  // Size in screen units, the space of SDL's pointer events.
  int windowWidth() const;
  int windowHeight() const;
  // Size in pixels of what GL draws into (what a RenderFrame's width and height should be); larger
  // than the window's on a high-density screen.
  int drawableWidth() const { return drawableWidth_; }
  int drawableHeight() const { return drawableHeight_; }
  int samples() const { return samples_; }
  bool offscreen() const { return offscreen_; }
  SDL_Window* handle() const { return window_; }

  void SetVsync(bool on);
  // Takes the window off the screen; its context stays usable (for work at the end of a run).
  void Hide();
  // Shows the frame drawn. On the offscreen driver the frame is flushed to the rasteriser first.
  void Swap();
  // How many swaps flushed first (for tests).
  long flushesBeforeSwap() const { return flushes_; }
  // The back buffer's pixels as RGBA8, rows top first. Read after drawing and before Swap.
  std::vector<uint8_t> ReadPixels() const;

 private:
  Window() = default;
  void UpdateDrawableSize();

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool ownsVideo_ = false;
  bool offscreen_ = false;
  bool quitRequested_ = false;
  int drawableWidth_ = 0;
  int drawableHeight_ = 0;
  int samples_ = 0;
  long flushes_ = 0;
};

}  // namespace qb
