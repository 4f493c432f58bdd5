#pragma once
// A UI drawn offscreen through the GL renderer at 540 x 960 and read back: one window and renderer
// for the whole suite, skipped where no OpenGL ES 3.0 context can be made.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Window.h"
#include "support/OffscreenGl.h"

namespace qb::uitest {

struct Rgb {
  int r, g, b;
};

class PanelOnScreenTest : public UiTest {
 protected:
  static void SetUpTestSuite() { quembly::test::OpenOffscreenGl(540, 960, 0, window_, renderer_); }
  static void TearDownTestSuite() { quembly::test::CloseOffscreenGl(window_, renderer_); }
  void SetUp() override {
    if (!window_) GTEST_SKIP() << "no OpenGL ES 3.0 context can be created here (SDL offscreen/EGL)";
    ASSERT_NE(renderer_, nullptr);
    engine.SetScreenSize(window_->drawableWidth(), window_->drawableHeight());
  }

  Image* Img(const std::string& name, Transform* parent, Vector2 at, Vector2 size, std::shared_ptr<Sprite> sprite,
             Color color) {
    Image* i = Element(name, parent, at, size)->AddComponent<Image>();
    i->sprite = std::move(sprite);
    i->color = color;
    return i;
  }

  // Draws the UI over a plain background and reads the pixels back.
  void Draw() {
    RenderFrame frame;
    frame.width = window_->drawableWidth();
    frame.height = window_->drawableHeight();
    frame.background = Color::Hex(0x8fd3f4);
    ui.Collect(frame);
    renderer_->BeginFrame();
    renderer_->Render(frame);
    pixels_ = window_->ReadPixels();
    window_->Swap();
    width_ = frame.width;
  }
  // The pixel at a point in canvas units from the screen's centre.
  Rgb At(Vector2 units) const {
    Vector2 p = ScreenAt(units);
    int x = static_cast<int>(p.x);
    int y = static_cast<int>(static_cast<float>(Screen::height()) - p.y);  // rows top first
    const uint8_t* px = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    return {px[0], px[1], px[2]};
  }

  static inline Window* window_ = nullptr;
  static inline GlRenderer* renderer_ = nullptr;
  std::vector<uint8_t> pixels_;
  int width_ = 0;
};

}  // namespace qb::uitest
