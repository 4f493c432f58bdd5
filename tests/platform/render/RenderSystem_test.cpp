// The render stage with a window: which frames are drawn and swapped around a change of scene.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"
#include "support/OffscreenGl.h"

namespace qb {
namespace {

// Notes, per frame, what the old scene's scripts are called for, and asks for the next scene
// from its Update in the frame it is told to.
class Asker : public Component {
 public:
  std::vector<std::string>* notes = nullptr;
  std::uint64_t askInFrame = 0;
  bool async = true;
  std::function<void()> alsoInThatFrame;

  void Update() override {
    Note("Update");
    if (Time::frameCount() != askInFrame) return;
    if (async) {
      SceneManager::LoadSceneAsync("RenderSystemTest.Next");
    } else {
      SceneManager::LoadScene("RenderSystemTest.Next");
    }
    if (alsoInThatFrame) alsoInThatFrame();
  }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDestroy() override { Note("OnDestroy"); }

 private:
  void Note(const char* what) { notes->push_back(std::to_string(Time::frameCount()) + " " + what); }
};

const Color kFirstSky = Color::Hex(0x224466);
const Color kNextSky = Color::Hex(0xcc8844);

class RenderSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = quembly::test::OffscreenWindow(64, 96, 0);
    if (!window_) GTEST_SKIP() << "no OpenGL ES 3.0 context can be created here (SDL offscreen/EGL)";
    system_ = std::make_unique<RenderSystem>(engine_, renderer_, window_.get());
    SceneManager::Register("RenderSystemTest.First", [this] {
      GameObject::Create("Camera")->AddComponent<Camera>()->backgroundColor = kFirstSky;
      asker_ = GameObject::Create("Asker")->AddComponent<Asker>();
      asker_->notes = &notes_;
    });
    SceneManager::Register("RenderSystemTest.Next", [] {
      GameObject::Create("Camera")->AddComponent<Camera>()->backgroundColor = kNextSky;
    });
    SceneManager::LoadScene("RenderSystemTest.First");
    engine_.Frame(0.02f);  // frame 1: the first scene is built and drawn
  }
  void TearDown() override {
    engine_.world().DestroyAll();
    system_.reset();
  }

  // Swaps of the window so far (the offscreen window counts them by their flush).
  long swaps() const { return window_->flushesBeforeSwap(); }

  Engine engine_{EngineDef{}};
  NullRenderer renderer_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<RenderSystem> system_;
  Asker* asker_ = nullptr;
  std::vector<std::string> notes_;
};

constexpr const char* kNextFirstDrawn = "scene 'RenderSystemTest.Next' first drawn";

TEST_F(RenderSystemTest, TheFrameThatAsksForASceneIsNotDrawnAndTheNextShowsTheNewScene) {
  LogCapture log;
  for (bool async : {true, false}) {
    SCOPED_TRACE(async ? "asked for asynchronously" : "asked for at once");
    if (!async) {
      SceneManager::LoadScene("RenderSystemTest.First");
      engine_.Frame(0.02f);
    }
    asker_->async = async;
    asker_->askInFrame = Time::frameCount() + 2;
    const long undrawnBefore = system_->undrawnFrames();
    engine_.Frame(0.02f);  // an ordinary frame of the first scene
    const int drawn = renderer_.framesRendered();
    const long swapped = swaps();
    EXPECT_EQ(system_->frame().background, kFirstSky);

    notes_.clear();
    engine_.Frame(0.02f);  // asks for the next scene
    EXPECT_EQ(renderer_.framesRendered(), drawn) << "the old scene is not drawn again";
    EXPECT_EQ(swaps(), swapped);
    EXPECT_EQ(system_->undrawnFrames(), undrawnBefore + 1);
    const std::string asked = std::to_string(asker_->askInFrame);
    // The old scene's scripts are called as in any frame, its late update included.
    EXPECT_EQ(notes_, (std::vector<std::string>{asked + " Update", asked + " LateUpdate"}));
    EXPECT_EQ(SceneManager::GetActiveScene().name, "RenderSystemTest.First");
    EXPECT_EQ(log.Count(kNextFirstDrawn), async ? 0 : 1);

    const int askedIn = asker_->askInFrame;  // the asker goes with the old scene
    engine_.Frame(0.02f);                    // builds the next scene and draws it
    EXPECT_EQ(SceneManager::GetActiveScene().name, "RenderSystemTest.Next");
    EXPECT_EQ(renderer_.framesRendered(), drawn + 1);
    EXPECT_EQ(swaps(), swapped + 1);
    EXPECT_EQ(system_->frame().background, kNextSky) << "the frame drawn is the new scene's";
    EXPECT_EQ(notes_.back(), std::to_string(askedIn + 1) + " OnDestroy");
    EXPECT_EQ(log.Count(kNextFirstDrawn), 1) << "told once, by the frame that drew it";
  }
}

TEST_F(RenderSystemTest, WithItsRendererStillToComeNothingIsDrawnAndTheSceneIsFirstDrawnOnceItHasCome) {
  system_.reset();
  system_ = std::make_unique<RenderSystem>(engine_, window_.get());
  EXPECT_FALSE(system_->hasRenderer());
  EXPECT_TRUE(system_->renderer().IsNull()) << "what asks before it comes is told nothing draws";
  LogCapture log;
  const int drawn = renderer_.framesRendered();
  const long swapped = swaps();
  SceneManager::LoadScene("RenderSystemTest.Next");
  engine_.Frame(0.02f);
  engine_.Frame(0.02f);
  system_->Draw();  // as over a paused game
  EXPECT_EQ(swaps(), swapped) << "the window keeps what it showed";
  EXPECT_EQ(log.Count(kNextFirstDrawn), 0);
  EXPECT_EQ(SceneManager::GetActiveScene().name, "RenderSystemTest.Next");

  system_->UseRenderer(renderer_);
  EXPECT_TRUE(system_->hasRenderer());
  engine_.Frame(0.02f);
  EXPECT_EQ(renderer_.framesRendered(), drawn + 1);
  EXPECT_EQ(swaps(), swapped + 1);
  EXPECT_EQ(system_->frame().background, kNextSky);
  EXPECT_EQ(log.Count(kNextFirstDrawn), 1);
  engine_.Frame(0.02f);
  EXPECT_EQ(log.Count(kNextFirstDrawn), 1);
}

TEST_F(RenderSystemTest, AScreenshotAskedForInThatFrameIsStillTaken) {
  const std::string path = ::testing::TempDir() + "render_system_switch.png";
  std::filesystem::remove(path);
  bool saved = false;
  asker_->askInFrame = Time::frameCount() + 1;
  asker_->alsoInThatFrame = [&] { system_->RequestScreenshot(path, [&](bool ok) { saved = ok; }); };
  const int drawn = renderer_.framesRendered();
  engine_.Frame(0.02f);
  EXPECT_TRUE(saved);
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(renderer_.framesRendered(), drawn + 1);
  EXPECT_EQ(system_->frame().background, kFirstSky);
  std::filesystem::remove(path);
}

TEST_F(RenderSystemTest, DrawDrawsWhateverTheFrameAskedFor) {
  // What the window shows over a paused game (a full-screen ad) is drawn with Draw, which a
  // pending scene does not hold back.
  asker_->askInFrame = Time::frameCount() + 1;
  engine_.Frame(0.02f);
  const int drawn = renderer_.framesRendered();
  const long swapped = swaps();
  system_->Draw();
  EXPECT_EQ(renderer_.framesRendered(), drawn + 1);
  EXPECT_EQ(swaps(), swapped + 1);
}

}  // namespace
}  // namespace qb
