#pragma once
// Fills the renderer's frame from the world's cameras, lights and renderers each frame and draws
// it: the engine's render stage. With a window it also swaps and can take screenshots.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/Renderer.h"

namespace qb {

class Window;
class Camera;
class Light;
class MeshRenderer;
class SpriteRenderer;
class TrailRenderer;
class ParticleSystem;
class HoleCut;

class RenderSystem : public EngineSystem {
 public:
  // Adds itself to `engine`; `window` may be null (headless or a renderer drawing elsewhere).
  RenderSystem(Engine& engine, Renderer& renderer, Window* window = nullptr);
  // With `window`'s renderer still to come: frames are neither drawn nor swapped until
  // UseRenderer gives it (until then renderer() is a null one).
  RenderSystem(Engine& engine, Window* window);
  ~RenderSystem() override;

  // The RenderSystem most recently made and still alive, or null (the rule of ServiceSlot.h).
  static RenderSystem* Current();

  // The engine's render stage: draws the frame (Draw), except one that has asked for another
  // scene with a window open.
  void Render() override;
  // Draws and, with a window, swaps (and saves an asked-for screenshot), whatever the frame.
  void Draw();

  // Called each frame after the 3D lists are filled, to append overlay quads (the UI).
  void AddOverlay(std::function<void(RenderFrame&)> overlay);

  // Saves the next rendered frame as a PNG (needs a window); the result is reported by `done`.
  void RequestScreenshot(std::string path, std::function<void(bool ok)> done = {});

  const RenderFrame& frame() const { return frame_; }
  // Frames left undrawn: they had asked for another scene (see Render), or came before the
  // renderer (see UseRenderer).
  long undrawnFrames() const { return undrawnFrames_; }
  const RenderStats& stats() const { return renderer_->Stats(); }
  Renderer& renderer() { return *renderer_; }
  // The renderer that draws from now on, for a render system made without one; it must outlive
  // the render system.
  void UseRenderer(Renderer& renderer);
  bool hasRenderer() const { return !placeholder_; }

  // Registries kept by the components themselves (OnEnable/OnDisable).
  static void Add(Camera* c);
  static void Remove(Camera* c);
  static void Add(Light* l);
  static void Remove(Light* l);
  static void Add(MeshRenderer* r);
  static void Remove(MeshRenderer* r);
  static void Add(SpriteRenderer* r);
  static void Remove(SpriteRenderer* r);
  static void Add(TrailRenderer* r);
  static void Remove(TrailRenderer* r);
  static void Add(ParticleSystem* p);
  static void Remove(ParticleSystem* p);
  static void Add(HoleCut* h);
  static void Remove(HoleCut* h);
  static const std::vector<Camera*>& Cameras();
  static const std::vector<Light*>& Lights();

  // Fills `frame` from the registries (no drawing); exposed for tests and benchmarks. Hole cuts
  // beyond the frame's room are left out (logged once).
  static void Fill(RenderFrame& frame, int width, int height);

 private:
  Engine& engine_;
  Renderer* renderer_;
  std::unique_ptr<Renderer> placeholder_;  // until UseRenderer, for a render system made without one
  Window* window_;
  RenderFrame frame_;
  std::vector<std::function<void(RenderFrame&)>> overlays_;
  std::string screenshotPath_;
  std::function<void(bool)> screenshotDone_;
  long undrawnFrames_ = 0;
};

}  // namespace qb
